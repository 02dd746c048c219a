/*
 * Lays a quotation out as drawing operations, page by page. LoadQuoteDocument reads the issuer and
 * the quotation and cuts the line texts; LayoutQuote then makes a PageBuilder for each page and
 * has drawForm, drawHeader, drawFooter and drawTable append to that page's list. These work out
 * their cells separately from the paper's L, T, P, Q and M, so an offset changed in one has to be
 * changed in the others that use it. Row height, the paper's row counts and the table's start
 * depend on each other in the same way.
 */
#include "trade/rules/QuotePages.h"

#include "trade/rules/SaleLines.h"

#include "data/Common.h"
#include "data/Dbacc.h"

#include <Qt>

#include <algorithm>

namespace {

// FirstPageRows and LaterPageRows divide by the same 510 as a literal, so a new height must go
// there too, or the rows no longer fit the frame.
constexpr int kRowHeight = 510;
constexpr int kFontHeight = 318;

// Draws onto one page's operation list in the form's coordinates.
class PageBuilder
{
public:
    explicit PageBuilder(TQuotePage& page) : m_page(page) {}

    void line(int x1, int y1, int x2, int y2, int pen = 10, bool dotted = false)
    {
        TQuoteDrawOp op;
        op.Type = TQuoteDrawOp::Kind::Line;
        op.Rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
        op.Pen = pen;
        op.Dotted = dotted;
        m_page.Ops.push_back(op);
    }
    void box(int x1, int y1, int x2, int y2, int pen)
    {
        TQuoteDrawOp op;
        op.Type = TQuoteDrawOp::Kind::Box;
        op.Rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
        op.Pen = pen;
        m_page.Ops.push_back(op);
    }
    void text(int x1, int y1, int x2, int y2, const QString& text, int align, int height = kFontHeight,
              bool multiLine = false)
    {
        TQuoteDrawOp op;
        op.Type = TQuoteDrawOp::Kind::Text;
        op.Rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
        op.Text = text;
        op.Align = align;
        op.FontHeight = height;
        op.MultiLine = multiLine;
        m_page.Ops.push_back(op);
    }
    void centred(int x1, int y1, int x2, int y2, const QString& s, int height = kFontHeight)
    {
        text(x1, y1, x2, y2, s.trimmed(), Qt::AlignHCenter | Qt::AlignVCenter, height);
    }
    void left(int x1, int y1, int x2, int y2, const QString& s, int indent = 100)
    {
        text(x1 + indent, y1, x2, y2, s.trimmed(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    void right(int x1, int y1, int x2, int y2, const QString& s, int indent = 100)
    {
        text(x1, y1, x2 - indent, y2, s.trimmed() + u' ', Qt::AlignRight | Qt::AlignVCenter);
    }

private:
    TQuotePage& m_page;
};

// The width of a text in "돋움체", which gives every ANSI byte half its cell height.
int fixedPitchWidth(const QString& s, int height)
{
    return AnsiByteLength(s) * height / 2;
}

QString wholeAmount(Money m)
{
    return m.format(0, true);
}

void drawForm(PageBuilder& g, const TQuotePaper& p, int page)
{
    const int L = p.L(), T = p.T(), P = p.P(), Q = p.Q(), M = p.M();
    g.box(L, T, P, Q, 50);
    // Later pages carry only the frame and the rule under the table heading, which drawTable puts
    // between T and T + 600 there.
    if (page > 1) {
        g.line(L, T + 600, P, T + 600);
        return;
    }
    for (int y : {T + 2100, T + 5600, T + 6600})
        g.line(L, y, P, y);
    for (int y : {T + 7500, T + 8100})
        g.line(L, y, P, y, 50);
    for (int y : {T + 2800, T + 3500, T + 4200, T + 4900})
        g.line(P - 9500, y, P, y);
    for (int x : {P - 9500, P - 7700})
        g.line(x, T + 2100, x, T + 5600);
    // The two inner dividers leave out T + 2800 to T + 3500, since the issuer's legal name fills
    // that row up to P in drawHeader.
    for (int x : {P - 4800, P - 2900}) {
        g.line(x, T + 2100, x, T + 2800);
        g.line(x, T + 3500, x, T + 5600);
    }
    for (int x : {L + 1800, P - 4800, P - 2900})
        g.line(x, T + 6600, x, T + 7500);
    for (int y : {Q - 2700, Q - 2000, Q - 1300})
        g.line(L, y, P, y);
    g.line(L + 1800, Q - 2700, L + 1800, Q);
    for (int x : {M, M + 1800})
        g.line(x, Q - 2700, x, Q - 1300);

    g.centred(L, T, P, T + 2100, QStringLiteral("견  적  서"), 988);
    const QString issuerLeft[] = {QStringLiteral("견적번호"), QStringLiteral("상    호"), QStringLiteral("등록번호"),
                                  QStringLiteral("업    태"), QStringLiteral("전화번호")};
    for (int k = 0; k < 5; ++k)
        g.centred(P - 9500, T + 2100 + 700 * k, P - 7700, T + 2800 + 700 * k, issuerLeft[k]);
    g.centred(P - 4800, T + 2100, P - 2900, T + 2800, QStringLiteral("견적일자"));
    const QString issuerRight[] = {QStringLiteral("대표자"), QStringLiteral("종    목"), QStringLiteral("팩스번호")};
    for (int k = 0; k < 3; ++k)
        g.centred(P - 4800, T + 3500 + 700 * k, P - 2900, T + 4200 + 700 * k, issuerRight[k]);
    g.centred(L, T + 5600, P, T + 6600, QStringLiteral("아래와 같이 견적하오니 검토 후 회신바랍니다."));
    g.centred(L, T + 6600, L + 1800, T + 7500, QStringLiteral("견적금액"));
    g.centred(P - 4800, T + 6600, P - 2900, T + 7500, QStringLiteral("세액처리"));
    const QString foot[] = {QStringLiteral("납기일자"), QStringLiteral("유효일자"), QStringLiteral("비고")};
    for (int k = 0; k < 3; ++k)
        g.centred(L, Q - 2700 + 700 * k, L + 1800, Q - 2000 + 700 * k, foot[k]);
    g.centred(M, Q - 2700, M + 1800, Q - 2000, QStringLiteral("납품장소"));
    g.centred(M, Q - 2000, M + 1800, Q - 1300, QStringLiteral("결제조건"));
}

void drawHeader(PageBuilder& g, const TQuotePaper& p, const TQuoteDocument& doc)
{
    const int L = p.L(), T = p.T(), P = p.P();
    const TQuote& q = doc.Quote;
    // The addressee is centred left of the issuer block; a long name keeps to that room (the
    // painter shrinks and cuts it there), so neither it nor "귀하" reaches the paper's edge or
    // the issuer's cells.
    const int w2 = fixedPitchWidth(QStringLiteral("귀하"), kFontHeight);
    const int roomLeft = L + 100, roomRight = P - 9500 - 100;
    // The cap on w1 also keeps the clamp below valid, since std::clamp needs a lower bound not
    // above its upper one. With w2 = 636 on the default paper the room runs from 1100 to 10400, so
    // w1 is at most 8464, and both bounds then meet at 1100. A w1 of 2160 gives 1000 + (19000 -
    // 2160 - 636 - 9700) / 2 = 4252.
    const int w1 = std::min(fixedPitchWidth(q.CustomerName + u' ', 480), roomRight - roomLeft - w2 - 200);
    const int x0 = std::clamp(L + (P - L - w1 - w2 - 9700) / 2, roomLeft, roomRight - w1 - w2 - 200);
    g.centred(x0, T + 3400, x0 + w1, T + 4300, q.CustomerName, 500);
    g.centred(x0 + w1 + 200, T + 3400, x0 + w1 + w2 + 200, T + 4300, QStringLiteral("귀하"));
    g.centred(L, T + 4900, P - 9500, T + 5300, QStringLiteral("수신자: ") + q.CustomerAttn + QStringLiteral(" 님"));

    // Tax type 1 shows the supply price alone, any other type the full amount. drawTable makes the
    // same choice for its lines, so the two must change together.
    const Money x = q.TaxType == 1 ? q.SupplyPrice : q.Amount;
    g.left(L + 1800, T + 6600, P - 4800, T + 7500,
           kWonSign + wholeAmount(x) + QStringLiteral(" (") + AmountToKoreanWords(x) + QStringLiteral(" 원정)"));
    g.centred(P - 2900, T + 6600, P, T + 7500, TaxTypeName(q.TaxType));

    const TQuoteIssuer& i = doc.Issuer;
    g.left(P - 7700, T + 2100, P - 4800, T + 2800, q.QuoteNo);
    g.left(P - 2900, T + 2100, P, T + 2800, q.Entered.isValid() ? DateToYmdStr(q.Entered) : QString());
    g.left(P - 7700, T + 2800, P, T + 3500, i.LegalName);
    g.left(P - 7700, T + 3500, P - 4800, T + 4200, i.ORN);
    g.left(P - 2900, T + 3500, P, T + 4200, i.OwnerName);
    g.left(P - 7700, T + 4200, P - 4800, T + 4900, i.BusinessType);
    g.left(P - 2900, T + 4200, P, T + 4900, i.BusinessItem);
    g.left(P - 7700, T + 4900, P - 4800, T + 5600, i.PhoneNumber);
    g.left(P - 2900, T + 4900, P, T + 5600, i.FaxNumber);
}

// The memo's lines share its box evenly: the gaps above, between and below them are equal. More
// lines than the box holds that way go in as one block the painter shrinks to the box.
void drawRemark(PageBuilder& g, int x1, int y1, int x2, int y2, const QString& remark)
{
    constexpr int kSmallestGap = 40;
    QStringList lines = QString(remark).remove(u'\r').split(u'\n');
    // Blank lines at the end are dropped; those at the start or in the middle count in n and keep
    // their place.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    const int n = int(lines.size());
    // In the 1300 high remark box three lines give (1300 - 954) / 4 = 86 and are placed one by
    // one; four give 28 / 5 = 5, which is under 40, so they go in as one block. With more lines
    // the gap turns negative and takes the same branch.
    const int gap = (y2 - y1 - n * kFontHeight) / (n + 1);
    if (gap < kSmallestGap) {
        g.text(x1, y1, x2, y2, lines.join(u'\n'), Qt::AlignLeft | Qt::AlignVCenter, kFontHeight, true);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int top = y1 + gap + i * (kFontHeight + gap);
        g.text(x1, top, x2, top + kFontHeight, lines[i], Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void drawFooter(PageBuilder& g, const TQuotePaper& p, const TQuoteDocument& doc, int page)
{
    const int L = p.L(), P = p.P(), Q = p.Q(), M = p.M();
    if (page == 1) {
        const TQuote& q = doc.Quote;
        g.left(L + 1800, Q - 2700, M, Q - 2000, q.DeliveryDate);
        g.left(M + 1800, Q - 2700, P, Q - 2000, q.DeliveryPlace);
        g.left(L + 1800, Q - 2000, M, Q - 1300, q.QuoteValidity);
        g.left(M + 1800, Q - 2000, P, Q - 1300, q.PayCondition);
        drawRemark(g, L + 1900, Q - 1300, P - 100, Q, q.Remark);
    }
    g.left(L, Q, P, Q + 500, QStringLiteral("페이지 ") + QString::number(page));
}

struct Column
{
    int from, to;
    int align; // -1 left, 0 centre, 1 right
};

void cell(PageBuilder& g, const Column& c, int y1, int y2, const QString& s, int L)
{
    if (c.align < 0)
        g.left(L + c.from, y1, L + c.to, y2, s);
    else if (c.align > 0)
        g.right(L + c.from, y1, L + c.to, y2, s);
    else
        g.centred(L + c.from, y1, L + c.to, y2, s);
}

// Offsets from L, which cell adds. Neighbours share an edge, and the last column ends at 18900,
// 100 short of the 19000 between L and P on the default paper.
const Column kColumns[] = {{0, 800, 0},      {800, 5200, -1},    {5200, 9600, -1},   {9600, 10600, 0},
                           {10600, 12100, 1}, {12100, 14100, 1}, {14100, 17000, 1}, {17000, 18900, 0}};

void drawTable(PageBuilder& g, const TQuotePaper& p, const TQuoteDocument& doc, int b, size_t first, size_t count)
{
    const int L = p.L();
    const QString heading[] = {QStringLiteral("순번"), QStringLiteral("품목명"), QStringLiteral("규격"),
                               QStringLiteral("단위"), QStringLiteral("수량"),   QStringLiteral("단가"),
                               QStringLiteral("금액"), QStringLiteral("비고")};
    // The heading goes above b. On page 1 b is T + 8200, which puts it between the thick rules at
    // T + 7500 and T + 8100; on later pages b is T + 700, which puts it between the frame's top
    // and the rule at T + 600.
    for (int c = 0; c < 8; ++c)
        cell(g, kColumns[c], b - 700, b - 100, heading[c], L);
    const bool supplyOnly = doc.Quote.TaxType == 1;
    for (size_t i = 0; i < count; ++i) {
        const TQuoteLine& l = doc.Quote.Lines[first + i];
        const int y = b + kRowHeight * int(i);
        // Counted from the top of the page, not by item number, so the dotted lines fall after the
        // tenth, twentieth and later tens of rows on the page.
        if (i > 0 && i % 10 == 0)
            g.line(L, y, p.P(), y, 10, true);
        const int y2 = y + kRowHeight;
        const QString texts[] = {QString::number(l.ItemNo),
                                 l.ItemName,
                                 l.SubItemName,
                                 l.StockUnit,
                                 FormatAmount(l.Quantity),
                                 FormatAmount(l.UnitPrice),
                                 wholeAmount(supplyOnly ? l.SupplyPrice : l.Amount()),
                                 l.Remark};
        // The last column is left out because its values are set to the right, while its heading
        // goes through cell and is centred.
        for (int c = 0; c < 7; ++c)
            cell(g, kColumns[c], y, y2, texts[c], L);
        g.right(L + kColumns[7].from, y, L + kColumns[7].to, y2, texts[7]);
    }
}

} // namespace

TQuoteDocument LoadQuoteDocument(const QString& quoteNo)
{
    TQuoteDocument doc;
    DataSet u = OpenDataSet(TSQLStatement("select legalname, orn, ownername, businesstype, businessitem, phonenumber, "
                                          "faxnumber from userinfo limit 1"));
    if (!u.Eof())
        doc.Issuer = {u.AsString(0), u.AsString(1), u.AsString(2), u.AsString(3),
                      u.AsString(4), u.AsString(5), u.AsString(6)};
    if (std::optional<TQuote> q = FindQuote(quoteNo)) {
        doc.Quote = std::move(*q);
    } else {
        doc.Quote.Portable.clear();
        doc.Quote.TaxType = 0;
    }
    // Cuts only the copy held in doc; the stored rows keep their full texts.
    for (TQuoteLine& l : doc.Quote.Lines) {
        l.ItemName = CutToAnsiBytes(l.ItemName, 30);
        l.SubItemName = CutToAnsiBytes(l.SubItemName, 30);
        l.StockUnit = CutToAnsiBytes(l.StockUnit, 6);
        l.Remark = CutToAnsiBytes(l.Remark, 10);
    }
    return doc;
}

QString AmountToKoreanWords(Money amount)
{
    if (amount.isZero())
        return QStringLiteral("영");
    if (amount.sign() < 0)
        return QStringLiteral("△") + AmountToKoreanWords(amount.abs());
    // One unit per digit position, highest first. Each fourth entry names a group of four digits,
    // and the last is empty because the ones have no name.
    static const QString units[16] = {
        QStringLiteral("천"), QStringLiteral("백"), QStringLiteral("십"), QStringLiteral("조"),
        QStringLiteral("천"), QStringLiteral("백"), QStringLiteral("십"), QStringLiteral("억"),
        QStringLiteral("천"), QStringLiteral("백"), QStringLiteral("십"), QStringLiteral("만"),
        QStringLiteral("천"), QStringLiteral("백"), QStringLiteral("십"), QString()};
    static const QString digits = QStringLiteral(" 일이삼사오육칠팔구");
    // Adds half a unit before the division cuts, so 1.5 gives 2 and 1.4 gives 1. This relies on
    // negative amounts having been turned positive above.
    const int64_t whole = (amount.raw() + Money::Scale / 2) / Money::Scale;
    const QString s = QStringLiteral("%1").arg(whole, 16, 10, QLatin1Char('0')).right(16);
    QString words;
    bool groupUsed = false;
    for (int i = 0; i < 16; ++i) {
        const int d = s[i].digitValue();
        // A zero at a group's end still needs the group's name when a higher digit of that group
        // was written. 100,000 has its 1 at i = 10, giving 일십, then a 0 at i = 11, which adds 만.
        // In 100,000,000 the 1 at i = 7 gives 일억, and the empty group after it adds nothing.
        const bool groupEnd = i % 4 == 3;
        if (d > 0) {
            words += digits[d] + units[i];
            if (!groupEnd)
                groupUsed = true;
        } else if (groupEnd && groupUsed) {
            words += units[i];
        }
        if (groupEnd)
            groupUsed = false;
    }
    return words;
}

int QuotePageCount(int lines, const TQuotePaper& paper)
{
    const int first = paper.FirstPageRows(), later = paper.LaterPageRows();
    if (lines <= first)
        return 1;
    // Rounds up over the lines that page 1 leaves. The default paper has 29 and 49 rows, so 30 to
    // 78 lines take two pages and 79 take 1 + (50 + 48) / 49 = 3. LaterPageRows must not be 0,
    // being the divisor.
    return 1 + (lines - first + later - 1) / later;
}

std::vector<TQuotePage> LayoutQuote(const TQuoteDocument& doc, const TQuotePaper& paper)
{
    std::vector<TQuotePage> pages;
    const size_t total = doc.Quote.Lines.size();
    size_t next = 0;
    int page = 0;
    // Runs once even without lines, so an empty quotation still gets its form.
    do {
        ++page;
        pages.emplace_back();
        // Made anew for each page, because it holds a reference into pages and the next
        // emplace_back may move the elements.
        PageBuilder g(pages.back());
        // Top of the first row. On the default paper 29 rows from T + 8200 end 10 above the foot's
        // first rule at Q - 2700, and 49 rows from T + 700 end 10 above Q.
        const int b = page == 1 ? paper.T() + 8200 : paper.T() + 700;
        const size_t rows = size_t(page == 1 ? paper.FirstPageRows() : paper.LaterPageRows());
        drawForm(g, paper, page);
        if (page == 1)
            drawHeader(g, paper, doc);
        drawFooter(g, paper, doc, page);
        const size_t count = std::min(rows, total - next);
        drawTable(g, paper, doc, b, next, count);
        next += count;
    } while (next < total);
    return pages;
}
