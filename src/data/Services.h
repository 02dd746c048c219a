#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the business rules call in the subsystems built on top of the data layer (the stock
// queue and the main window's journal). Each subsystem installs its implementation in
// AppServices() when the program starts; until then a slot is empty and the caller skips the
// call, so nothing is half done. Windows are opened through the target, record and voucher
// openers, never through these slots.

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

struct Services
{
    IStockValueQueue* StockValueQueue = nullptr;
    IJournalView* Journal = nullptr;
};

// The process-wide slots; implementations are not owned.
Services& AppServices();

// Hands the jobs of a committed save to the queue (nothing when no queue runs).
void QueueStockValueJobs(const std::vector<TCalcStockValueJob>& jobs);
// Asks the main window to reload its journal on the voucher (nothing without a main window).
void ReloadJournal(int64_t transactId);
