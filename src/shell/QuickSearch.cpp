/*
 * Builds the HTML page of the quick search over partners and items. QuickSearch turns the typed
 * text into a LIKE pattern, reads the matching rows of both tables while gathering their ids, then
 * fetches balances and stock for those ids with one grouped statement each. The rows and figures
 * are joined by pkid as the page is written. Links carry a number and the row's pkid in the form
 * "number?pkid". An empty search text, or an AppError on the way, gives the start page instead.
 */
#include "shell/QuickSearch.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"

#include <QHash>

#include <array>
#include <vector>

namespace {

const QString kIntro = kProductName + QStringLiteral(" 빠른 검색입니다.<br>등록된 업체 및 상품에 대한 모든 정보를 검색할 수 있습니다.");

// Stored text goes through here before it enters the page, so a name such as "A<B" shows as typed
// instead of opening a tag.
QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

QString amount(Money m)
{
    return FormatAmount(m, 0);
}

// Escapes the barcode itself; a caller that escaped it too would show "&amp;amp;" for an
// ampersand.
QString barcodeText(const QString& barcode)
{
    return barcode.isEmpty() ? QStringLiteral("( 바코드 등록안됨 )")
                             : QStringLiteral("( 바코드: ") + esc(barcode) + QStringLiteral(" )");
}

// Ends the table cell the caller opened: with seven links, six are followed by " | " and the
// seventh by " | <br></td>". The caller then adds only "</tr>". The list must not be empty, or the
// cell stays open. For pkid 37 the link 20101 gets the href "20101?37".
void appendLinks(QString& page, int64_t pkid, std::initializer_list<std::pair<int, const char*>> links)
{
    const QString key = QString::number(pkid);
    size_t n = 0;
    for (const auto& [id, caption] : links) {
        page += QStringLiteral("<a class='Ct' href='") + QString::number(id) + u'?' + key + QStringLiteral("'>") +
                QString::fromUtf8(caption) + QStringLiteral("</a>");
        page += ++n == links.size() ? QStringLiteral(" | <br></td>") : QStringLiteral(" | ");
    }
}

const QString kLineRow = QStringLiteral("<tr><td class='LineBox'>&nbsp;</td></tr>");

} // namespace

QString QuickSearchStartPage()
{
    return QStringLiteral("<html><head></head><body><center><p><font size=2 color=#000000>") + kIntro +
           QStringLiteral("</font></center><br><br></body></html>");
}

// Makes the text match literally anywhere in a value: "%", "_" and the backslash get a backslash
// in front, so "10%" becomes "%10\%%". The statement using the pattern must name the backslash in
// its escape clause, as both searches below do.
QString ContainsPattern(const QString& text)
{
    QString escaped;
    // Room for the two outer wildcards and two escapes; more escapes just let the string grow.
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

namespace {

struct PartnerHit
{
    int64_t pkid = 0;
    QString name, alias, barcode, phone, cellphone, fax, address1, address2;
};

struct ItemHit
{
    int64_t pkid = 0;
    QString name, subName, shortName, barcode, alias;
    Money purchasePrice, wholesalePrice, retailPrice;
};

// The hits of one search statement; their ids are gathered for the figures.
template <class Hit, class Read>
std::vector<Hit> readHits(const TSQLStatement& sql, std::vector<int64_t>& ids, Read read)
{
    // The ids are appended in the order of the hits, and the reader must fill pkid, since that is
    // what gets gathered.
    std::vector<Hit> hits;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        hits.push_back(read(ds));
        ids.push_back(hits.back().pkid);
    }
    return hits;
}

// Sums per id of every hit in one grouped statement; an id without rows is absent (shown as 0).
template <size_t N>
QHash<int64_t, std::array<Money, N>> sumsByIds(const char* sql, const std::vector<int64_t>& ids)
{
    // The statement must select the id in column 0 and then exactly N sums, and must take the ids
    // as a JSON array through :ids:. One parameter thus serves a list of whatever length.
    QHash<int64_t, std::array<Money, N>> sums;
    // Without hits there is nothing to sum, so the statement is not run.
    if (ids.empty())
        return sums;
    for (DataSet ds = OpenDataSet(TSQLStatement(sql).SetString(QStringLiteral("ids"), JsonIdArray(ids))); !ds.Eof();
         ds.Next()) {
        std::array<Money, N>& row = sums[ds.AsInt64(0)];
        // Sum i sits in column i + 1, behind the id.
        for (size_t i = 0; i < N; ++i)
            row[i] = ds.AsMoney(int(i + 1));
    }
    return sums;
}

} // namespace

