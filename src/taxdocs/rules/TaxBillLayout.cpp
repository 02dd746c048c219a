/*
 * Places everything printed on a tax bill form, in tenths of a millimetre from the form's origin.
 * The fixed part, built once for each form, holds captions, rules and shades; the changing part
 * turns a bill and its supplier into placed texts, after the amounts are checked against their
 * digit boxes. The two parts share no coordinates, so a cell moved in the background needs its
 * data place moved as well. Print settings stand apart from this: they are read from and written
 * to an ini section and carry the font name and the margins.
 */
#include "taxdocs/rules/TaxBillLayout.h"

#include "data/Common.h"
#include "data/DataSet.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/IniFile.h"

#include <array>

#include <cmath>

namespace {

// The amount as the boxes show it: whole won, plain decimal text.
QString wholeWonText(Money amount)
{
    // The length of this text decides the fit check, the number of digit boxes and the blank
    // count, so it must carry no thousands separators: each would take a box.
    return amount.format(0, false);
}

void caption(std::vector<TFormCaption>& out, int l, int t, int r, int b, const char* text,
             CaptionFont font = CaptionFont::Normal, FormCopy copy = FormCopy::Both, FormAlign align = FormAlign::C1)
{
    // The aggregate takes alignment, font and copy in this order, while the parameters run font,
    // copy, alignment.
    out.push_back({FormRect(l, t, r, b), QString::fromUtf8(text), align, font, copy});
}

void hline(std::vector<TFormRule>& out, int y, int x1, int x2, int width = 15)
{
    out.push_back({QLine(x1, y, x2, y), width, FormCopy::Both});
}

void vline(std::vector<TFormRule>& out, int x, int y1, int y2, int width = 15)
{
    out.push_back({QLine(x, y1, x, y2), width, FormCopy::Both});
}

// Digit-place captions over boxes whose edges are listed left to right.
void digitPlaces(std::vector<TFormCaption>& out, const std::vector<int>& edges, const std::vector<const char*>& names)
{
    // Reads edges[i + 1], so the edge list must hold one entry more than the names: eleven edges
    // for the ten supply places, ten for the nine tax places.
    for (size_t i = 0; i < names.size(); ++i)
        caption(out, edges[i], 680, edges[i + 1], 725, names[i]);
}

// These edges place captions and rules only. The digits come from TaxBillDigitBoxes, which counts
// evenly from kSupplyDigitsRight and kTaxDigitsRight; its last supply box, 962 to 1004, is drawn
// 10 in from both sides and so lands inside the cell from 957 to 1000. Moving an edge does not
// move the digits.
const std::vector<int> kSupplyEdges{578, 620, 661, 703, 747, 789, 830, 872, 914, 957, 1000};
const std::vector<int> kTaxEdges{1000, 1041, 1084, 1127, 1170, 1210, 1251, 1295, 1338, 1380};

// Both forms come from this one routine, so a position changed outside a vat branch moves on both.
// Captions are added first, then rules on the same edges, then the shades under the caption rows.
TFormBackground makeBackground(TaxBillForm form)
{
    const bool vat = form == TaxBillForm::Vat;
    TFormBackground bg;
    auto& c = bg.Captions;
    caption(c, 420, 93, 940, 260, vat ? "세 금 계 산 서" : "계    산    서", CaptionFont::Title);
    caption(c, 950, 93, 980, 260, "(", CaptionFont::TitleParen);
    caption(c, 1140, 93, 1170, 260, ")", CaptionFont::TitleParen);
    caption(c, 970, 135, 1140, 180, "공  급  자", CaptionFont::Normal, FormCopy::First);
    caption(c, 970, 180, 1140, 225, "보  관  용", CaptionFont::Normal, FormCopy::First);
    // Captions of the second copy alone are given where they stand on the page, with the copy
    // offset already in them: 135 + 1483 = 1618 and 180 + 1483 = 1663.
    caption(c, 970, 1618, 1140, 1663, "공급받는자", CaptionFont::Normal, FormCopy::Second);
    caption(c, 970, 1663, 1140, 1708, "보  관  용", CaptionFont::Normal, FormCopy::Second);
    caption(c, 1270, 115, 1450, 155, "책       호");
    // Centred in the same rectangle as the caption before it, so this character falls into the gap
    // left between the other two.
    caption(c, 1270, 115, 1450, 155, "번");
    caption(c, 1630, 115, 1875, 155, "권           호");
    caption(c, 1270, 200, 1450, 240, "일 련 번 호");
    caption(c, 300, 215, 550, 250, vat ? "(별지 제11호 서식)" : "(별지 제28호 서식)", CaptionFont::Normal,
            FormCopy::Both, FormAlign::L1);
    caption(c, 245, 295, 300, 345, "공");
    caption(c, 245, 425, 300, 475, "급");
    caption(c, 245, 560, 300, 610, "자");
    caption(c, 1068, 295, 1123, 345, "공");
    caption(c, 1068, 360, 1123, 410, "급");
    caption(c, 1068, 425, 1123, 475, "받");
    caption(c, 1068, 493, 1123, 543, "는");
    caption(c, 1068, 560, 1123, 610, "자");
    // One pass for each party, supplier on the left and buyer on the right. The six numbers are
    // the left and right edges of the label, owner name and item captions, in the order of the
    // bindings; swapping two would compile and misplace captions.
    for (const auto& [labelLeft, labelRight, nameLeft, nameRight, itemLeft, itemRight] :
         {std::array<int, 6>{300, 370, 805, 880, 700, 775}, std::array<int, 6>{1123, 1193, 1628, 1703, 1523, 1598}}) {
        caption(c, labelLeft, 265, labelRight, 300, "등록");
        caption(c, labelLeft, 300, labelRight, 335, "번호");
        caption(c, labelLeft, 338, labelRight, 420, "상호");
        caption(c, nameLeft, 338, nameRight, 420, "성명");
        caption(c, labelLeft, 450, labelRight, 490, "사업장", CaptionFont::Narrow);
        caption(c, labelLeft, 490, labelRight, 530, "주 소", CaptionFont::Narrow);
        caption(c, labelLeft, 552, labelRight, 635, "업태");
        caption(c, itemLeft, 552, itemRight, 635, "종목");
    }
    caption(c, 240, 640, 492, 680, "작     성");
    caption(c, 240, 680, 365, 725, "년");
    caption(c, 365, 680, 430, 725, "월");
    caption(c, 430, 680, 492, 725, "일");
    caption(c, 492, 680, 578, 725, "공란수");
    digitPlaces(c, kSupplyEdges, {"십", "억", "천", "백", "십", "만", "천", "백", "십", "일"});
    // Without tax the remark takes over the tax area and runs from 1000 to 1885. The rules further
    // down follow the same split, so both must change together.
    if (vat) {
        caption(c, 492, 640, 1000, 680, "공  급  가  액");
        caption(c, 1000, 640, 1380, 680, "세     액");
        caption(c, 1380, 640, 1885, 680, "비         고");
        digitPlaces(c, kTaxEdges, {"억", "천", "백", "십", "만", "천", "백", "십", "일"});
    } else {
        caption(c, 492, 640, 1000, 680, "공  급  가  액");
        caption(c, 1000, 640, 1885, 680, "비         고");
    }
    caption(c, 240, 810, 305, 850, "월");
    caption(c, 305, 810, 370, 850, "일");
    caption(c, 370, 810, 852, 850, "품   목   규   격");
    caption(c, 852, 810, 1107, 850, "수   량");
    caption(c, 1107, 810, 1332, 850, "단   가");
    caption(c, 1332, 810, 1630, 850, "공 급 가 액");
    // This last column holds the tax on the VAT form. On the exempt form TaxBillDataTexts puts
    // nothing into it.
    caption(c, 1630, 810, 1885, 850, vat ? "세    액" : "비    고");
    caption(c, 240, 1190, 539, 1230, "합 계 금 액");
    caption(c, 539, 1190, 748, 1230, "현     금");
    caption(c, 748, 1190, 969, 1230, "수     표");
    caption(c, 969, 1190, 1169, 1230, "어     음");
    caption(c, 1169, 1190, 1376, 1230, "외상미수금");
    caption(c, 1648, 1320, 1885, 1350, "8904-4, 0000EDP-01", CaptionFont::Code, FormCopy::Both, FormAlign::R1);

    // Our own ruled lines, on the edges of the captions and data places above.
    auto& r = bg.Rules;
    constexpr int kLeft = 240, kRight = 1885, kTop = 100, kBottom = 1320, kFrame = 40;
    hline(r, kTop, kLeft, kRight, kFrame);
    hline(r, kBottom, kLeft, kRight, kFrame);
    vline(r, kLeft, kTop, kBottom, kFrame);
    vline(r, kRight, kTop, kBottom, kFrame);
    // Title block: book number and serial number boxes.
    hline(r, 263, kLeft, kRight, 25);
    vline(r, 1270, kTop, 263);
    vline(r, 1450, kTop, 263);
    hline(r, 177, 1270, kRight);
    // The two parties.
    for (const auto& [from, label, data, to, name1, name2, item1, item2] :
         {std::array<int, 8>{kLeft, 300, 370, 1068, 805, 880, 700, 775},
          std::array<int, 8>{1068, 1123, 1193, kRight, 1628, 1703, 1523, 1598}}) {
        vline(r, label, 263, 640);
        vline(r, data, 263, 640);
        // These start at the label edge, not at the party's outer edge, so the narrow column with
        // the vertical party name stays undivided.
        for (int y : {337, 440, 545})
            hline(r, y, label, to);
        vline(r, name1, 337, 440);
        vline(r, name2, 337, 440);
        vline(r, item1, 545, 640);
        vline(r, item2, 545, 640);
        (void)from;
    }
    vline(r, 1068, 263, 640, 25);
    // Amounts: date, blank count, digit places, remark.
    hline(r, 640, kLeft, kRight, 25);
    // This rule and the next stop where the remark begins, 1380 with a tax area and 1000 without,
    // which leaves the remark one tall cell.
    hline(r, 680, kLeft, vat ? 1380 : 1000);
    hline(r, 725, kLeft, vat ? 1380 : 1000);
    for (int x : {365, 430})
        vline(r, x, 680, 810);
    vline(r, 492, 640, 810);
    // Inner edges are thin and begin below the captions at 725; their stretch beside the captions,
    // 680 to 725, is drawn at normal width further down. The outer edges 578 and 1000 get a normal
    // rule over the thin one right after this loop.
    for (int x : kSupplyEdges)
        vline(r, x, x == 578 || x == 1000 ? 680 : 725, 810, 8);
    vline(r, 578, 680, 810);
    vline(r, 1000, 640, 810);
    if (vat) {
        // Skipped on the exempt form, where these lines would cut through the remark.
        for (int x : kTaxEdges)
            vline(r, x, 725, 810, 8);
        vline(r, 1380, 640, 810);
    }
    for (size_t i = 1; i + 1 < kSupplyEdges.size(); ++i)
        vline(r, kSupplyEdges[i], 680, 725);
    if (vat)
        for (size_t i = 1; i + 1 < kTaxEdges.size(); ++i)
            vline(r, kTaxEdges[i], 680, 725);
    // Item lines.
    hline(r, 810, kLeft, kRight, 25);
    hline(r, 850, kLeft, kRight);
    // Rows are 85 high: from 850 these three rules make four rows ending at 1190, the pitch
    // TaxBillItemBand counts with.
    for (int y : {935, 1020, 1105})
        hline(r, y, kLeft, kRight, 8);
    for (int x : {305, 370, 852, 1107, 1332, 1630})
        vline(r, x, 810, 1190);
    // Totals and the receipt text.
    hline(r, 1190, kLeft, kRight, 25);
    // Ends at 1376 so that the receipt text to its right has the full height from 1190 to 1320.
    hline(r, 1230, kLeft, 1376);
    for (int x : {539, 748, 969, 1169, 1376})
        vline(r, x, 1190, kBottom);

    // Caption rows are shaded.
    for (const QRect& shade : {FormRect(kLeft, 640, kRight, 680), FormRect(kLeft, 810, kRight, 850),
                               FormRect(kLeft, 1190, 1376, 1230)})
        bg.Shades.push_back({shade, FormCopy::Both});
    return bg;
}

} // namespace

