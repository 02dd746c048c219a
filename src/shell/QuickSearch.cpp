#include "shell/QuickSearch.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"

namespace {

const QString kIntro = kProductName + QStringLiteral(" 빠른 검색입니다.<br>등록된 업체 및 상품에 대한 모든 정보를 검색할 수 있습니다.");

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

QString amount(Money m)
{
    return FormatAmount(m, 0);
}

QString barcodeText(const QString& barcode)
{
    return barcode.isEmpty() ? QStringLiteral("( 바코드 등록안됨 )")
                             : QStringLiteral("( 바코드: ") + esc(barcode) + QStringLiteral(" )");
}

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

QString ContainsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString QuickSearch(const QString& text)
{
    if (text.isEmpty())
        return QuickSearchStartPage();
    try {
        const QString pattern = ContainsPattern(text);
        DataSet partners = OpenDataSet(
            TSQLStatement("select pkid, shortname, alias, barcode, phonenumber, cellphone, faxnumber, address1, address2 "
                          "from busipart ")
                .Add(QStringLiteral("where coalesce(alias, '')||'|'||coalesce(shortname, '')||'|'||coalesce(orn, '')||'|'||"
                                    "coalesce(phonenumber, '')||'|'||coalesce(barcode, '')||'|'||coalesce(ownername, '') "
                                    "like :pattern: escape '\\'"))
                .SetString(QStringLiteral("pattern"), pattern));
        DataSet items = OpenDataSet(
            TSQLStatement("select pkid, itemname, subitemname, shortname, barcode, alias, purchaseprice, wholesaleprice, "
                          "retailprice from item ")
                .Add(QStringLiteral("where coalesce(alias, '')||'|'||coalesce(itemname, '')||'|'||coalesce(subitemname, '')||"
                                    "'|'||coalesce(shortname, '')||'|'||coalesce(barcode, '') like :pattern: escape '\\'"))
                .SetString(QStringLiteral("pattern"), pattern));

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

        if (partners.Eof() && items.Eof()) {
            page += QStringLiteral("<tr><td class='ContentBox'>검색된결과가 없습니다.</td></tr>");
        } else {
            for (; !partners.Eof(); partners.Next()) {
                const int64_t pkid = partners.AsInt64(0);
                page += QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' "
                                       "href='1010?") +
                        QString::number(pkid) + QStringLiteral("'>") + esc(partners.AsString(1)) + u'(' +
                        esc(partners.AsString(2)) + QStringLiteral(")  ") + barcodeText(partners.AsString(3)) +
                        QStringLiteral("</a><br><br>");
                page += QStringLiteral("Tel)") + esc(partners.AsString(4)) + QStringLiteral(", H.P)") +
                        esc(partners.AsString(5)) + QStringLiteral(", Fax)") + esc(partners.AsString(6)) +
                        QStringLiteral("<br>");
                page += QStringLiteral("주소 : ") + esc(partners.AsString(7)) + u' ' + esc(partners.AsString(8)) +
                        QStringLiteral(" <br>");
                page += QStringLiteral("미수금 : ") + amount(TdmBLL::GetReceivableTotal(pkid)) +
                        QStringLiteral("원, 미지급금 : ") + amount(TdmBLL::GetPayableTotal(pkid)) +
                        QStringLiteral("원<br><br>");
                appendLinks(page, pkid,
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
            for (; !items.Eof(); items.Next()) {
                const int64_t pkid = items.AsInt64(0);
                page += QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' "
                                       "href='1020?") +
                        QString::number(pkid) + QStringLiteral("'>") + esc(items.AsString(1)) + u' ' +
                        esc(items.AsString(2)) + u' ' + esc(items.AsString(3)) + u' ' + barcodeText(items.AsString(4)) +
                        QStringLiteral("</a><br><br>");
                page += QStringLiteral("상품코드 : ") + esc(items.AsString(5)) + QStringLiteral("<br>");
                page += QStringLiteral("현재고수량 : ") + amount(TdmBLL::GetStockQuantity(pkid)) + QStringLiteral("<br>");
                page += QStringLiteral("입고가 : ") + amount(items.AsMoney(6)) + QStringLiteral("원, 도매가 :") +
                        amount(items.AsMoney(7)) + QStringLiteral("원, 소매가 : ") + amount(items.AsMoney(8)) +
                        QStringLiteral("원 <br><br>");
                appendLinks(page, pkid,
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
        return QuickSearchStartPage();
    }
}
