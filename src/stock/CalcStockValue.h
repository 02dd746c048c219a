#pragma once

#include "data/Services.h"

#include <QObject>
#include <QTimer>

#include <deque>

class ProgressSink;

// The background stock-value queue. Sale and purchase saves hand it the lines that take
// stock out (or bring sold stock back) once their transaction has committed; it costs one
// line every 100 ms on the main thread, so a save never waits for a cost and the window
// stays responsive while a burst is worked off.
//
// The lines themselves stay in stockvaluestate 1 until valued: they are the durable queue.
// After every database open the queue is rebuilt from them in sort-key order, so jobs lost
// by a crash are found again; before the connection closes the queue is drained under the
// progress window.
class TCalcStockValue : public QObject, public IStockValueQueue
{
    Q_OBJECT

public:
    explicit TCalcStockValue(QObject* parent = nullptr);
    ~TCalcStockValue() override;

    void AddJob(const TCalcStockValueJob& job) override;
    void AddJob(int64_t pkid, int64_t itemId, const QDate& transactDate, int64_t transactId, int64_t itemNo,
                Money quantityIn, Money quantityOut, const QString& sKey);
    void Pause() override;
    void Resume() override;
    // Runs every job left under the progress window ("n/m 항목 남음"). Without an open
    // connection the jobs are dropped: their lines are still in state 1 and come back when a
    // database opens.
    void Drain() override;

    // Runs the job at the head; false when none ran (empty, paused by a transaction in
    // progress, or already inside a job).
    bool ProcessNextJob();
    // Replaces the queue by every line still in state 1, in sort-key order.
    void RebuildFromDatabase();

    // The 100 ms ticks.
    void Start();
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    bool IsPaused() const { return m_pauseCount > 0; }
    int JobCount() const { return int(m_jobs.size()); }
    void SetInterval(int milliseconds) { m_timer.setInterval(milliseconds); }

    // The drain's progress window (not owned); none gives the queue's own.
    void SetProgress(ProgressSink* progress) { m_progress = progress; }

private:
    void tick();
    void runJob(const TCalcStockValueJob& job);
    void showBusyText();

    std::deque<TCalcStockValueJob> m_jobs;
    QTimer m_timer;
    int m_pauseCount = 0;
    bool m_busy = false;     // inside a job: a nested event loop must not start another
    bool m_draining = false;
    ProgressSink* m_progress = nullptr;
    QString m_lastError;     // shown once until the queue runs empty
};

// The queue of the process, held by the main window while it is shown.
extern TCalcStockValue* StockValueThread;

// Creates the queue, installs it for the saves, registers the rebuild after every database
// open and the drain before every close, queues the lines still pending in the open
// database and starts the ticks. The progress window, when given, shows the drain.
TCalcStockValue* StartStockValueQueue(ProgressSink* drainProgress = nullptr);
// Drains the queue while the connection is still open, removes it and frees it.
void StopStockValueQueue();

inline const QString kStockValueDrainCaption = QStringLiteral("재고금액계산");
inline const QString kStockValueDrainMessage = QStringLiteral("    입출고된 품목의 재고와 단가를 처리하고 있습니다.    ");