int TTaxBillPrintSettings::MarginTop() const
{
    // The result is ten times finer than the form coordinates in this code, so the two cannot be
    // added without converting one.
    return CentimetresToPageUnits(MarginTopCm);
}

int TTaxBillPrintSettings::MarginLeft() const
{
    return CentimetresToPageUnits(MarginLeftCm);
}

// A missing font name leaves the default of the struct, and missing margins become 0. The FormType
// that WriteTaxBillPrintSettings stores in the same section is not part of the result.
TTaxBillPrintSettings ReadTaxBillPrintSettings(const IniFile& ini, TaxBillForm form)
{
    const QString& section = TaxBillSection(form);
    TTaxBillPrintSettings s;
    s.FontName = ini.ReadString(section, QStringLiteral("FontName"), s.FontName);
    s.MarginTopCm = ReadIniCentimetres(ini, section, QStringLiteral("MarginTop"), 0);
    s.MarginLeftCm = ReadIniCentimetres(ini, section, QStringLiteral("MarginLeft"), 0);
    return s;
}

// The section comes by name, not by form. It has to be the one TaxBillSection gives for the form,
// or ReadTaxBillPrintSettings will not find these values again.
void WriteTaxBillPrintSettings(IniFile& ini, const QString& section, int formType, const TTaxBillPrintSettings& s)
{
    ini.WriteInteger(section, QStringLiteral("FormType"), formType);
    ini.WriteString(section, QStringLiteral("FontName"), s.FontName);
    ini.WriteString(section, QStringLiteral("MarginTop"), CentimetreText(s.MarginTopCm));
    ini.WriteString(section, QStringLiteral("MarginLeft"), CentimetreText(s.MarginLeftCm));
    ini.UpdateFile();
}

