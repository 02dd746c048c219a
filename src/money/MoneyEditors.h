#pragma once

#include "money/MoneyMasters.h"

#include "masters/EditorChrome.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The editors of the three money masters. The openers work on the list's table when given one,
// so the list shows every change at once; without one (a picker) they open a table of their own.
void NewBankbook(TMasterTable* table = nullptr);
void EditBankbook(TMasterTable& table); // the table's current row
bool EditBankbookById(int64_t id);      // an unknown id opens nothing
void DeleteBankbook(TMasterTable& table);
void NewCreditCard(TMasterTable* table = nullptr);
void EditCreditCard(TMasterTable& table);
bool EditCreditCardById(int64_t id);
void DeleteCreditCard(TMasterTable& table);
// A system row is refused with its message, for editing as for deleting.
void NewInOutAccount(TMasterTable* table = nullptr);
void EditInOutAccount(TMasterTable& table);
bool EditInOutAccountById(int64_t id);
void DeleteInOutAccount(TMasterTable& table);

// One box of an editor: a code with its suggestions, a text, a text with a drop-down of the
// column's names, or a fixed list whose item index is stored.
struct TMoneyEditorField
{
    enum Kind { Code, Text, NameList, Choice };
    const char* Name; // object name
    QString Label;
    Kind Type;
    QString Column;
    int MaxLength = 0;
    QStringList Items; // Choice
    int NewIndex = 0;  // Choice: the item of a new row
    bool NoIme = false;
};

struct TMoneyEditorDescription
{
    MoneyMaster Master;
    QString Title;       // "은행계좌 등록정보"
    int HelpContext = 0;
    QString SaveCaption; // of the save question ("계좌정보")
    QString NewHeader;   // "새 은행계좌"
    QStringList HeaderColumns; // shown in the header, joined by a blank
    int HeaderWidth = 90;
    std::vector<TMoneyEditorField> Fields;
};
TMoneyEditorDescription MoneyEditorDescription(MoneyMaster master);

// The editor of the family: code suggestions, navigation with the save question, "저장후 추가",
// "저장후 닫기" and "취소".
class TfrmMoneyMasterEditor : public QDialog, public TEditorChrome
{
    Q_OBJECT
public:
    TfrmMoneyMasterEditor(TMoneyEditorDescription description, TMasterTable& table, QWidget* parent = nullptr);

    void PrepareNew();
    void PrepareEdit();
    // Writes the boxes when something changed; false (with the refusal shown) when it failed.
    bool SaveRecord();
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    bool IsNew() const { return m_new; }
    void btnSaveAndNewClick();
    void btnSaveAndCloseClick();
    void btnCancelClick();
    void MoveTo(int where); // 0..3: first, prior, next, last

    // The box of a column (nullptr when the editor has none).
    QWidget* Field(const QString& column) const;

    QListWidget* ListBox1 = nullptr; // code suggestions
    QListWidget* ListBox2 = nullptr; // names of a drop-down
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    // The keys of every box and list, as one table.
    void buildKeys();
    void refreshSuggestions();
    void showNames(bool shown);
    void takeName();
    void focusNext(QWidget* from);
    void focusSaveButton();
    QString text(const TMoneyEditorField& f) const;
    void setText(const TMoneyEditorField& f, const QString& value);

    TMoneyEditorDescription m_description;
    TMasterTable& m_table;
    std::vector<QWidget*> m_boxes;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_names = nullptr; // the box with the drop-down
    QToolButton* m_namesButton = nullptr;
    QStringList m_codes;
    QStringList m_nameList;
    QString m_codePrefix;
    TFieldValues boxesValues() const;
    // The row as the boxes showed it when loaded or last saved: a save writes only what differs.
    TFieldValues m_shown;
    QString m_loadedCode;
    int64_t m_id = 0;
    bool m_new = false;
    bool m_modified = false;
    bool m_saved = false;
    bool m_loading = false;
};
