#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A plain list to choose one master row from, for the masters whose own pickers are not there
// yet (bank accounts, cards, income/expense accounts): a find field and the rows that hold the
// find text.
struct TRowPickerSpec
{
    QString ObjectName; // of the dialog
    QString Title;
    QString Prompt;
    QString ListName;   // of the list
    QStringList Headers;
    // The rows holding the find text, as the list shows them; the caller keeps the records.
    std::function<std::vector<QStringList>(const QString& findText)> Find;
};

// The index of the chosen row in the last Find result, or -1 when cancelled. Without alwaysShow
// a single match is taken at once.
int PickListRow(const TRowPickerSpec& spec, const QString& findText, bool alwaysShow);

struct TConditionValue;
// A card or income/expense account bound of a report condition (the From of the lower bound,
// the To of the upper), chosen from the list.
bool PickCardBound(const QString& findText, TConditionValue& value, bool to);
bool PickInoutAccountBound(const QString& findText, TConditionValue& value, bool to);