// Boxes come out last character first. For 1230 and right edge 1004 the first is 0 from 962 to
// 1004, the next 3 from 920 to 962. There is no limit on length here: a longer text would run on
// leftward past the form, so CheckTaxBillAmounts has to pass first.
std::vector<TDigitBox> TaxBillDigitBoxes(Money amount, int rightEdge)
{
    constexpr double kBox = 42.211;
    const QString text = wholeWonText(amount);
    std::vector<TDigitBox> boxes;
    boxes.reserve(size_t(text.size()));
    // Each edge is rounded from the exact product, not added up from rounded widths, so neighbours
    // share an edge and ten boxes do not drift by about 2 units.
    for (int i = 0; i < text.size(); ++i)
        boxes.push_back({text[text.size() - 1 - i], RoundHalfEven(rightEdge - kBox * (i + 1)),
                         RoundHalfEven(rightEdge - kBox * i)});
    return boxes;
}

// The rounded text is measured, sign included: supply fits up to 9,999,999,999 or down to
// -999,999,999, tax up to 999,999,999 or down to -99,999,999. Supply is tested first, so one
// message comes back even when both are too long.
QString CheckTaxBillAmounts(Money supply, Money tax, bool withTax)
{
    if (wholeWonText(supply).size() > 10)
        return QStringLiteral("공급가액이 10자리(음수는 부호 포함)를 넘어 양식의 칸에 인쇄할 수 없습니다.");
    if (withTax && wholeWonText(tax).size() > 9)
        return QStringLiteral("세액이 9자리(음수는 부호 포함)를 넘어 양식의 칸에 인쇄할 수 없습니다.");
    return QString();
}

