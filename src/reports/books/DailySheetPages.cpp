/*
 * Draws the daily sheet on A4 pages, either as a one-page summary with fixed positions or as a
 * detailed sheet that flows over as many pages as it needs. Both share SheetCanvas, which turns
 * fractions of the content width into page units and draws boxes, rows, the heading, the balances
 * and the memos. The detailed layout adds FlowCanvas, which starts and numbers pages, and carries
 * one vertical position through all its lists. Each layout clears the document first and ends it
 * last, and sets the paper size before drawing because the column positions are computed from it.
 */
#include "reports/books/DailySheetPages.h"

#include "shell/print/FittedText.h"
#include "shell/print/PageDocument.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// Page units of 0.01 mm: a row is 4.2 mm high, the text indent is 1 mm and the lines are 0.1 mm
// thick. The fixed positions of the summary are spaced for this row height.
constexpr int kRow = 420;
constexpr int kIndent = 100;
constexpr int kPen = 10;
const QColor kShade(224, 224, 224);

enum class Align { Left, Center, Right };

// One cell of a row: from fraction A to fraction B of the content width.
struct Cell
{
    double a, b;
    QString text;
    Align align = Align::Left;
};

// The drawing primitives of the sheets on the page surface, in 0.01 mm.
class SheetCanvas
{
public:
    explicit SheetCanvas(TPageDocument& document) : m_document(document) {}

    // Leaves a margin of 1000 on both sides. On paper 21000 wide, 0 gives 1000, 0.2 gives 4800 and
    // 1 gives 20000.
    int ColumnX(double f) const
    {
        return int(std::lround(1000 + f * (m_document.PaperWidth() - 2000)));
    }
    int Width() const { return m_document.PaperWidth(); }
    int Height() const { return m_document.PaperHeight(); }

    QPainter& NewPage()
    {
        QPainter& p = m_document.NewPage();
        ResetStyle();
        return p;
    }
    QPainter& Painter() { return m_document.Painter(); }

    // Called for every new page, so that a page starts with the normal font and pen whatever the
    // drawing before it had set.
    void ResetStyle()
    {
        QPainter& p = Painter();
        p.setFont(Font(318));
        p.setPen(QPen(Qt::black, kPen));
        p.setBrush(Qt::NoBrush);
    }

    // The height is in page units as well, so 318 means letters of about 3.2 mm and 776 of about
    // 7.8 mm.
    static QFont Font(int height, bool bold = false)
    {
        QFont font(QStringLiteral("돋움체"));
        font.setPixelSize(height);
        font.setBold(bold);
        font.setStyleStrategy(QFont::PreferOutline);
        return font;
    }

