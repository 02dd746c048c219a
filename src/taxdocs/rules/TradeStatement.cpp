/*
 * Prepares a printed trade statement for one sale: its data, its pages and the places of text and
 * rules. LoadStatement gathers the data, LayoutStatementPages spreads lines and extra amounts over
 * pages, and StatementHeadTexts and StatementFootTexts place the values on the form that
 * StatementBackground draws. User settings for the columns come from the ini file through
 * ReadStatementLayout and become page positions in StatementColumns. Positions are tenths of a
 * millimetre, so background, head, foot and row positions must change together. Loading is not a
 * pure read: GetInvoiceNo gives the sale a number if it has none.
 */
#include "taxdocs/rules/TradeStatement.h"

#include "taxdocs/rules/FormLayout.h"

#include "data/Common.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Settings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// In the order of ItemLeftCm: key i belongs to index i, while ItemLeft counts the same positions
// from 1.
const char* const kItemKeys[9] = {"Item1Left", "Item2Left", "Item3Left", "Item4Left", "Item5Left",
                                  "Item6Left", "Item7Left", "Item8Left", "Item9Left"};

double readCm(const IniFile& ini, const QString& key, double defaultValue)
{
    return ReadIniCentimetres(ini, kStatementSection, key, defaultValue);
}

QString cmText(double value)
{
    return CentimetreText(value);
}

// Sums the partner's entries of earlier days, plus those of the same day up to this voucher.
// `through` decides whether the voucher itself counts: for voucher 12 on a day that also has 10,
// false takes 10 and true takes 10 and 12.
Money balance(Database& db, const QDate& date, int64_t transactId, int64_t buyerId, bool through)
{
    // The setting decides whether the debt columns join the receivables in the balance.
    const QString amount = UseBalancedCredit != 0 ? QStringLiteral("receivablec - receivabled + debtc - debtd")
                                                  : QStringLiteral("receivablec - receivabled");
    const QString voucher = through ? QStringLiteral("transactid <= :trsid:") : QStringLiteral("transactid < :trsid:");
    TSQLStatement sql(QStringLiteral("select sum(%1) from receivepay where ((transactdate < :day:) or "
                                     "(transactdate = :day: and %2)) and (BusiPartId = :bp:)")
                          .arg(amount, voucher));
    sql.SetString("day", DateToYmdStr(date)).SetInt64("trsid", transactId).SetInt64("bp", buyerId);
    try {
        DataSet ds = OpenDataSet(db, sql);
        // A sum over no entries is null, which means a balance of zero.
        return ds.Eof() || ds.IsNull(0) ? Money() : ds.AsMoney(0);
    } catch (const AppError& e) {
        // The message is put behind a line saying that the balance could not be read, so the user
        // sees which step failed.
        throw AppError(QStringLiteral("거래처 잔액을 읽는 중 오류가 발생하였습니다.\n%1").arg(e.message()));
    }
}

} // namespace

int TStatementLayout::MarginTop() const
{
    return CentimetresToPageUnits(MarginTopCm);
}

int TStatementLayout::MarginLeft() const
{
    return CentimetresToPageUnits(MarginLeftCm);
}

int TStatementLayout::ItemLeft(int n) const
{
    // n runs from 1 to 9, and at() throws for anything else. Rounding is needed because 0.29 × 100
    // is slightly below 29 as a double and would be cut to 28.
    return int(std::lround(ItemLeftCm.at(size_t(n - 1)) * 100));
}

TStatementLayout ReadStatementLayout(const IniFile& ini, StatementDefaults defaults)
{
    TStatementLayout layout;
    // These values are set before the keys are read because they serve as fallbacks in the loop
    // below. The dialog thus shows 1 cm and 30 cm for the first and ninth positions only where the
    // file has no value.
    if (defaults == StatementDefaults::Dialog) {
        layout.ItemLeftCm[0] = 1.0;
        layout.ItemLeftCm[8] = 30.0;
    }
    layout.FormType = ini.ReadInteger(kStatementSection, QStringLiteral("FormType"), 0);
    layout.FontName = ini.ReadString(kStatementSection, QStringLiteral("FontName"), layout.FontName);
    layout.MarginTopCm = readCm(ini, QStringLiteral("MarginTop"), 0);
    layout.MarginLeftCm = readCm(ini, QStringLiteral("MarginLeft"), 0);
    for (size_t i = 0; i < 9; ++i)
        layout.ItemLeftCm[i] = readCm(ini, QString::fromLatin1(kItemKeys[i]), layout.ItemLeftCm[i]);
    return layout;
}

