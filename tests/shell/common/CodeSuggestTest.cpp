/*
 * Checks how code suggestions are listed under an edit field, and when that list is filled, hidden
 * or left alone.
 */
#include "shell/common/CodeSuggest.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

TEST(CodeSuggest, FillsTheListUnderTheFieldAndHidesItWhenEmpty)
{
    QWidget form;
    QLineEdit field(&form);
    QListWidget list(&form);
    form.show();
    field.setText(QStringLiteral("A"));
    SuggestCodes(field.text(), {QStringLiteral("A001"), QStringLiteral("A002")}, QString(), &list, &field);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("(사용가능한 코드입니다)"));
    // The next code follows the highest one given: A001 and A002 lead to A003.
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("A003"));
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.height(), 2 * 13 + 7);

    SuggestCodes(QString(), {QStringLiteral("A001")}, QString(), &list, &field);
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.isVisible());

    // A read-only field leaves the list as it is.
    list.addItem(QStringLiteral("x"));
    field.setReadOnly(true);
    SuggestCodes(QStringLiteral("A"), {QStringLiteral("A001")}, QString(), &list, &field);
    EXPECT_EQ(list.count(), 1);
}

TEST(CodeSuggest, ListHeightStopsAtFiveRows)
{
    // Seven rows are cut to five at the given height: 5 * 16 + 7 = 87. Three rows give 3 * 13 + 7
    // = 46, so the 16 has no effect there.
    EXPECT_EQ(SuggestionListHeight(7, 16), 87);
    EXPECT_EQ(SuggestionListHeight(3, 16), 46);
}