QString QuickSearch(const QString& text)
{
    if (text.isEmpty())
        return QuickSearchStartPage();
    try {
        // Both searches share this pattern. Their columns are joined with "|" so that a match does
        // not run from one into the next: alias "AB" and short name "CD" become "AB|CD", which
        // "BC" does not find. The coalesce calls matter because one NULL would turn the whole
        // joined text into NULL and hide the row.
        const QString pattern = ContainsPattern(text);
        std::vector<int64_t> partnerIds, itemIds;
        const std::vector<PartnerHit> partners = readHits<PartnerHit>(
            TSQLStatement("select pkid, shortname, alias, barcode, phonenumber, cellphone, faxnumber, address1, address2 "
                          "from busipart ")
                .Add(QStringLiteral("where coalesce(alias, '')||'|'||coalesce(shortname, '')||'|'||coalesce(orn, '')||'|'||"
                                    "coalesce(phonenumber, '')||'|'||coalesce(barcode, '')||'|'||coalesce(ownername, '') "
                                    "like :pattern: escape '\\'"))
                .SetString(QStringLiteral("pattern"), pattern),
            partnerIds, [](const DataSet& ds) {
                // Filled by position: the select list and the members of PartnerHit must keep the
                // same order. The search also looks at orn and ownername, which are not read here,
                // so a hit may not show the text that found it.
                return PartnerHit {ds.AsInt64(0),  ds.AsString(1), ds.AsString(2), ds.AsString(3), ds.AsString(4),
                                   ds.AsString(5), ds.AsString(6), ds.AsString(7), ds.AsString(8)};
            });
        const std::vector<ItemHit> items = readHits<ItemHit>(
            TSQLStatement("select pkid, itemname, subitemname, shortname, barcode, alias, purchaseprice, wholesaleprice, "
                          "retailprice from item ")
                .Add(QStringLiteral("where coalesce(alias, '')||'|'||coalesce(itemname, '')||'|'||coalesce(subitemname, '')||"
                                    "'|'||coalesce(shortname, '')||'|'||coalesce(barcode, '') like :pattern: escape '\\'"))
                .SetString(QStringLiteral("pattern"), pattern),
            itemIds, [](const DataSet& ds) {
                // Positional as well: five texts follow the id, then the three prices, in the
                // order of ItemHit's members.
                return ItemHit {ds.AsInt64(0), ds.AsString(1), ds.AsString(2), ds.AsString(3), ds.AsString(4),
                                ds.AsString(5), ds.AsMoney(6), ds.AsMoney(7), ds.AsMoney(8)};
            });
        // The figures of all hits at once: the receivable and the payable from one pass over
        // the partners' rows, the stock from one over the items' lines.
        const QHash<int64_t, std::array<Money, 2>> balances =
            sumsByIds<2>("select busipartid, sum(receivablec-receivabled), sum(debtd-debtc) from receivepay "
                         "where busipartid in (select value from json_each(:ids:)) group by busipartid",
                         partnerIds);
        // Stock is what came in less what went out over all lines of an item: 10 in and 3 out give
        // 7.
        const QHash<int64_t, std::array<Money, 1>> stock =
            sumsByIds<1>("select itemid, sum(quantityin-quantityout) from inventorytrack "
                         "where itemid in (select value from json_each(:ids:)) group by itemid",
                         itemIds);

        QString page;
        page.reserve(16384);
        page += QStringLiteral(
            "<html><head><style>font{font-size:12px;color:#5E5E5E;}"
            "td{height:20px;font-size:12px;color:#5e5e5e;padding-left:5px;padding-top:3px;}"
            ".TitleBox{height:20px;width:500;font-size:12px;color:#5e5e5e;"
            "border-style:solid;border-bottom-width:1px;border-bottom-color:#000000;"
            "border-left-width:0px;border-top-width:0px;border-right-width:0px;padding-left:5px;padding-top:3px}"
            ".ContentBox{height:20px;font-size:12px;color:#5e5e5e;background-color:#ffffff;"
            "border-style:solid;border-bottom-width:0px;"
            "border-left-width:0px;border-top-width:0px;border-right-width:0px;padding-left:15px;padding-top:3px}"
            ".LineBox{height:1px;width:500;border-style:solid;border-bottom-width:1px;border-bottom-color:#86A6F0;"
            "border-left-width:0px;border-top-width:0px;border-right-width:0px;}"
            "a.Title{text-decoration:none;color:#FF9900;}"
            "a.Ct{text-decoration:none;color:#7a9de7;}"
            "</style></head><body>");
        page += QStringLiteral("<center><p><font size=2 color=#000000>") + kIntro +
                QStringLiteral("</font></center><br><br>");
        page += QStringLiteral("<table border='0' cellpadding='0' cellspacing='0'>");
        page += QStringLiteral("<tr><td class='TitleBox'>검색된 결과입니다.</td></tr>");

        // With any hit, two tables are written: partners in the first, items in the second after a
        // rule, even if one of them has no rows. Without hits only the first is opened. Either way
        // the closing tag after this block ends the table still open.
        if (partners.empty() && items.empty()) {
            page += QStringLiteral("<tr><td class='ContentBox'>검색된결과가 없습니다.</td></tr>");
        } else {
            for (const PartnerHit& p : partners) {
                // Index 0 is the receivable and index 1 the payable, as the statement selects
                // them. A partner without rows in receivepay is not in the hash, and value() then
                // supplies a default array. With receivablec 500 and receivabled 200 the
                // receivable is 300.
                const std::array<Money, 2> balance = balances.value(p.pkid);
                page += QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' "
                                       "href='1010?") +
                        QString::number(p.pkid) + QStringLiteral("'>") + esc(p.name) + u'(' + esc(p.alias) +
                        QStringLiteral(")  ") + barcodeText(p.barcode) + QStringLiteral("</a><br><br>");
                page += QStringLiteral("Tel)") + esc(p.phone) + QStringLiteral(", H.P)") + esc(p.cellphone) +
                        QStringLiteral(", Fax)") + esc(p.fax) + QStringLiteral("<br>");
                page += QStringLiteral("주소 : ") + esc(p.address1) + u' ' + esc(p.address2) + QStringLiteral(" <br>");
                page += QStringLiteral("미수금 : ") + amount(balance[0]) + QStringLiteral("원, 미지급금 : ") +
                        amount(balance[1]) + QStringLiteral("원<br><br>");
                appendLinks(page, p.pkid,
                            {{70201, "업체별상품단가표"},
                             {20101, "매출명세서"},
                             {20201, "매출처원장"},
                             {30101, "매입명세서"},
                             {30201, "매입처원장"},
                             {40101, "수금명세서"},
                             {50101, "지급명세서"}});
                page += QStringLiteral("</tr>") + kLineRow;
            }
            page += QStringLiteral("</table>");
            page += QStringLiteral("<br><br><br>");
            page += QStringLiteral("<hr size='1' width='800' align='left'><br><br>");
            page += QStringLiteral("<table border='0' cellpadding='0' cellspacing='0'>");
            for (const ItemHit& i : items) {
                page += QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' "
                                       "href='1020?") +
                        QString::number(i.pkid) + QStringLiteral("'>") + esc(i.name) + u' ' + esc(i.subName) + u' ' +
                        esc(i.shortName) + u' ' + barcodeText(i.barcode) + QStringLiteral("</a><br><br>");
                page += QStringLiteral("상품코드 : ") + esc(i.alias) + QStringLiteral("<br>");
                // Looked up with value(), so an item without inventory lines needs no special
                // case.
                page += QStringLiteral("현재고수량 : ") + amount(stock.value(i.pkid)[0]) + QStringLiteral("<br>");
                page += QStringLiteral("입고가 : ") + amount(i.purchasePrice) + QStringLiteral("원, 도매가 :") +
                        amount(i.wholesalePrice) + QStringLiteral("원, 소매가 : ") + amount(i.retailPrice) +
                        QStringLiteral("원 <br><br>");
                appendLinks(page, i.pkid,
                            {{70301, "상품별업체단가표"},
                             {10301, "입출고명세서"},
                             {10101, "입고명세서"},
                             {10201, "출고명세서"},
                             {10401, "재고현황"}});
                page += QStringLiteral("</tr>") + kLineRow;
            }
        }
        page += QStringLiteral("</table>");
        page += QStringLiteral("</body></html>");
        return page;
    } catch (const AppError&) {
        // A page begun before the failure is dropped, so the caller gets a whole page. Exceptions
        // of other types pass through.
        return QuickSearchStartPage();
    }
}