void WriteStatementLayout(IniFile& ini, const TStatementLayout& layout)
{
    // Uses the same section and keys as ReadStatementLayout, so a renamed key must change in both.
    ini.WriteInteger(kStatementSection, QStringLiteral("FormType"), layout.FormType);
    ini.WriteString(kStatementSection, QStringLiteral("FontName"), layout.FontName);
    ini.WriteString(kStatementSection, QStringLiteral("MarginTop"), cmText(layout.MarginTopCm));
    ini.WriteString(kStatementSection, QStringLiteral("MarginLeft"), cmText(layout.MarginLeftCm));
    for (size_t i = 0; i < 9; ++i)
        ini.WriteString(kStatementSection, QString::fromLatin1(kItemKeys[i]), cmText(layout.ItemLeftCm[i]));
    ini.UpdateFile();
}

// Returns the message for the first problem found, or an empty text when the layout can be used.
QString CheckStatementColumns(const TStatementLayout& layout)
{
    constexpr double kPageWidthCm = 21.0;
    // The first eight positions must lie on the page and must not go backwards. Equal neighbours
    // pass: 3.0 after 3.0 is accepted, and StatementColumns then leaves the column between them
    // empty.
    for (size_t i = 0; i < 8; ++i) {
        const double v = layout.ItemLeftCm[i];
        if (v < 0 || v > kPageWidthCm)
            return QStringLiteral("출력항목의 위치는 0 cm에서 %1 cm 사이여야 합니다.").arg(kPageWidthCm);
        if (i > 0 && v < layout.ItemLeftCm[i - 1])
            return QStringLiteral("출력항목의 위치는 코드, 품목명, 규격, 단위, 수량, 단가, 공급가액, 세액의 "
                                  "순서로 커져야 합니다.");
    }
    // The ninth position stands outside the order and has no upper limit, so the dialog's default
    // of 30 cm passes.
    if (layout.ItemLeftCm[8] < 0)
        return QStringLiteral("상세규격의 위치는 0 cm 이상이어야 합니다.");
    return QString();
}

