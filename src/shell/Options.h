#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// The options dialog "환경설정" and the rules it saves through: the business place's [option]
// rows, the built-in administrator's login and the user's settings store.

// One [option] row to write.
struct TOptionValue
{
    QString name;
    bool text = false;
    int integer = 0;
    QString string;
    bool onlyWhenPresent = false; // written only when the row exists
};

// The built-in administrator (chmod row with EmpId 0) as the security page holds it. An empty
// new password keeps the stored one.
struct TAdminLogin
{
    QString userId;
    QString newPassword;
    bool secureMode = false;
};

// What the security page hands the save: the login as edited and as the page showed it when it
// opened (or last saved). Each of the user ID, the secure mode and the password is written only
// when this page changed it (the password: when one was typed), over the row as stored, so
// another workstation's change of another of them stays.
struct TAdminLoginEdit
{
    TAdminLogin login;
    TAdminLogin shown;
};

// Writes the rows (each located by its name without regard to case, appended when missing)
// and, when given, what the security page changed, in one transaction. Nothing is written when
// any statement fails, or when the stored login would be left in secure mode without a user ID
// or a password (another workstation changed what this page did not); the failure raises.
void SaveOptionRows(const std::vector<TOptionValue>& rows, const TAdminLoginEdit* admin);
// The administrator's user ID and whether a password is stored; false when the row is missing.
bool ReadBuiltInAdmin(QString& userId, bool& hasPassword);
// The security page may be changed by an administrator, or by anyone while secure mode is off.
bool CanEditSecurity();
// Turning secure mode on needs a user ID and a password (typed, or already stored): the
// refusal text, or "" when the login may be saved.
QString CheckAdminLogin(const TAdminLogin& login, bool hasStoredPassword);

class TfrmOption : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOption(QWidget* parent = nullptr);

    void LoadControls();
    // Writes the [option] rows and the security fields this dialog changed, over what is stored,
    // and this computer's own settings as shown; raises when the database refuses (nothing is
    // then changed). The running program then takes the rows changed here and, for the others,
    // what is stored, another workstation's change since the dialog opened included.
    void SaveOptions();
    // The close check of OK: false (with its message) when the dialog must stay open.
    bool FormCloseQuery();
    // Only the mail page, as the main window's mail menu opens it.
    void ShowMailPageOnly();

    void CheckBox8Click();
    void btnFindBpSaleClick();
    void btnFindBpPurchaseClick();
    void ListBox1Click();
    void Button1Click();
    void Button2Click();

    QTabWidget* PageControl1;
    QWidget* tabWork;
    QWidget* tabInvoice;
    QWidget* tabBarcode;
    QWidget* tabSecurity;
    QWidget* tabMail;
    QWidget* tabEtc;

    // 업무환경
    QComboBox* ComboBox3;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QComboBox* eTaxType;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* eConfirmToQuit;
    QCheckBox* eBackupOnExit;
    QCheckBox* eStockValueIncludeTax;
    QCheckBox* eStockValueAutoCalc;
    // 거래명세표/세금계산서
    QComboBox* eSummaryType;
    QListWidget* eInvoiceOptionList;
    QCheckBox* eInvoiceAutoMemo;
    QLineEdit* eInvoiceAutoMemoText;
    QComboBox* eInvoiceFont;
    QLabel* lblInvoiceFont;
    QComboBox* eTaxBillItemType;
    QListWidget* eTaxbillOptionList;
    // 바코드
    QComboBox* eBarcodeSalePriceTypeNoCustomer;
    QComboBox* eBarcodeSalePriceType;
    QLineEdit* eBarcodeSaleDefaultBp;
    QPushButton* btnFindBpSale;
    QComboBox* eBarcodeSaleAutoFocus;
    QCheckBox* eBarcodeSaleShowItemEditor;
    QComboBox* eBarcodePurchasePriceTypeNoCustomer;
    QComboBox* eBarcodePurchasePriceType;
    QLineEdit* eBarcodePurchaseDefaultBp;
    QPushButton* btnFindBpPurchase;
    QComboBox* eBarcodePurchaseAutoFocus;
    QCheckBox* eBarcodePurchaseShowItemEditor;
    // 보안
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QCheckBox* CheckBox8;
    // 메일
    QListWidget* ListBox1;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QPushButton* Button1;
    QPushButton* Button2;
    // 기타
    QLineEdit* eApproval1;
    QLineEdit* eApproval2;
    QLineEdit* eApproval3;
    QLineEdit* eApproval4;
    QLineEdit* eApproval5;
    QLineEdit* eSealImage;
    QPushButton* btnSealImage;
    QCheckBox* eConfirmPaymentCashOnSaving;
    QCheckBox* ePrinterUseColor;
    QCheckBox* eHideSaleEditorCost;

    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One builder per page of the dialog, then the row of buttons under the pages.
    void buildPages();
    void buildWorkPage();
    void buildInvoicePage();
    void buildBarcodePage();
    void buildSecurityPage();
    void buildMailPage();
    void buildEtcPage();
    void buildButtons();
    void btnOkClick();
    void editMailLine();
    void showMailLine(int row);
    void findPartner(QLineEdit* field, const QString& filter);

    std::vector<TOptionValue> optionRows() const;
    // The [option] rows and the administrator's login as the dialog showed them when it opened.
    std::vector<TOptionValue> m_shownRows;
    TAdminLogin m_shownAdmin;
    bool m_securityEditable = true;
    bool m_hasStoredPassword = false;
    bool m_fillingMail = false;
};

// Target 2010.
void ShowOptionDialog();
// The main window's "메일계정설정".
void ShowMailAccountOptions();

inline const QString kOptionCaption = QStringLiteral("환경설정");
inline const QString kEnterAdminId = QStringLiteral("관리자ID를 입력하세요.");
inline const QString kEnterAdminPassword = QStringLiteral("관리자암호를 입력하세요.");
inline const QString kAdminLoginChangedElsewhere =
    QStringLiteral("다른 컴퓨터에서 관리자 로그인이 변경되었습니다. 저장하지 않았습니다.\n환경설정을 닫고 다시 열어 주십시오.");