    void DrawBox(const QRect& r, const QColor& fill = Qt::white)
    {
        QPainter& p = Painter();
        // White means no fill: the paper is left as it is, so a white box drawn over something
        // does not cover it.
        if (fill != QColor(Qt::white))
            p.fillRect(r, fill);
        p.setPen(QPen(Qt::black, kPen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }

    // A single line, trimmed and vertically centred, fitted into the rectangle: an amount too
    // wide for its cell is set smaller rather than losing its leading digits.
    void DrawText(const QRect& r, const QString& text, Align align)
    {
        QPainter& p = Painter();
        QRect inner = r;
        int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        switch (align) {
        case Align::Left:
            inner.setLeft(r.left() + kIndent);
            flags |= Qt::AlignLeft;
            break;
        case Align::Center: flags |= Qt::AlignHCenter; break;
        case Align::Right:
            inner.setRight(r.right() - kIndent);
            flags |= Qt::AlignRight;
            break;
        }
        const QString shown = text.trimmed();
        DrawFittedText(p, inner, flags, align == Align::Right ? shown + QLatin1Char(' ') : shown, FitFor(shown));
    }

    // A text that breaks only at its own line breaks, from the top left, clipped at the box.
    void DrawTextInRect(const QRect& r, const QString& text)
    {
        QPainter& p = Painter();
        // The clip must not outlast this text, or everything drawn afterwards would be cut to the
        // box; restore removes it.
        p.save();
        p.setClipRect(r);
        DrawPrintedText(p, r.adjusted(kIndent, kIndent / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        p.restore();
    }

    QRect Rect(double a, double b, int top, int bottom) const
    {
        // Built from two corner points, so cells with a common fraction use the same x and their
        // borders fall on each other instead of doubling.
        return QRect(QPoint(ColumnX(a), top), QPoint(ColumnX(b), bottom));
    }

    void Row(int top, const std::vector<Cell>& cells, bool shaded)
    {
        for (const Cell& c : cells) {
            // Neighbouring rows are placed kRow apart and each box is kRow high, so the bottom
            // line of one row is the top line of the next.
            const QRect r = Rect(c.a, c.b, top, top + kRow);
            DrawBox(r, shaded ? kShade : QColor(Qt::white));
            DrawText(r, c.text, c.align);
        }
    }

    // A black square and the section's title beside it.
    void SectionTitle(int squareTop, int bandTop, int bandBottom, const QString& title)
    {
        // The title starts 250 from the column, which leaves 50 beside the square of 200, and
        // DrawText adds its own indent to that.
        const int x = ColumnX(0);
        Painter().fillRect(QRect(x, squareTop, 200, 200), Qt::black);
        DrawText(QRect(QPoint(x + 250, bandTop), QPoint(ColumnX(1), bandBottom)), title, Align::Left);
    }

    void Heading(const QString& title, const QDate& day, const QStringList& approvals)
    {
        QPainter& p = Painter();
        p.setFont(Font(776, true));
        DrawText(Rect(0, 1, 2000, 2800), title, Align::Center);
        p.setFont(Font(318, true));
        DrawText(Rect(0, 1, 2800, 3600), QLocale(QLocale::Korean).toString(day, QStringLiteral("yyyy년 MM월 dd일 dddd")),
                 Align::Center);
        p.setFont(Font(318));
        // Five approval boxes, set from the right margin inwards by mirroring ColumnX. On paper
        // 21000 wide, k = 1 runs from 14300 to 15440 and k = 5 from 18860 to 20000. Each has a
        // caption and an empty field for the signature below; a missing caption comes back from
        // value() as an empty text.
        for (int k = 1; k <= 5; ++k) {
            const int left = Width() - ColumnX(0.06 * (6 - k));
            const int right = Width() - ColumnX(0.06 * (5 - k));
            const QRect caption(QPoint(left, 2000), QPoint(right, 2420));
            DrawBox(caption);
            DrawText(caption, approvals.value(k - 1), Align::Center);
            DrawBox(QRect(QPoint(left, 2420), QPoint(right, 3300)));
        }
    }

    void Assets(const TDailyBalances& b)
    {
        SectionTitle(4550, 4450, 4850, QStringLiteral("자산현황"));
        Row(4900, {{0, 0.5, QStringLiteral("현금/예금"), Align::Center}, {0.5, 1, QStringLiteral("채권/채무"), Align::Center}},
            true);
        // The left amount comes as text and the right one as Money, because the last two lines
        // have nothing on the left and must show blank cells there, not a zero.
        auto line = [&](int top, const QString& l1, const QString& v1, const QString& l2, Money v2) {
            Row(top, {{0, 0.25, l1}, {0.25, 0.5, v1, Align::Right}, {0.5, 0.75, l2}, {0.75, 1, SheetAmount(v2), Align::Right}},
                false);
        };
        line(4900 + kRow, QStringLiteral("현금"), SheetAmount(b.Cash), QStringLiteral("미수금"), b.Receivable);
        line(4900 + 2 * kRow, QStringLiteral("예금"), SheetAmount(b.Bank), QStringLiteral("미지급금"), b.Payable);
        line(4900 + 3 * kRow, QString(), QString(), QStringLiteral("기타채권"), b.OtherReceivable);
        line(4900 + 4 * kRow, QString(), QString(), QStringLiteral("기타채무"), b.OtherPayable);
    }

    void Memos(int top, const QStringList& memos)
    {
        const double edges[] = {0, 0.33, 0.67, 1};
        // Three boxes side by side of about a third each; text beyond a box is clipped, and a
        // missing memo leaves its box empty.
        for (int i = 0; i < 3; ++i) {
            const QRect r = Rect(edges[i], edges[i + 1], top, top + 2500);
            DrawBox(r);
            DrawTextInRect(r, memos.value(i));
        }
    }

    void CreationLine(int top, const QDateTime& created)
    {
        QPainter& p = Painter();
        // Keeps the small font from reaching whatever is drawn next.
        p.save();
        p.setFont(Font(212));
        DrawText(Rect(0.5, 1, top, top + 300), QStringLiteral("작성 ") + created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 Align::Right);
        p.restore();
    }

private:
    TPageDocument& m_document;
};

QString money(Money v)
{
    return SheetAmount(v);
}

} // namespace

void LayoutSummarySheet(TPageDocument& document, const TDailySheet& s, const TDailySheetPrint& print)
{
    // Clearing first lets the same document be laid out again without the old pages. The size must
    // be set before the canvas draws, since every x position depends on it.
    document.Clear();
    document.SetPaperSize(QSizeF(21000, 29700));
    document.SetTitle(QStringLiteral("일계표"));
    SheetCanvas c(document);
    c.NewPage();
    c.Heading(QStringLiteral("일  계  표"), s.Day, print.Approvals);
    c.Assets(s.Balances);
    // The slots are arrays of fixed length, which is what lets every section below stand at a
    // constant position on the single page.
    const TDailySlots lines = DailySlots(s);

    auto trades = [&](int squareTop, int top, const QString& title, const QString& left, const QString& right,
                      const QString& amountCaption, const std::array<TDailyTradeSlot, 6>& t,
                      const std::array<TDailyTradeSlot, 6>& m, Money paidTotal, Money moneyTotal, Money total) {
        // Draws one trade section: vouchers with their paid amounts on the left, separate payments
        // on the right. With the first row at top, it takes nine rows: two heads, six slots and
        // the line of totals. For sales that is 7840 + 9 * 420 = 11620, which ends above the next
        // section title at 12010.
        c.SectionTitle(squareTop, squareTop - 100, squareTop + 300, title);
        c.Row(top, {{0, 0.6, left, Align::Center}, {0.6, 1, right, Align::Center}}, true);
        c.Row(top + kRow,
              {{0, 0.2, QStringLiteral("거래처명")}, {0.2, 0.4, amountCaption}, {0.4, 0.6, QStringLiteral("결제액")},
               {0.6, 0.8, QStringLiteral("거래처명")}, {0.8, 1, QStringLiteral("결제액")}},
              true);
        // The sixth slot is shaded like the heads, the five before it are plain.
        for (int i = 0; i < 6; ++i)
            c.Row(top + (2 + i) * kRow,
                  {{0, 0.2, t[size_t(i)].Name}, {0.2, 0.4, t[size_t(i)].Amount, Align::Right},
                   {0.4, 0.6, t[size_t(i)].Paid, Align::Right}, {0.6, 0.8, m[size_t(i)].Name},
                   {0.8, 1, m[size_t(i)].Amount, Align::Right}},
                  i == 5);
        // Payments made on the vouchers and separate payments are added for the paid total, but
        // only the former reduce the unpaid one. With 1000 sold, 300 of it paid and 200 received
        // separately, the line shows 500 paid and 700 unpaid.
        c.Row(top + 8 * kRow,
              {{0, 1,
                QStringLiteral("결제합계: %1        미결제합계: %2").arg(money(paidTotal + moneyTotal), money(total - paidTotal)),
                Align::Center}},
              true);
    };
    trades(7490, 7840, QStringLiteral("매출/수금현황"), QStringLiteral("매출"), QStringLiteral("외상대수금"),
           QStringLiteral("매출금액"), lines.Sales, lines.Receipts, s.SalePaidTotal, s.ReceiptTotal, s.SaleTotal);
    trades(12110, 12460, QStringLiteral("매입/지급현황"), QStringLiteral("매입"), QStringLiteral("외상대지급"),
           QStringLiteral("매입금액"), lines.Purchases, lines.Payments, s.PurchasePaidTotal, s.PaymentTotal,
           s.PurchaseTotal);

    c.SectionTitle(16730, 16630, 17030, QStringLiteral("기타입출금현황"));
    c.Row(17080, {{0, 0.5, QStringLiteral("기타입금"), Align::Center}, {0.5, 1, QStringLiteral("기타출금"), Align::Center}},
          true);
    c.Row(17080 + kRow,
          {{0, 0.3, QStringLiteral("항목명")}, {0.3, 0.5, QStringLiteral("금액")}, {0.5, 0.8, QStringLiteral("항목명")},
           {0.8, 1, QStringLiteral("금액")}},
          true);
    for (int i = 0; i < 5; ++i)
        c.Row(17080 + (2 + i) * kRow,
              {{0, 0.3, lines.Income[size_t(i)].Name}, {0.3, 0.5, lines.Income[size_t(i)].Amount, Align::Right},
               {0.5, 0.8, lines.Expense[size_t(i)].Name}, {0.8, 1, lines.Expense[size_t(i)].Amount, Align::Right}},
              false);
    c.Row(17080 + 7 * kRow,
          {{0, 0.3, QStringLiteral("계")}, {0.3, 0.5, money(s.IncomeTotal), Align::Right}, {0.5, 0.8, QStringLiteral("계")},
           {0.8, 1, money(s.ExpenseTotal), Align::Right}},
          true);

    c.SectionTitle(20930, 20830, 21230, QStringLiteral("계좌별잔고"));
    c.Row(21280, {{0, 0.8, QStringLiteral("계좌명"), Align::Center}, {0.8, 1, QStringLiteral("예금잔액"), Align::Center}},
          true);
    for (int i = 0; i < 5; ++i) {
        // Row 0 is the head, hence 1 + i. The name cell is drawn empty so that the name can be set
        // afterwards in a narrower rectangle.
        const int top = 21280 + (1 + i) * kRow;
        c.Row(top, {{0, 0.8, QString()}, {0.8, 1, lines.Accounts[size_t(i)].Amount, Align::Right}}, false);
        // Long account names stop at the first tenths of the row.
        c.DrawText(c.Rect(0, 0.3, top, top + kRow), lines.Accounts[size_t(i)].Name, Align::Left);
    }

    c.SectionTitle(24290, 24190, 24590, QStringLiteral("메모사항"));
    c.Memos(24640, print.Memos);
    c.CreationLine(27240, print.Created);
    document.EndDocument();
}

namespace {

// The flowing pages of the detailed sheet: a page number at every foot, a new page when a block
// would pass the lowest line.
class FlowCanvas : public SheetCanvas
{
public:
    explicit FlowCanvas(TPageDocument& document) : SheetCanvas(document) {}

    // Has to run before anything else is drawn, as it opens the first page and starts the
    // numbering at 1.
    void Start()
    {
        NewPage();
        m_page = 1;
        pageNumber();
    }

    int NewPageIfNeeded(int y, int h)
    {
        // A block may end exactly on the lowest line. On paper 29700 high that is 27200: a row of
        // 420 at 26780 still fits, one at 26790 goes to a new page. The caller must go on with the
        // returned position, which is 2000 after a break.
        if (y + h <= Height() - 2500)
            return y;
        NewPage();
        ++m_page;
        pageNumber();
        return 2000;
    }

private:
    void pageNumber()
    {
        // Lies between 27700 and 28120 on A4, below the lowest line of the blocks, so it never
        // meets a row.
        DrawText(Rect(0, 1, Height() - 2000, Height() - 1580), QStringLiteral("- %1 -").arg(m_page), Align::Center);
    }
    int m_page = 0;
};

struct Column
{
    double a, b;
    const char* caption;
    bool amount;
};

} // namespace

void LayoutDetailSheet(TPageDocument& document, const TDailySheet& s, const TDailySheetPrint& print)
{
    document.Clear();
    document.SetPaperSize(QSizeF(21000, 29700));
    document.SetTitle(QStringLiteral("일계표"));
    FlowCanvas c(document);
    c.Start();
    c.Heading(QStringLiteral("일 계 표(상세)"), s.Day, print.Approvals);
    c.Assets(s.Balances);

    // The position for the next block, below the balances that end at 7000. The list lambda
    // changes it by reference, so the order of the list calls is the order on paper.
    int y = 7390;
    // One list: its title, group caption, column heads, one row per record and the total row.
    auto list = [&](const QString& title, const QString& group, const std::vector<Column>& columns,
                    const std::vector<QStringList>& records, const QStringList& totals) {
        // Title, group caption, heads and each row ask for their space separately, so a list can
        // break between any two of them. The heads are drawn once and not repeated on the
        // following page.
        y = c.NewPageIfNeeded(y, 450);
        c.SectionTitle(y + 100, y, y + 450, title);
        y += 450;
        if (!group.isEmpty()) {
            y = c.NewPageIfNeeded(y, kRow);
            c.Row(y, {{0, 1, group, Align::Center}}, true);
            y += kRow;
        }
        std::vector<Cell> heads;
        for (const Column& col : columns)
            heads.push_back({col.a, col.b, QString::fromUtf8(col.caption)});
        y = c.NewPageIfNeeded(y, kRow);
        c.Row(y, heads, true);
        y += kRow;
        auto cells = [&](const QStringList& texts) {
            std::vector<Cell> out;
            // Goes by the columns and not by the texts: a record with too few texts gets blank
            // cells, and extra texts are ignored.
            for (size_t i = 0; i < columns.size(); ++i)
                out.push_back({columns[i].a, columns[i].b, texts.value(int(i)),
                               columns[i].amount ? Align::Right : Align::Left});
            return out;
        };
        for (const QStringList& r : records) {
            y = c.NewPageIfNeeded(y, kRow);
            c.Row(y, cells(r), false);
            y += kRow;
        }
        if (totals.isEmpty()) {
            // Here y is already below the last row, so 810 is the whole gap. With a total row the
            // step is 1230, that row of 420 plus the same 810, so both kinds of list are followed
            // by equal space.
            y += 810;
            return;
        }
        y = c.NewPageIfNeeded(y, kRow);
        c.Row(y, cells(totals), true);
        y += 1230;
    };

    const std::vector<Column> trade = {{0, 0.2, "거래처명", false}, {0.2, 0.4, "", true}, {0.4, 0.6, "결제액", true},
                                       {0.6, 0.8, "미결제액", true}, {0.8, 1, "비고", false}};
    auto tradeColumns = [&](const char* amountCaption) {
        // Works on a copy, so the shared columns keep their empty caption. The caption is stored
        // as a bare pointer, so the text must live until the list is drawn; the callers pass
        // literals.
        std::vector<Column> columns = trade;
        columns[1].caption = amountCaption;
        return columns;
    };
    auto vouchers = [](const std::vector<TDailyVoucher>& rows) {
        std::vector<QStringList> out;
        // The unpaid amount is not stored in a voucher but computed as amount minus paid; the
        // total row below is computed from the totals in the same way.
        for (const TDailyVoucher& v : rows)
            out.push_back({v.Name, money(v.Amount), money(v.Paid), money(v.Amount - v.Paid), v.Remark});
        return out;
    };
    auto moneyRows = [](const std::vector<TDailyVoucher>& rows) {
        std::vector<QStringList> out;
        for (const TDailyVoucher& v : rows)
            out.push_back({v.Name, money(v.Amount), v.Remark});
        return out;
    };
    auto amounts = [](const std::vector<TDailyAmount>& rows) {
        std::vector<QStringList> out;
        for (const TDailyAmount& a : rows)
            out.push_back({a.Name, money(a.Amount), a.Remark});
        return out;
    };
    const std::vector<Column> partnerMoney = {{0, 0.2, "거래처명", false}, {0.2, 0.4, "결제액", true}, {0.4, 1, "비고", false}};
    const std::vector<Column> account = {{0, 0.2, "항목명", false}, {0.2, 0.4, "금액", true}, {0.4, 1, "비고", false}};
    const QString sum = QStringLiteral("합계");

    list(QStringLiteral("매출현황"), QStringLiteral("매출"), tradeColumns("매출금액"), vouchers(s.Sales),
         {sum, money(s.SaleTotal), money(s.SalePaidTotal), money(s.SaleTotal - s.SalePaidTotal), QString()});
    list(QStringLiteral("수금현황"), QStringLiteral("수금"), partnerMoney, moneyRows(s.Receipts),
         {sum, money(s.ReceiptTotal), QString()});
    list(QStringLiteral("매입/지급현황"), QStringLiteral("매입"), tradeColumns("매입금액"), vouchers(s.Purchases),
         {sum, money(s.PurchaseTotal), money(s.PurchasePaidTotal), money(s.PurchaseTotal - s.PurchasePaidTotal), QString()});
    list(QStringLiteral("지급현황"), QStringLiteral("지급"), partnerMoney, moneyRows(s.Payments),
         {sum, money(s.PaymentTotal), QString()});
    list(QStringLiteral("기타입금현황"), QStringLiteral("기타입금"), account, amounts(s.Income),
         {sum, money(s.IncomeTotal), QString()});
    list(QStringLiteral("기타출금현황"), QStringLiteral("기타출금"), account, amounts(s.Expense),
         {sum, money(s.ExpenseTotal), QString()});
    // Four texts per account, in the order of the four columns given below. The empty group and
    // the empty totals make the list skip its group caption and its total row.
    std::vector<QStringList> accounts;
    for (const TDailyAccount& a : s.Accounts)
        accounts.push_back({a.Label(), money(a.In), money(a.Out), money(a.Balance)});
    list(QStringLiteral("계좌별잔고"), QString(),
         {{0, 0.4, "계좌명", false}, {0.4, 0.6, "입금액", true}, {0.6, 0.8, "출금액", true}, {0.8, 1, "잔액", true}},
         accounts, {});

    y = c.NewPageIfNeeded(y, 450);
    c.SectionTitle(y + 100, y, y + 450, QStringLiteral("메모사항"));
    // Asks for the memos and the creation line together, so that they stay on one page: 2500 for
    // the boxes, a gap of 100 and 300 for the line make 2900.
    y = c.NewPageIfNeeded(y + 450, 2900);
    c.Memos(y, print.Memos);
    c.CreationLine(y + 2600, print.Created);
    document.EndDocument();
}
