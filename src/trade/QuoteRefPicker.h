#pragma once

#include "trade/rules/Quotes.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// "항목 찾기": the stock phrases of one code, searched by text, with adding, changing and
// deleting through the related menu.
class TfrmSelectQuoteRef : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectQuoteRef(const QString& title, const QString& code, const QString& searchText, QWidget* parent = nullptr);

    // Reads the phrases for eFind's text again; the grid takes the focus when any are listed.
    void Search();
    // OK with a phrase chosen; with an empty list the user is told and the dialog stays.
    void Select();
    // The phrase of the current row ("" when none) and its id (0).
    QString CurrentText() const;
    int64_t CurrentId() const;

    QLabel* lblTitle;
    QLineEdit* eFind;
    QPushButton* btnFind;
    QTableWidget* DataView;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    QLabel* Label35;
    QLabel* lblRelated;
    QMenu* mnuRelated;
    QAction* actFind;
    QAction* actNew;
    QAction* actEdit;
    QAction* actDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void updateButtons();

    QString m_title;
    QString m_code;
    std::vector<TQuoteRef> m_refs;
};

// The one-line phrase editor: caption, "<caption> 편집" as its header, the text.
class TfrmQuoteRefEditor : public QDialog
{
    Q_OBJECT
public:
    // OK stores the text through `store`; when that raises, the user is told and the editor
    // stays open with what was typed.
    TfrmQuoteRefEditor(const QString& caption, const QString& text, std::function<void(const QString&)> store,
                       QWidget* parent = nullptr);

    QLabel* lblHeader;
    QLineEdit* eRefText;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// The phrase picker of a condition text: true with the chosen phrase. Without always-show, a
// single match is taken without the dialog.
bool ChooseQuoteRef(const QString& caption, const QString& code, const QString& searchText, bool alwaysShow,
                    QString& phrase, QWidget* parent = nullptr);
// The editor on an empty text; OK stores the phrase under the code.
bool NewQuoteRef(const QString& caption, const QString& code, QWidget* parent = nullptr);
// The editor on the phrase; OK stores the changed text (refused when the phrase is gone).
bool EditQuoteRef(const QString& caption, const TQuoteRef& phrase, QWidget* parent = nullptr);
// Deletes the phrase after the delete question.
bool DeleteQuoteRef(int64_t refId, QWidget* parent = nullptr);

inline const QString kNoQuoteRefChosenMessage = QStringLiteral(
    "선택된 항목이 없습니다.\n\n찾는 항목이 목록에 없다면, '관련항목'에서 신규 항목을\n등록할 수 있습니다.");