TItemBand TaxBillItemBand(int line)
{
    // The ruled item lines are 8.5 mm apart from 85.0 mm down; a text's place is drawn 1 mm higher.
    const int top = 862 + 85 * line;
    return {top, top + 81, top + 3};
}

TItemNameText TaxBillItemName(const QString& stored)
{
    QString text = stored.trimmed();
    const qsizetype bar = text.indexOf(QStringLiteral("||"));
    if (bar < 0)
        return {text, false};
    // Only a first separator that is also the end of the text is dropped: "A4||" stays one line as
    // "A4". Otherwise every separator becomes a line break, so "A4||80g" prints on two lines.
    if (bar == text.size() - 2) {
        text.chop(2);
        return {text, false};
    }
    text.replace(QStringLiteral("||"), QStringLiteral("\n"));
    return {text, true};
}

QString TaxBillQuantityCell(const QString& stored)
{
    // Tested before parsing, because the fallback below is zero and an unused item line would
    // otherwise print zeros.
    if (stored.trimmed().isEmpty())
        return QString();
    QString plain = stored.trimmed();
    plain.remove(u',');
    return FormatAmount(Money::parse(plain).value_or(Money())) + u' ';
}

QString TaxBillPriceCell(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return QString();
    QString plain = stored.trimmed();
    plain.remove(u',');
    // Unlike the quantity cell this shows whole won with separators: "12000" becomes "12,000 ".
    return Money::parse(plain).value_or(Money()).format(0, true) + u' ';
}

