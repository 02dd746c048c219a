/*
 * Describes the credit card sales report for the generic report window; nothing is queried here
 * until the window calls one of the stored functions. The Fill function passes the chosen period
 * and card range to FillCardDetail, and Totals later passes the row indexes and the two switch
 * states to CardDetailTotals. The condition keys serve both to declare the fields and to read
 * their values back, so both uses must stay the same.
 */
#include "reports/books/CardDetail.h"

#include "reports/books/LedgerRules.h"
#include "reports/books/BankbookPicker.h"
#include "reports/common/ReportWindow.h"

namespace {

const QString kDate = QStringLiteral("Date");
const QString kCard = QStringLiteral("Card");

// A card with PKId 0 or less gives an empty text. Alias 12 and name Gold give "(12)Gold"; both go
// into one arg call, so a "%2" inside an alias is not replaced.
QString cardText(const TCreditCardRecord& card)
{
    return card.PKId > 0 ? QStringLiteral("(%1)%2").arg(card.Alias, card.Name) : QString();
}

} // namespace

TReportDescription CardDetailReport()
{
    TReportDescription d;
    d.RightId = kCardDetailRight;
    d.Title = QStringLiteral("매출카드현황");
    d.ObjectName = QStringLiteral("frmCardDetail");
    d.HelpContext = 13001;
    d.Columns = CardDetailColumns();
    d.GridOrder = {"CardName", "TransactDate", "dr", "cr", "bal", "Description", "TransactId"};
    ConditionField cards = MakeCondition(ConditionKind::Cards, kCard, QStringLiteral("검색카드"), QStringLiteral("신용카드:"));
    cards.Pick = PickCardBound;
    cards.StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kCard);
        // Only a fully open range gets the "all cards" text; with one open end, PeriodText
        // receives an empty text on that side.
        if (v.Cards.Open())
            return QStringLiteral("(전체카드)");
        return PeriodText(cardText(v.Cards.From), cardText(v.Cards.To));
    };
    d.Conditions = {MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("조회기간:")),
                    cards};
    d.ConditionObjectName = QStringLiteral("frmCardDetailCondition");
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        FillCardDetail(store, c.Get(kDate).From, c.Get(kDate).To, c.Get(kCard).Cards);
    };
    d.Totals = [](ReportRowStore& store, const std::vector<uint32_t>& rows, const ShownTotals& shown) {
        return CardDetailTotals(store, rows, shown.Group, shown.Grand);
    };
    d.LabelField = QStringLiteral("Description");
    d.Switches = {{ReportRowKind::GroupTotal, QStringLiteral("mnuShowCardTotal"), QStringLiteral("카드별 합계 표시"),
                   QStringLiteral("ShowCardTotal")},
                  GrandTotalSwitch()};
    d.KeyField = QStringLiteral("TransactId");
    return d;
}

TReportWindow* ShowCardDetail()
{
    return OpenReport(CardDetailReport());
}
