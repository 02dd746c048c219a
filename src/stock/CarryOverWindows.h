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
class QMenu;
class QTableView;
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
    QList<int> Widths;         // default column widths of the layout kept under the caption
    std::function<int(const QDate& today)> AddMissing;
    std::function<void(TCarryOverRows& rows)> Rows;
    // Stores one edited row; raises with the user's message.
    std::function<void(TCarryOverGridRow& row)> Store; // may update the row's revision
};

class TCarryOverModel;

class TfrmCarryOverGrid : public QDialog
{
public:
    explicit TfrmCarryOverGrid(TCarryOverGridConfig config, QWidget* parent = nullptr);

    QTableView* DataView;
    QLineEdit* eFind;
    QPushButton* btnFindNext;
    QPushButton* btnFindPrior;
    QToolButton* btnRefresh;

    // Adds the missing rows, then reads them; the refresh button only reads.
    void Open();
    void Reload();
    int RowCount() const;
    QString Text(int row, int column) const;
    // An edit as the grid's editor hands it over; false when it was refused.
    bool Edit(int row, int column, const QString& text);
    // True when a row matched; from the row after (before) the current one, then once more from
    // the start (end) when the user agrees.
    bool FindNext();
    bool FindPrior();

private:
    void loadLayout();
    bool matches(int row) const;
    bool find(bool forward);

    TCarryOverGridConfig m_config;
    TCarryOverModel* m_model;
    bool m_layoutLoaded = false;
};

TCarryOverGridConfig StockCarryOverConfig();
TCarryOverGridConfig PartnerCarryOverConfig();
TCarryOverGridConfig BankCarryOverConfig();

class TfrmCashTransfer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCashTransfer(QWidget* parent = nullptr);
    QDateEdit* eTransferDate;
    QLineEdit* eTransferAmount;
    QPushButton* btnOK;
    void Save();

private:
    TCashCarryOver m_cash; // as read, then as saved
};

class TfrmNoteTransferEditor : public QDialog
{
    Q_OBJECT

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
    QMenu* mnuRelated;

    TNoteCarryOver Note;
    // The partner box: a partner that exists, else none, but the note's own partner deleted since
    // keeps its stored id and name.
    void SetPartner(int64_t partnerId);
    void EditNoteInfoClick();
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
    Q_OBJECT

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
    void Apply(const TEtcCarryOver* old, TEtcCarryOver row);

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
