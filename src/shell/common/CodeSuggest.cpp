/*
 * Runs the proposal list beside a code field: AddCodeList creates the list and widens the form's
 * right margin by CodeListRoom, and SuggestCodes then refills it from TdmBLL, sizes it and shows
 * or hides it. Which codes are proposed is decided in TdmBLL; only their display is handled here.
 */
#include "shell/common/CodeSuggest.h"

#include "data/BLL.h"
#include "shell/common/DropList.h"

#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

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
    // The height is set before the list is shown, since TDropList takes its wanted height from the
    // maximum height when it places itself.
    list->setFixedHeight(SuggestionListHeight(int(suggestions.Lines.size()), itemHeight));
    list->setVisible(list->count() > 0);
}

TDropList* AddCodeList(QLineEdit* field, QWidget* window, QLayout* form, const char* name)
{
    auto* list = new TDropList(field, window, name, TDropList::Beside);
    QMargins margins = form->contentsMargins();
    // Added to the margin already there, so a second call for the same form would reserve the room
    // twice.
    margins.setRight(margins.right() + CodeListRoom(list));
    form->setContentsMargins(margins);
    return list;
}

int CodeListRoom(const QListWidget* list)
{
    const QFontMetrics metrics = list->fontMetrics();
    const int widest = std::max(metrics.horizontalAdvance(kCodeAvailable), metrics.horizontalAdvance(kCodeDuplicate));
    // A row's text margins as the view measures them, the frame and a scroll bar.
    const QStyle* style = list->style();
    return TDropList::GapBeside + widest + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
           2 * list->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}
