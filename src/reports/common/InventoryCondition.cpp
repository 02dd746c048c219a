/*
 * Builds the condition fields that inventory reports can share: the period and item range,
 * optional employee and partner ranges, and the choice of which items to show. The caller passes
 * the strip captions, and these also decide whether the optional ranges appear. Text functions
 * read the values back by field name, so the names given here are part of the contract with the
 * code that uses the conditions.
 */
#include "reports/common/InventoryCondition.h"

namespace {

// Gives a range the settings that the item, employee and partner ranges have in common. A caller
// may still change the returned field, but has to do so before push_back, which stores a copy.
ConditionField rangeField(ConditionKind kind, const QString& name, const QString& caption, const QString& strip,
                          const QString& allText)
{
    ConditionField f = MakeCondition(kind, name, caption, strip);
    f.AllText = allText;
    f.OpenOnTyping = true;
    f.PickWithText = false;
    return f;
}

} // namespace

QString ItemNameAndSpecification(const TItemRecord& item)
{
    return item.ItemName + QStringLiteral(", ") + item.SubItemName;
}

std::vector<ConditionField> InventoryConditionFields(const InventoryStrip& strip)
{
    std::vector<ConditionField> fields;
    fields.push_back(MakeCondition(ConditionKind::Period, QStringLiteral("Date"), QStringLiteral("검색기간"), strip.Date));
    ConditionField items = rangeField(ConditionKind::Items, QStringLiteral("Item"), QStringLiteral("검색상품"),
                                      strip.Item, QStringLiteral("(전체상품)"));
    items.StripText = [](const ReportConditions& c) {
        const TBoundRange<TItemRecord>& r = c.Get(QStringLiteral("Item")).Items;
        if (r.Open())
            return QStringLiteral("(전체상품)");
        // An open bound still shows the names its record carries (nothing when it was never filled).
        const auto names = [](const TItemRecord& item) {
            // Without the empty test, a record with no names would show as a lone ", ".
            return item.ItemName.isEmpty() && item.SubItemName.isEmpty() ? QString() : ItemNameAndSpecification(item);
        };
        return PeriodText(names(r.From), names(r.To));
    };
    fields.push_back(items);
    // The employee caption switches on both the employee and the partner range; a partner caption
    // without it adds nothing.
    if (!strip.InCharge.isEmpty()) {
        ConditionField employees = rangeField(ConditionKind::Employees, QStringLiteral("InCharge"),
                                              QStringLiteral("담당사원"), strip.InCharge, QStringLiteral("(전체사원)"));
        // A lower employee leaves the upper one as it was.
        employees.LowerSetsUpper = false;
        fields.push_back(employees);
        fields.push_back(rangeField(ConditionKind::Partners, QStringLiteral("Bp"), QStringLiteral("검색업체"), strip.Bp,
                                    QStringLiteral("(전체거래처)")));
    }
    return fields;
}

const QStringList& SummaryTypeTexts()
{
    // Built on the first call and then shared by reference. The order matters, since a choice
    // condition holds a position in its list: a text inserted in the middle would shift the
    // meaning of those after it.
    static const QStringList texts = {QStringLiteral("모든 상품을 표시"), QStringLiteral("재고가 없는 상품만 표시"),
                                      QStringLiteral("재고가 있는 상품만 표시"),
                                      QStringLiteral("재고에 변동이 있는 상품만 표시"),
                                      QStringLiteral("적정재고 미만의 상품만 표시")};
    return texts;
}

ConditionField SummaryTypeField(const QString& stripCaption)
{
    ConditionField f = MakeCondition(ConditionKind::Choice, QStringLiteral("SummaryType"), QStringLiteral("상품표시"),
                                     stripCaption);
    f.Choices = SummaryTypeTexts();
    f.WidgetName = QStringLiteral("eSummaryType");
    return f;
}
