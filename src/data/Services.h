#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the business rules and the editors call in the subsystems built on top of the data
// layer (stock and costing, money books, tax documents, reports, the main window, the backup
// program). Each subsystem installs its implementation in AppServices() when the program
// starts; until then a slot is empty and the caller skips the call, so nothing is half done.

// One queued stock-value job: the line to value and the values its costing needs.
struct TCalcStockValueJob
{
    int64_t Pkid = 0; // inventorytrack.pkid
    int64_t ItemId = 0;
    QDate Date;
    int64_t TransactId = 0;
    int64_t ItemNo = 0;
    Money QuantityIn;
    Money QuantityOut;
    QString SKey;
};

// The background stock-value queue. Jobs are added only after the save that wrote their lines
// has committed; the rows stay in stockvaluestate 1 until valued, so a queue that is not
// running (or a crash) loses nothing: every such row is queued again when a database opens.
class IStockValueQueue
{
public:
    virtual ~IStockValueQueue() = default;
    virtual void AddJob(const TCalcStockValueJob& job) = 0;
    // A save or wizard pauses the queue while it writes.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Runs every job left (before the connection closes).
    virtual void Drain() = 0;
};

// The main window's journal: reloads and selects the saved voucher.
class IJournalView
{
public:
    virtual ~IJournalView() = default;
    virtual void LoadJournal(int64_t transactId) = 0;
};

// Inventory windows the main window and the journal open.
class IInventoryServices
{
public:
    virtual ~IInventoryServices() = default;
    virtual void NewAssembly() = 0;
    virtual void EditAssembly(int64_t transactId) = 0;
    virtual void ShowItemTransfer() = 0;
    virtual void ShowCreditDebtTransfer() = 0;
    virtual void ShowBankbookTransfer() = 0;
    virtual void ShowCashTransfer() = 0;
    virtual void ShowNoteTransfer() = 0;
    virtual void ShowReceivePayEtcTransfer() = 0;
    virtual void ShowInvAdjust() = 0;
    virtual void ShowStockValueCalcWizard() = 0;
    // True when the closing wizard finished; the caller then reopens the business place.
    virtual bool ShowCloseWizard() = 0;
};

// Money-book windows: the income/expense editor (the voucher openers reach it through the
// registry of TdmBLL) and the lists the main window opens.
class IMoneyBookServices
{
public:
    virtual ~IMoneyBookServices() = default;
    virtual void ShowBankbookMain() = 0;
    virtual void ShowInOutAccountMain() = 0;
    virtual void ShowCreditCardMain() = 0;
    virtual void ShowReceivePayEtc() = 0;
    virtual void ShowReceivePayEtcSummary() = 0;
};

// The sale voucher's two print commands and the tax-document windows.
class ITaxDocServices
{
public:
    virtual ~ITaxDocServices() = default;
    virtual void PrintSaleInvoice(int64_t transactId) = 0;
    virtual void PrintTaxBillOfSale(int64_t transactId) = 0;
    virtual void ShowTaxBillSummary() = 0;
    virtual void ShowTaxBillDetail() = 0;
    virtual void ShowPublishTaxBill() = 0;
};

// Starts the backup program with "backup" once the connection is closed.
class IBackupProgram
{
public:
    virtual ~IBackupProgram() = default;
    virtual void StartBackup() = 0;
};

struct Services
{
    IStockValueQueue* StockValueQueue = nullptr;
    IJournalView* Journal = nullptr;
    IInventoryServices* Inventory = nullptr;
    IMoneyBookServices* MoneyBooks = nullptr;
    ITaxDocServices* TaxDocs = nullptr;
    IBackupProgram* Backup = nullptr;
};

// The process-wide slots; implementations are not owned.
Services& AppServices();

// Hands the jobs of a committed save to the queue (nothing when no queue runs).
void QueueStockValueJobs(const std::vector<TCalcStockValueJob>& jobs);
// Asks the main window to reload its journal on the voucher (nothing without a main window).
void ReloadJournal(int64_t transactId);
