#include "shell/common/CodeSuggest.h"

#include "data/BLL.h"

#include <QLineEdit>
#include <QListWidget>

int SuggestionListHeight(int lines, int itemHeight)
{
    return lines > 5 ? 5 * itemHeight + 7 : lines * 13 + 7;
}

void SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored, QListWidget* list,
                  QLineEdit* field)
{
    if (field && field->isReadOnly())
        return;
    list->clear();
    const TCodeSuggestions suggestions = TdmBLL::SuggestCodes(typed, existing, stored);
    list->addItems(suggestions.Lines);
    const int itemHeight = list->count() > 0 ? std::max(1, list->sizeHintForRow(0)) : 13;
    list->setFixedHeight(SuggestionListHeight(int(suggestions.Lines.size()), itemHeight));
    list->setVisible(list->count() > 0);
}
