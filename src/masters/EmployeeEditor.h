#pragma once

#include "data/BLL.h"
#include "masters/EditorChrome.h"
#include "masters/EmployeeRules.h"
#include "masters/MasterTable.h"
#include "shell/PickerHooks.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The employee editor "사원 정보": the employee's own data and, for an administrator, the
// login and rights (the chmod row). The openers work on the list's table when given one, so
// the list shows every change at once; without one (a picker) they open a table of their own
// positioned on the employee. The window is modal.
void NewEmployee(TMasterTable* table = nullptr);
void EditEmployee(TMasterTable& table);     // the table's current row
bool EditEmployeeById(int64_t id);          // an unknown id shows a message and opens nothing
// Asks, then deletes the table's current employee with its login.
void DeleteEmployee(TMasterTable& table);
bool DeleteEmployeeById(int64_t id);

class TfrmEmployeeEditor : public QDialog, public TEditorChrome
{
    Q_OBJECT
public:
    TfrmEmployeeEditor(TMasterTable& table, QWidget* parent = nullptr);
    ~TfrmEmployeeEditor() override;

    void PrepareNew();
    void PrepareEdit();
    // Writes the boxes when something changed; false (with the failure shown) when the save
    // failed, the boxes then stay as typed.
    bool SaveRecord();
    void ResetRights();
    void LoadRights();
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    bool IsNew() const { return m_new; }
    bool RightsShown() const { return m_rightsShown; }
    int64_t EmployeeId() const { return m_id; }

    void btnSaveAndNewClick();
    void btnSaveAndCloseClick();
    void btnCancelClick();
    void btnFindDivisionNameClick();
    void btnFindZipCodeClick();
    // 처음, 이전, 다음, 마지막: 0..3
    void MoveTo(int where);

    QLineEdit* eAlias;
    QListWidget* ListBox2;
    QLineEdit* eFullName;
    QLineEdit* eDivisionName;
    QToolButton* btnFindDivisionName;
    QListWidget* ListBox1;
    QLineEdit* eZipCode;
    QToolButton* btnFindZipCode;
    QLineEdit* eAddress1;
    QLineEdit* eAddress2;
    QLineEdit* eHomePhone;
    QLineEdit* eCellPhone;
    QLineEdit* eSSN;
    QDateEdit* eHireDate;
    QWidget* TabRights;
    QListWidget* CheckListBox1;
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    // One builder per page, then the wiring.
    void buildGeneralPage();
    void buildContactPage();
    void buildOtherPage();
    void buildRightsPage();
    void wire();
    void watchChanges();
    // The keys of every field, as one table.
    void buildKeys();
    void buildCodeLists();
    void setNewMode(bool isNew);
    void showHeader(const QString& text);
    void updateNavigation();
    void showDivisionList(bool show);
    void takeDivision();
    void refreshSuggestions();
    void focusSaveButton();
    void confirmCode();

    TMasterTable& m_table;
    bool m_new = false;
    bool m_modified = false;
    bool m_saved = false;
    bool m_codeConfirmed = false;
    bool m_rightsShown = false;
    bool m_loading = false;
    int64_t m_id = 0;
    TEmployee boxesEmployee() const;
    TUserLogin boxesLogin() const;
    // The row and login as the boxes showed them when loaded or last saved: a save writes only
    // what differs.
    TEmployee m_shown;
    TUserLogin m_shownLogin;
    QString m_loadedCode;
    QString m_codePrefix;
    QStringList m_codes;
    QStringList m_divisions;
};

// Cuts text by its last character, adding "...", while it is wider than the pixels given.
QString ShortenToWidth(const QString& text, const QFont& font, int width);

inline const QString kEmployeeEditorTitle = QStringLiteral("사원 정보");
inline const QString kEmployeeSaveCaption = QStringLiteral("부서사원정보");
inline const QString kNewEmployeeHeader = QStringLiteral("새 사원");
inline const QString kEmployeeNotFound = QStringLiteral("사원을 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다.");
inline const QString kPasswordHint = QStringLiteral("바꾸지 않으려면 비워 두세요");
