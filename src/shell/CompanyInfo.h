#pragma once

#include "shell/PickerHooks.h"
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The own business's particulars: the one row of userinfo, printed on statements, tax
// invoices, quotations and report headings.
struct TUserInfo
{
    QString LegalName, OwnerName, ORN, BusinessType, BusinessItem, ZipCode, Address1, Address2, PhoneNumber,
        FaxNumber, HomepageAddress, EMailAddress;
};

// False (and an empty record) when the table has no row.
bool LoadUserInfo(TUserInfo& info);
// Writes the fields that differ from what the window showed over the first row, in one
// transaction (the whole row when there is none); raises on failure.
void SaveUserInfo(const TUserInfo& info, const TUserInfo& shown);
// A legal name that differs from the open place's becomes the place's, and every caption made
// of a title, " - " and the legal name follows. False when it was the same.
bool ApplyLegalName(const QString& legalName);

// "사용자 등록정보": edits the row in a modal dialog.
class TfrmUserInfoEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUserInfoEditor(QWidget* parent = nullptr);

    void LoadRecord();
    void ShowRecord();
    // Writes the row when it is new or was changed; raises on failure.
    void SaveRecord();
    void btnFindZipCodeClick();

    bool IsNew = false;
    bool IsModified = false;

    QLabel* lblHeader;
    QLabel* imgHeader;
    QTabWidget* PageControl1;
    QWidget* tabContact;
    QWidget* tabDocument;
    QLineEdit* ePhoneNumber;
    QLineEdit* eFaxNumber;
    QLineEdit* eHomepageAddress;
    QLineEdit* eEMailAddress;
    QLabel* eZipCode;
    QLineEdit* eAddress1;
    QPushButton* btnFindZipCode;
    QLineEdit* eAddress2;
    QLineEdit* eLegalName;
    QLineEdit* eOwnerName;
    QLineEdit* eORN;
    QLineEdit* eBusinessType;
    QLineEdit* eBusinessItem;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildFields();
    void buildZipCode();
    void buildPages();
    void layOut();
    void btnOkClick();
    QString zipCodeText() const;

    TUserInfo m_loaded;
    bool m_showing = false;
};

// Target 1070, and the first run's own-business editor.
void ShowUserInfoEditor();

inline const QString kUserInfoCaption = QStringLiteral("사용자 등록정보");
inline const QString kSaveFailed = QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.");
