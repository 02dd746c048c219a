#pragma once

#include "data/CarryOver.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The opening-balance screens of "초기 이월작업". The grid screens (stock, partners, bank
// accounts) edit existing rows only: the missing rows are added when the screen opens and no
// key appends or removes one.

struct TCarryOverGridConfig
{
    QString ObjectName, Caption, FindPrompt;
    QStringList Headers;
    std::vector<int> Editable; // the cell columns the user edits
    std::vector<int> Numeric;  // of those, the amounts
    std::function<int(const QDate& today)> AddMissing;
    std::function<std::vector<TCarryOverGridRow>()> Rows;
    // Stores one edited row (cells as shown); raises with the user's message.
    std::function<void(int64_t pkid, const QStringList& cells)> Store;
};

class TfrmCarryOverGrid : public QDialog
{
public:
    explicit TfrmCarryOverGrid(TCarryOverGridConfig config, QWidget* parent = nullptr);

    QTableWidget* DataView;
    QLineEdit* eFind;
    QPushButton* btnFindNext;
    QPushButton* btnFindPrior;
    QToolButton* btnRefresh;

    void Reload();
    // True when a row matched; from the row after (before) the current one, then once more from
    // the start (end) when the user agrees.
    bool FindNext();
    bool FindPrior();

private:
    void cellChanged(int row, int column);
    bool matches(int row) const;
    bool find(bool forward);

    TCarryOverGridConfig m_config;
    std::vector<TCarryOverGridRow> m_rows;
    bool m_filling = false;
};

TCarryOverGridConfig StockCarryOverConfig();
TCarryOverGridConfig PartnerCarryOverConfig();
TCarryOverGridConfig BankCarryOverConfig();

class TfrmCashTransfer : public QDialog
{
public:
    explicit TfrmCashTransfer(QWidget* parent = nullptr);
    QDateEdit* eTransferDate;
    QLineEdit* eTransferAmount;
    QPushButton* btnOK;
    void Save();
};

class TfrmNoteTransferEditor : public QDialog
{
public:
    TfrmNoteTransferEditor(const TNoteCarryOver& note, QWidget* parent = nullptr);
    QRadioButton* eNoteType1;
    QRadioButton* eNoteType2;
    QDateEdit* eTransactDate;
    QLineEdit* eNote;
    QLineEdit* eAmount;
    QDateEdit* ePayDate;
    QLineEdit* eBp;
    QToolButton* btnBp;
    QPushButton* btnOK;

    TNoteCarryOver Note;
    void SetPartner(int64_t partnerId);
    void SaveCarryOver();
};

class TfrmNoteTransfer : public QDialog
{
public:
    explicit TfrmNoteTransfer(QWidget* parent = nullptr);
    QTableWidget* DataView;
    void Reload();
    int64_t CurrentPaymentId() const;
    void NewNoteCarryOver();
    void EditNoteCarryOver();
    void DeleteNoteCarryOver();

private:
    std::vector<TNoteCarryOver> m_notes;
};

class TfrmReceivePayEtcTransferEditor : public QDialog
{
public:
    TfrmReceivePayEtcTransferEditor(const TEtcCarryOver& row, QWidget* parent = nullptr);
    QLineEdit* eGroupName;
    QToolButton* btnGroupName;
    QLineEdit* eRefName;
    QToolButton* btnRefName;
    QLineEdit* eAmt;
    QDateEdit* eTrsDate;
    QPushButton* btnOK;

    TEtcCarryOver Row; // the dialog's values once accepted
    void ChooseGroup();
    void ChooseRef();
    void SetGroup(const QString& group, int refType);

private:
    void accept() override;
};

class TfrmReceivePayEtcTransfer : public QDialog
{
public:
    explicit TfrmReceivePayEtcTransfer(QWidget* parent = nullptr);
    QTabWidget* Tabs;
    QTableWidget* grid1;
    QTableWidget* grid2;
    void Reload();
    int AccType() const;
    void New();
    void Edit();
    void Delete();
    // Runs the dialog's result (a new row or the change of row) and stores it.
    void Apply(const TEtcCarryOver* old, const TEtcCarryOver& row);

    // The dialog the actions open; tests replace it.
    std::function<bool(TEtcCarryOver& row)> RunDialog;

private:
    QTableWidget* grid() const;
    std::vector<TEtcCarryOver> m_rows[2];
};

void ShowItemTransfer();
void ShowCreditDebtTransfer();
void ShowBankbookTransfer();
void ShowCashTransfer();
void ShowNoteTransfer();
void ShowReceivePayEtcTransfer();