const TFormBackground& TaxBillBackground(TaxBillForm form)
{
    // Both forms are built on the first call, whichever is asked for, and live until the program
    // ends, so callers may keep the reference.
    static const TFormBackground vat = makeBackground(TaxBillForm::Vat);
    static const TFormBackground exempt = makeBackground(TaxBillForm::Exempt);
    return form == TaxBillForm::Vat ? vat : exempt;
}

std::vector<TFormDataText> TaxBillDataTexts(const TTaxBill& bill, const TTaxBillSupplier& supplier, TaxBillForm form,
                                            bool printNumber)
{
    // A tax-exempt bill on the VAT form counts as without tax: its tax is neither checked nor
    // printed, in the boxes or in the item lines.
    const bool withTax = form == TaxBillForm::Vat && !bill.IsTaxExempt();
    // Comes before any text is placed, and the blank count below relies on it: with more than ten
    // supply characters that count would be negative.
    const QString refusal = CheckTaxBillAmounts(bill.SupplyPrice, bill.Tax, withTax);
    if (!refusal.isEmpty())
        throw AppError(refusal);
    std::vector<TFormDataText> out;
    const auto text = [&out](int l, int t, int r, int b, const QString& value, FormAlign align, int height = 350) {
        out.push_back({FormRect(l, t, r, b), value, align, height});
    };
    // Carries a second place and alignment beside the limit. Each limit passed below is ten times
    // the width of the first place, as 814 - 370 = 444 gives 4440, so a change to that place needs
    // a new limit.
    const auto fitted = [&out](int l, int t, int r, int b, const QString& value, FormAlign align, int limit, int wl,
                               int wt, int wr, int wb, FormAlign wideAlign) {
        out.push_back({FormRect(l, t, r, b), value, align, 350, limit, FormRect(wl, wt, wr, wb), wideAlign});
    };
    // Each place lies inside its ruled cell once drawn 1 mm higher (TaxBillTextPlace), so a text
    // shrunk onto several lines never reaches the next rule.
    if (printNumber)
        text(1462, 190, 1890, 270, bill.TaxBillNo, FormAlign::C1);
    text(370, 276, 1068, 345, supplier.ORN, FormAlign::L1);
    fitted(370, 350, 814, 432, supplier.LegalName, FormAlign::L1, 4440, 370, 360, 814, 442, FormAlign::W);
    fitted(880, 350, 1068, 432, supplier.OwnerName, FormAlign::L1N, 1880, 880, 360, 1068, 442, FormAlign::WN);
    // The line break is there even when the second address is empty, so the text has two lines in
    // every case.
    text(370, 452, 1068, 554, supplier.Address1 + u'\n' + supplier.Address2, FormAlign::MN);
    fitted(370, 560, 707, 644, supplier.BusinessType, FormAlign::L1, 3370, 370, 557, 707, 648, FormAlign::W);
    fitted(772, 560, 1068, 644, supplier.BusinessItem, FormAlign::L1, 2960, 772, 557, 1068, 648, FormAlign::W);
    text(1193, 276, 1890, 345, bill.ROrn, FormAlign::L1);
    fitted(1193, 350, 1632, 432, bill.RName, FormAlign::L1, 4390, 1193, 360, 1632, 442, FormAlign::W);
    fitted(1699, 350, 1890, 432, bill.ROwner, FormAlign::L1N, 1910, 1699, 350, 1890, 432, FormAlign::WN);
    text(1193, 452, 1890, 554, bill.RAddress1 + u'\n' + bill.RAddress2, FormAlign::W);
    fitted(1193, 560, 1530, 644, bill.RBusinessType, FormAlign::L1, 3370, 1193, 557, 1530, 648, FormAlign::W);
    fitted(1591, 560, 1890, 644, bill.RBusinessItem, FormAlign::L1, 2990, 1591, 557, 1890, 648, FormAlign::W);
    text(242, 737, 370, 818, bill.Published.left(4), FormAlign::C1);
    text(370, 737, 433, 818, bill.PubMonth, FormAlign::C1);
    text(433, 737, 500, 818, bill.PubDate, FormAlign::C1);
    const std::vector<TDigitBox> supplyBoxes = TaxBillDigitBoxes(bill.SupplyPrice, kSupplyDigitsRight);
    // The unused supply boxes, with a minus sign counted as used: 1230000 leaves 3, -50000 leaves
    // 4.
    text(500, 737, 581, 818, QString::number(10 - int(supplyBoxes.size())), FormAlign::C1);
    for (const TDigitBox& box : supplyBoxes)
        text(box.Left, 737, box.Right, 818, QString(box.Digit), FormAlign::C1);
    if (withTax)
        for (const TDigitBox& box : TaxBillDigitBoxes(bill.Tax, kTaxDigitsRight))
            text(box.Left, 737, box.Right, 818, QString(box.Digit), FormAlign::C1);
    text(1383, 697, 1890, 803, bill.Remark, FormAlign::WN);

    for (int n = 0; n < kTaxBillItemLines; ++n) {
        const TTaxBillItemLine& item = bill.Items[size_t(n)];
        const TItemBand band = TaxBillItemBand(n);
        text(242, band.Top, 308, band.Bottom, item.Month, FormAlign::C1, 320);
        text(308, band.Top, 370, band.Bottom, item.Date, FormAlign::C1, 320);
        const TItemNameText name = TaxBillItemName(item.Name);
        if (name.MultiLine)
            text(370, band.NameTop, 860, band.Bottom, name.Text, FormAlign::MN, 320);
        else
            text(370, band.Top, 860, band.Bottom, name.Text, FormAlign::L1, 320);
        text(866, band.Top, 1110, band.Bottom, TaxBillQuantityCell(item.Quantity), FormAlign::R1, 320);
        // Uses the quantity cell on purpose of format: a unit price follows the amount display
        // format, while the line's supply price and tax are shown in whole won.
        text(1110, band.Top, 1337, band.Bottom, TaxBillQuantityCell(item.UnitPrice), FormAlign::R1, 320);
        text(1337, band.Top, 1632, band.Bottom, TaxBillPriceCell(item.Price), FormAlign::R1, 320);
        if (withTax)
            text(1632, band.Top, 1890, band.Bottom, TaxBillPriceCell(item.Tax), FormAlign::R1, 320);
    }
    text(242, 1242, 541, 1320, bill.TotalPrice.format(0, true) + u' ', FormAlign::R1);
    // Any payment type other than kPaymentReceipt prints the second text.
    text(1380, 1202, 1890, 1318, TaxBillPaymentTexts().at(bill.PaymentType == kPaymentReceipt ? 0 : 1), FormAlign::C1);
    return out;
}

std::vector<QRect> TaxBillExemptMarks()
{
    // The list already covers both copies, so it must not be shifted by kTaxBillCopyOffset. With
    // the discs over it the VAT title reads as that of the exempt form, and the VAT background
    // needs no variant.
    return {FormRect(450, 140, 510, 200), FormRect(560, 140, 620, 200), FormRect(450, 1620, 510, 1680),
            FormRect(560, 1620, 620, 1680)};
}
