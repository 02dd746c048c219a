#pragma once

#include "masters/BusiPartRules.h"
#include "shell/PickerHooks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QTabWidget;
class QToolButton;

// The business-partner editor "거래처 등록정보" (its rules in BusiPartRules.h).
//
// The openers work on the list's table when given one, so the list shows every change at
// once; without one (a picker, the quick search) they open a table of their own positioned on
// the partner. The window is modal.
void EditBusiPart(TMasterTable& table);     // the table's current row
void EditBusiPartById(int64_t id);          // an unknown id shows a message and opens nothing
void NewBusiPart(TMasterTable* table = nullptr);
// As NewBusiPart, with the role box on entry roleIndex of PartnerRoles() (0 to 3).
void NewBusiPartWithRole(TMasterTable* table, int roleIndex);

class TfrmBusinessPartnerEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBusinessPartnerEditor(TMasterTable& table, QWidget* parent = nullptr);
    ~TfrmBusinessPartnerEditor() override;

    void PrepareNew();
    void PrepareEdit();
    // Writes the boxes when something changed; false (the failure shown, the boxes as typed)
    // when the save or the same-name question stopped it.
    bool SaveRecord();
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    bool IsNew() const { return m_new; }
    int64_t PartnerId() const { return m_id; }
    const QString& CodePrefix() const { return m_codePrefix; }
    const QStringList& CodeList() const { return m_codes; }

    void btnSaveAndNewClick();
    void actSaveAndCloseExecute();
    void btnCancelClick();
    void btnFindZipCodeClick();
    void btnFindInchargeClick();
    void btnFindPartnerRollClick();
    // The duplicate test of Enter in the barcode box.
    void CheckBarcode();
    // 처음, 이전, 다음, 마지막: 0..3
    void MoveTo(int where);
    void reject() override;

    QLabel* lblHeader;
    QLabel* lblFirst;
    QLabel* lblPrior;
    QLabel* lblNext;
    QLabel* lblLast;
    QLabel* lblPosition;
    QAction* MoveFirst;
    QAction* MovePrior;
    QAction* MoveNext;
    QAction* MoveLast;
    QTabWidget* PageControl1;
    QLineEdit* eBarcode;
    QLineEdit* eAlias;
    QListWidget* ListBox2;
    QLineEdit* eShortName;
    QLineEdit* ePartnerRoll;
    QToolButton* btnFindPartnerRoll;
    QListWidget* ListBox1;
    QLabel* eZipCode;
    QToolButton* btnFindZipCode;
    QLineEdit* eAddress1;
    QLineEdit* eAddress2;
    QLineEdit* ePhoneNumber;
    QLineEdit* eCellPhone;
    QLineEdit* eFaxNumber;
    QLineEdit* eHomepageAddress;
    QLineEdit* eEMailAddress;
    QLineEdit* eLegalName;
    QLineEdit* eOwnerName;
    QLineEdit* eORN;
    QLineEdit* eBusinessType;
    QLineEdit* eBusinessItem;
    QLineEdit* eCreditLimit;
    QLineEdit* eIncharge;
    QToolButton* btnFindIncharge;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;
    QAction* actSaveAndClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void buildGeneralTab();
    void buildContactTab();
    void buildProofTab();
    void buildOtherTab();
    void buildButtons(QVBoxLayout* layout);
    void wire();
    // The keys of every field, as one table.
    void buildKeys();
    void BuildCodeList();
    void LoadFields();
    void SetNewMode(bool isNew);
    void ShowHeader(const QString& text);
    void ShowPosition();
    bool ConfirmCode();
    bool AskToSave(const QString& caption);
    void runSuggestions();
    TFieldValues FieldValues() const;

    TMasterTable& m_table;
    bool m_new = true;
    bool m_modified = false;
    bool m_saved = false;
    bool m_codeConfirmed = false;
    bool m_suggesting = false;
    bool m_loading = false;
    int64_t m_id = 0;
    int64_t m_inchargeId = 0;
    // The row as the boxes showed it when loaded or last saved: a save writes only what differs.
    TFieldValues m_shown;
    QString m_loadedCode;
    QString m_loadedZip;
    QString m_codePrefix;
    QStringList m_codes;
};

inline const QString kBusiPartEditorTitle = QStringLiteral("거래처 등록정보");
inline const QString kBusiPartNotFound = QStringLiteral("거래처를 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다.");
inline const QString kSameNameBusiPart = QStringLiteral("이미 같은 이름의 거래처가 등록되어 있습니다. 저장하시겠습니까?");
inline const QString kDuplicateBarcode = QStringLiteral("중복된 바코드입니다.");