QString GetInvoiceNo(Database& db, int64_t transactId)
{
    // Looking up the highest number and storing the next one belong to one transaction, so they
    // take effect together.
    Transaction tr(db);
    DataSet ds = OpenDataSet(db, TSQLStatement("SELECT trs.entered, s.invoiceno FROM transactlog trs inner join sale s "
                                               "on s.transactid=trs.pkid WHERE trs.pkid = :trsid:")
                                     .SetInt64("trsid", transactId));
    if (ds.Eof())
        throw AppError(QStringLiteral("매출전표(%1)를 찾을 수 없습니다.").arg(transactId));
    const QDate date = YmdStrToDate(ds.AsString(0));
    int64_t number = ds.IsNull(1) ? 0 : ds.AsInt64(1);
    // Lets go of the finished query before the update that may follow.
    ds = DataSet();
    // A number once given is kept, so printing again shows the same one.
    if (number <= 0) {
        const QDate first(date.year(), date.month(), 1);
        // The day before the first of the next month, which gives the right last day for any
        // month, 29 February included.
        const QDate last = first.addMonths(1).addDays(-1);
        // Numbers start again each month, by the sale's own date and not today's. If the highest
        // so far is 41, this sale gets 42; in a month without numbers the maximum is null and the
        // default 1 applies.
        number = QueryIntegerDef(db,
                                 TSQLStatement("SELECT MAX(s.INVOICENO)+1 FROM transactlog trs inner join SALE s on "
                                               "s.transactid=trs.pkid WHERE trs.entered >= :first: and "
                                               "trs.entered <= :last:")
                                     .SetString("first", DateToYmdStr(first))
                                     .SetString("last", DateToYmdStr(last)),
                                 1);
        if (number <= 0)
            number = 1;
        ExecSQL(db, TSQLStatement("UPDATE SALE SET INVOICENO = :no: WHERE TRANSACTID = :trsid:")
                        .SetInt64("no", number)
                        .SetInt64("trsid", transactId));
    }
    tr.Commit();
    // The number is padded to six digits, so 42 in March 2024 becomes 2024-03-000042.
    return date.toString(QStringLiteral("yyyy-MM")) + u'-' + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

Money GetPreviousBalance(Database& db, const QDate& date, int64_t transactId, int64_t buyerId)
{
    // Leaves the voucher itself out.
    return balance(db, date, transactId, buyerId, false);
}

Money GetBalanceAfter(Database& db, const QDate& date, int64_t transactId, int64_t buyerId)
{
    // Counts the voucher itself too.
    return balance(db, date, transactId, buyerId, true);
}

TStatementData LoadStatement(Database& db, int64_t transactId)
{
    TStatementData data;
    data.TransactId = transactId;
    {
        DataSet ds = OpenDataSet(db, TSQLStatement()
                                         .Add("select")
                                         .Add("  trs.entered, trs.busipartid, bp.orn, bp.phonenumber,")
                                         // A buyer deleted since is named as the sale stored it.
                                         .Add(QStringLiteral("  %1 as legalname,")
                                                  .arg(StoredNameWhereGone("bp", "legalname", "trs.busipartname")))
                                         .Add("  bp.ownername, bp.address1, bp.address2, s.taxtype")
                                         .Add("from (")
                                         .Add("  transactlog trs")
                                         .Add("inner join")
                                         .Add("  sale s on s.transactid=trs.pkid)")
                                         .Add("left join")
                                         .Add("  busipart bp on bp.pkid=trs.busipartid")
                                         .Add("where")
                                         .Add("  trs.pkid=:trsid:")
                                         .SetInt64("trsid", transactId));
        // Both transactlog and sale must have the voucher; a missing partner does not stop the
        // load, because busipart is joined from the left.
        if (ds.Eof())
            throw AppError(QStringLiteral("매출전표(%1)를 찾을 수 없습니다.").arg(transactId));
        data.Date = YmdStrToDate(ds.AsString(QStringLiteral("entered")));
        data.BuyerId = ds.AsInt64(QStringLiteral("busipartid"));
        data.Buyer = ReadFormParty(ds);
    }
    data.InvoiceNo = GetInvoiceNo(db, transactId);
    // With any other setting the supplier stays blank, and StatementHeadTexts then places empty
    // texts for it.
    if (UserPrint == 1)
        data.Supplier = LoadOwnBusiness(db);
    // Five titles, matching the five boxes between the six edges of StatementApprovalEdges(false).
    data.Approvals = {Approval1, Approval2, Approval3, Approval4, Approval5};

    {
        // Declared apart from the data set because ItemNameWhereGone is handed this same statement
        // while its text is being built.
        TSQLStatement sql;
        DataSet ds = OpenDataSet(
            db, sql.Add(QStringLiteral("select a.invtype2 as saletype, b.alias, %1, b.subitemname, b.shortname, b.stockunit,")
                            .arg(ItemNameWhereGone(sql, "b", "a.itemid")))
                    .Add("  a.quantityout as quantity, a.unitprice, a.stockvalue, a.supplyprice, a.tax, st.stockfactor, "
                         "st.pricefactor ")
                    .Add("from ( inventorytrack a left join item b on a.itemid = b.pkid ) ")
                    .Add("left join saletype st on st.saletype=a.invtype2")
                    .Add("where a.transactid = :TransactId:")
                    .Add("order by a.itemno")
                    .SetInt64("TransactId", transactId));
        for (; !ds.Eof(); ds.Next()) {
            TStatementLine line;
            // Positions follow the select list: the inserted item name is column 2, and
            // pricefactor is column 12.
            line.Alias = ds.AsString(1);
            line.ItemName = ds.AsString(2);
            line.SubItemName = ds.AsString(3);
            line.ShortName = ds.AsString(4);
            line.StockUnit = ds.AsString(5);
            line.Quantity = ds.AsMoney(6);
            // A sale type without a row has no price factor.
            const Money factor = ds.IsNull(12) ? Money() : ds.AsMoney(12);
            // The unit price is blanked by a zero factor but not multiplied by it, unlike supply
            // and tax. With a factor of -1, a supply of 5000 becomes -5000 while a unit price of
            // 500 stays 500.
            line.UnitPrice = factor.isZero() ? Money() : ds.AsMoney(7);
            line.SupplyPrice = factor * ds.AsMoney(9);
            line.Tax = factor * ds.AsMoney(10);
            data.Lines.push_back(std::move(line));
        }
    }
    {
        DataSet ds = OpenDataSet(db, TSQLStatement("select * from sale where transactid=:trsid:").SetInt64("trsid", transactId));
        if (!ds.Eof()) {
            data.Discount = ds.AsMoney(QStringLiteral("discount"));
            data.SaleCost = ds.AsMoney(QStringLiteral("salecost"));
            data.CardFee = ds.AsMoney(QStringLiteral("cardfee"));
            data.Memo = ds.AsString(QStringLiteral("remark"));
        }
    }
    // Both need the date and buyer read by the first query, so they cannot move above it.
    data.PreviousBalance = GetPreviousBalance(db, data.Date, transactId, data.BuyerId);
    data.BalanceAfter = GetBalanceAfter(db, data.Date, transactId, data.BuyerId);
    // The standard text only stands in for a missing memo; a remark on the sale wins.
    if (data.Memo.isEmpty() && InvoiceAutoMemo == 1)
        data.Memo = InvoiceAutoMemoText;
    return data;
}

std::vector<TStatementPage> LayoutStatementPages(const TStatementData& data, int linesPerPage, int summaryType)
{
    // With no row per page the loop below would place nothing and never end.
    linesPerPage = std::max(1, linesPerPage);
    // Extra rows that follow the items, in this order; an amount of zero or an empty memo takes no
    // row. The discount is stored negative so that adding it lowers the total.
    std::vector<TStatementRow> pending;
    if (!data.Discount.isZero())
        pending.push_back({StatementRowKind::Discount, -1, -data.Discount});
    if (!data.SaleCost.isZero())
        pending.push_back({StatementRowKind::SaleCost, -1, data.SaleCost});
    if (!data.CardFee.isZero())
        pending.push_back({StatementRowKind::CardFee, -1, data.CardFee});
    if (!data.Memo.isEmpty())
        pending.push_back({StatementRowKind::Memo, -1, Money()});

    std::vector<TStatementPage> pages;
    // Kept outside the loop so that totals can run on from page to page.
    Money supply, tax;
    size_t nextLine = 0;
    size_t nextExtra = 0;
    const size_t lineCount = data.Lines.size();
    // Runs at least once, so a sale without lines still gets one page.
    do {
        TStatementPage page;
        // Summary type 0 totals each page by itself. With 15 lines of 1000, 13 to a page and a
        // discount of 500, the pages show 13000 and 1500; with the other types the second shows
        // 14500.
        if (summaryType == 0)
            supply = tax = Money();
        int row = 0;
        for (; nextLine < lineCount && row < linesPerPage; ++nextLine, ++row) {
            page.Rows.push_back({StatementRowKind::Item, int(nextLine), Money()});
            supply += data.Lines[nextLine].SupplyPrice;
            tax += data.Lines[nextLine].Tax;
        }
        // Extra rows wait until the last item is placed, then fill what is left of that page and
        // go on to further pages if needed.
        if (nextLine == lineCount) {
            for (; nextExtra < pending.size() && row < linesPerPage; ++nextExtra, ++row) {
                page.Rows.push_back(pending[nextExtra]);
                // Extra amounts go into the supply total; the tax total comes from item lines
                // alone.
                supply += pending[nextExtra].Amount;
            }
        }
        page.Supply = supply;
        page.Tax = tax;
        // Type 2 leaves the totals off as long as item lines remain for a later page.
        page.ShowTotals = summaryType != 2 || nextLine == lineCount;
        pages.push_back(std::move(page));
    } while (nextLine < lineCount || nextExtra < pending.size());
    return pages;
}

TStatementColumns StatementColumns(const TStatementLayout& layout)
{
    constexpr int kInset = 10;
    // Cuts a column to the table and keeps 10 units clear on each side, so 330 to 700 becomes 340
    // to 690. Where nothing is left the column is empty, which also covers positions that coincide
    // or lie off the table.
    const auto column = [](int from, int to) {
        TStatementColumn c;
        c.Left = std::max(from, kStatementTableLeft) + kInset;
        c.Right = std::min(to, kStatementTableRight) - kInset;
        if (c.Right <= c.Left)
            c = {};
        return c;
    };
    // Counted from 1 like ItemLeft; n[0] is not used.
    int n[10];
    for (int i = 1; i <= 9; ++i)
        n[i] = layout.ItemLeft(i);
    TStatementColumns out;
    out.Code = column(n[1], n[2]);
    out.Name = column(n[2], n[3]);
    out.Spec = column(n[3], n[4]);
    out.Unit = column(n[4], n[5]);
    out.Price = column(n[5], n[6]);
    out.Supply = column(n[6], n[7]);
    out.Tax = column(n[7], n[8]);
    // The detail position may lie anywhere among the others, so its column ends at the nearest
    // position to its right, or at the table's edge if there is none. From 500, with others at
    // 330, 700 and 1100, it ends at 700.
    int detailEnd = kStatementTableRight;
    for (int i = 1; i <= 8; ++i)
        if (n[i] > n[9])
            detailEnd = std::min(detailEnd, n[i]);
    out.Detail = column(n[9], detailEnd);
    // Less than 5 mm is dropped as too narrow.
    if (out.Detail.Right - out.Detail.Left < 50)
        out.Detail = {};
    return out;
}

int StatementRowTop(int row)
{
    // Row 0 starts at 671, right under the heading. Each top is rounded from the start of the
    // table, so errors do not add up down the page: row 13 gives 1219 and row 48 gives 2694.
    return int(std::lround(671 + row * 42.143));
}

namespace {

void caption(std::vector<TFormCaption>& out, int l, int t, int r, int b, const char* text,
             CaptionFont font = CaptionFont::Normal, FormCopy copy = FormCopy::Both)
{
    out.push_back({FormRect(l, t, r, b), QString::fromUtf8(text), FormAlign::C1, font, copy});
}

void rule(std::vector<TFormRule>& out, int x1, int y1, int x2, int y2, int width = 15)
{
    out.push_back({QLine(x1, y1, x2, y2), width, FormCopy::Both});
}

void box(std::vector<TFormRule>& out, int l, int t, int r, int b, int width = 25)
{
    // The four sides are separate rules, which are thicker by default than a single inner rule.
    rule(out, l, t, r, t, width);
    rule(out, l, b, r, b, width);
    rule(out, l, t, l, b, width);
    rule(out, r, t, r, b, width);
}

// Builds the fixed part of the form. The full form has 48 rows and the other 13, which moves the
// totals line; everything above the table stands in the same place in both.
TFormBackground makeStatementBackground(bool full)
{
    TFormBackground bg;
    auto& c = bg.Captions;
    caption(c, 855, 90, 1295, 150, "거래명세표", CaptionFont::Title);
    // The full form carries no copy names. On the other, each name is limited to one copy, and the
    // second stands 1481 units below the first.
    if (!full) {
        caption(c, 845, 170, 1285, 215, "(공급자용)", CaptionFont::Normal, FormCopy::First);
        caption(c, 845, 1651, 1285, 1696, "(공급받는자용)", CaptionFont::Normal, FormCopy::Second);
    }
    caption(c, 110, 101, 250, 187, "거래일자");
    caption(c, 400, 101, 435, 187, "년");
    caption(c, 565, 101, 595, 187, "월");
    caption(c, 700, 101, 740, 187, "일");
    caption(c, 110, 187, 250, 270, "일련번호");
    caption(c, 1390, 125, 1467, 170, "결");
    caption(c, 1390, 205, 1467, 250, "재");
    caption(c, 110, 370, 168, 405, "공");
    caption(c, 110, 448, 168, 482, "급");
    caption(c, 110, 525, 168, 560, "자");
    caption(c, 1046, 370, 1104, 405, "공");
    caption(c, 1046, 408, 1104, 443, "급");
    caption(c, 1046, 448, 1104, 482, "받");
    caption(c, 1046, 487, 1104, 523, "는");
    caption(c, 1046, 525, 1104, 560, "자");
    // The supplier's and the buyer's blocks have the same captions, so one loop places both from
    // their four horizontal positions.
    for (const auto& [label1, label2, phone1, phone2] :
         {std::array<int, 4>{170, 250, 695, 775}, std::array<int, 4>{1106, 1186, 1641, 1721}}) {
        caption(c, label1, 311, label2, 355, "등록");
        caption(c, label1, 354, label2, 398, "번호");
        caption(c, phone1, 311, phone2, 355, "전화");
        caption(c, phone1, 354, phone2, 398, "번호");
        caption(c, label1, 398, label2, 481, "상호");
        caption(c, phone1, 398, phone2, 481, "성명");
        caption(c, label1, 480, label2, 604, "주소");
    }
    // Top of the totals line. StatementFootTexts uses the same two numbers, and amounts would miss
    // their boxes if only one place changed.
    const int t = full ? 2728 : 1241;
    caption(c, 110, t, 180, t + 44, "매출");
    caption(c, 110, t + 44, 180, t + 88, "금액");
    caption(c, 480, t, 570, t + 88, "세액");
    caption(c, 865, t, 940, t + 88, "합계");
    caption(c, 1247, t, 1330, t + 88, "전잔금", CaptionFont::Narrow);
    caption(c, 1615, t, 1705, t + 44, "미수");
    caption(c, 1615, t + 44, 1705, t + 88, "총계");

    // Our own ruled lines on the edges of the captions and data places above.
    auto& r = bg.Rules;
    box(r, 110, 101, 760, 270);
    rule(r, 110, 187, 760, 187);
    rule(r, 250, 101, 250, 270);
    box(r, 1390, 101, 1998, 278);
    rule(r, 1470, 101, 1470, 278);
    rule(r, 1470, 164, 1998, 164);
    // The two blocks share the edge at 1046. Horizontal rules start at `label`, leaving the
    // upright party name in one open cell, and the phone and name rules stop at 481 because the
    // address below takes the full width.
    for (const auto& [from, label, data, phone1, phone2, to] :
         {std::array<int, 6>{110, 168, 250, 695, 775, 1046}, std::array<int, 6>{1046, 1104, 1186, 1641, 1721, 1998}}) {
        box(r, from, 311, to, 604);
        rule(r, label, 311, label, 604);
        rule(r, data, 311, data, 604);
        rule(r, label, 398, to, 398);
        rule(r, label, 481, to, 481);
        rule(r, phone1, 311, phone1, 481);
        rule(r, phone2, 311, phone2, 481);
    }
    const int rows = full ? 48 : 13;
    // The bottom comes from StatementRowTop, so the frame closes exactly where the last row ends:
    // 1219 or 2694, above the totals at 1241 or 2728.
    const int itemsBottom = StatementRowTop(rows);
    box(r, 110, 630, 1998, itemsBottom);
    rule(r, 110, 671, 1998, 671);
    // Starts at 1, since the top of row 0 is the heading rule just drawn at 671.
    for (int row = 1; row < rows; ++row)
        rule(r, 110, StatementRowTop(row), 1998, StatementRowTop(row), 5);
    // The column edges of the default layout; the data columns may be moved by the user.
    for (int x : {330, 700, 1100, 1360, 1560, 1790})
        rule(r, x, 630, x, itemsBottom, 8);
    box(r, 110, t, 1998, t + 88);
    for (int x : {180, 476, 570, 858, 940, 1240, 1330, 1610, 1705})
        rule(r, x, t, x, t + 88);
    rule(r, 110, t + 44, 180, t + 44, 8);
    rule(r, 1610, t + 44, 1705, t + 44, 8);
    bg.Shades.push_back({FormRect(110, 630, 1998, 671), FormCopy::Both});
    // The shaded cells use the same edges as the upright rules of the totals line, so both lists
    // change together.
    for (const QRect& label : {FormRect(110, t, 180, t + 88), FormRect(476, t, 570, t + 88),
                               FormRect(858, t, 940, t + 88), FormRect(1240, t, 1330, t + 88),
                               FormRect(1610, t, 1705, t + 88)})
        bg.Shades.push_back({label, FormCopy::Both});
    return bg;
}

} // namespace

// There is one edge more than there are boxes: three edges for two signatures, six for five. The
// first and last match the frame drawn in makeStatementBackground.
std::vector<int> StatementApprovalEdges(bool receiverSign)
{
    if (receiverSign)
        return {1470, 1734, 1998};
    return {1470, 1579, 1682, 1784, 1887, 1998};
}

// The places keep clear of the rules around them, 0.3 mm above and below and 1 mm on the right, so
// a long name shrunk onto several lines never reaches the next rule.
std::vector<TFormDataText> StatementHeadTexts(const TStatementData& data, bool receiverSign, bool printInvoiceNo)
{
    std::vector<TFormDataText> out;
    const auto text = [&out](int l, int t, int r, int b, const QString& value, FormAlign align) {
        out.push_back({FormRect(l, t, r, b), value, align});
    };
    // One line while it fits, else wrapped from the top of the same place.
    const auto name = [&out](int l, int t, int r, int b, const QString& value) {
        out.push_back({FormRect(l, t, r, b), value, FormAlign::L1N, 350, (r - l) * 10, FormRect(l, t, r, b),
                       FormAlign::WN});
    };
    text(253, 104, 418, 185, data.Date.toString(QStringLiteral("yyyy")), FormAlign::C1N);
    text(443, 104, 562, 185, data.Date.toString(QStringLiteral("MM")), FormAlign::C1N);
    text(601, 104, 717, 185, data.Date.toString(QStringLiteral("dd")), FormAlign::C1N);
    const std::vector<int> edges = StatementApprovalEdges(receiverSign);
    // For a receiver's signature two fixed titles replace the five from the settings. The number
    // of titles must stay one below the number of edges, as the loop reads edge i + 1.
    const QStringList boxes = receiverSign ? QStringList{QStringLiteral("담당(출고)"), QStringLiteral("인수")}
                                           : QStringList(data.Approvals.begin(), data.Approvals.end());
    for (qsizetype i = 0; i < boxes.size(); ++i)
        text(edges[size_t(i)] + 5, 104, edges[size_t(i) + 1] - 5, 162, boxes[i], FormAlign::C1N);
    if (printInvoiceNo)
        text(268, 190, 750, 267, data.InvoiceNo, FormAlign::L1N);
    const TStatementParty& s = data.Supplier;
    text(268, 314, 685, 395, s.ORN, FormAlign::L1N);
    text(793, 314, 1036, 395, s.PhoneNumber, FormAlign::L1N);
    name(268, 401, 685, 478, s.LegalName);
    name(793, 401, 1036, 478, s.OwnerName);
    text(268, 485, 1036, 601, s.Address1 + u'\n' + s.Address2, FormAlign::WN);
    const TStatementParty& b = data.Buyer;
    text(1200, 314, 1631, 395, b.ORN, FormAlign::L1N);
    text(1731, 314, 1988, 395, b.PhoneNumber, FormAlign::L1N);
    name(1200, 401, 1631, 478, b.LegalName);
    text(1731, 401, 1988, 478, b.OwnerName, FormAlign::L1N);
    text(1200, 485, 1988, 601, b.Address1 + u'\n' + b.Address2, FormAlign::WN);
    return out;
}

std::vector<TFormDataText> StatementFootTexts(const TStatementData& data, const TStatementPage& page, int formType,
                                              bool previousBalance, bool balanceAfter)
{
    std::vector<TFormDataText> out;
    // Must agree with the totals line in makeStatementBackground for the same form type.
    const int t = formType == 1 ? 2728 : 1241;
    const auto amount = [&out, t](int l, int r, Money value) {
        // The trailing space keeps the right-aligned number off the rule beside it.
        out.push_back({FormRect(l, t + 4, r, t + 84), value.format(0, true) + u' ', FormAlign::R1N});
    };
    if (page.ShowTotals) {
        amount(190, 471, page.Supply);
        amount(572, 853, page.Tax);
        amount(950, 1234, page.Total());
    }
    // Both balances depend only on their own switches, so they also appear on pages whose totals
    // are held back.
    if (previousBalance)
        amount(1334, 1606, data.PreviousBalance);
    if (balanceAfter)
        amount(1709, 1983, data.BalanceAfter);
    return out;
}

const TFormBackground& StatementBackground(int formType)
{
    // Each form is built on the first call and kept until the program ends, so the returned
    // reference stays valid. A form type other than 1 gives the half form.
    static const TFormBackground half = makeStatementBackground(false);
    static const TFormBackground full = makeStatementBackground(true);
    return formType == 1 ? full : half;
}
