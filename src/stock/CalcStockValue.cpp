/*
 * Works off a queue of stock value jobs between other events, one job per timer tick. A tick goes
 * through ProcessNextJob to runJob, while Drain runs all that is left behind a progress display
 * before the connection closes or the queue stops. The queue is filled by AddJob and read anew
 * from the pending database lines after an open. m_busy and m_draining keep a tick or a second
 * drain from cutting into work under way.
 */
#include "stock/CalcStockValue.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Costing.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/common/Widgets.h"
#include "stock/StockProgressWindow.h"

// The one queue, null while none runs. It is a QObject driven by a timer, not a thread, so a long
// job holds up the event loop.
TCalcStockValue* StockValueThread = nullptr;

namespace {

int g_afterOpenHook = 0;
int g_beforeCloseHook = 0;

bool connectionReady()
{
    Database* db = DBConnectionOrNull();
    return db && db->IsOpen();
}

// Clears the flag even when an exception leaves the scope. It sets false rather than the former
// value, so scopes on the same flag must not nest.
class BusyScope
{
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

TCalcStockValue::TCalcStockValue(QObject* parent) : QObject(parent)
{
    // At 100 ms a tick, at most about ten jobs run per second; Drain does not wait between jobs.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TCalcStockValue::tick);
}

TCalcStockValue::~TCalcStockValue()
{
    // The pointer is cleared only if it still names this queue, so another one registered since
    // stays.
    if (AppServices().StockValueQueue == this)
        AppServices().StockValueQueue = nullptr;
}

void TCalcStockValue::AddJob(const TCalcStockValueJob& job)
{
    m_jobs.push_back(job);
}

void TCalcStockValue::AddJob(int64_t pkid, int64_t itemId, const QDate& transactDate, int64_t transactId,
                             int64_t itemNo, Money quantityIn, Money quantityOut, const QString& sKey)
{
    AddJob(TCalcStockValueJob{pkid, itemId, transactDate, transactId, itemNo, quantityIn, quantityOut, sKey});
}

// Pauses are counted: two calls need two Resume calls. Only the timer's tick obeys them; Drain
// runs regardless, and jobs can still be added.
void TCalcStockValue::Pause()
{
    ++m_pauseCount;
}

void TCalcStockValue::Resume()
{
    if (m_pauseCount > 0)
        --m_pauseCount;
}

void TCalcStockValue::Start()
{
    m_timer.start();
}

void TCalcStockValue::Stop()
{
    m_timer.stop();
}

void TCalcStockValue::tick()
{
    if (m_pauseCount > 0 || m_draining)
        return;
    ProcessNextJob();
}

// True means that a job was taken, even if it failed, since runJob catches its exceptions.
// connectionReady must be tested before the DBConnection() calls.
bool TCalcStockValue::ProcessNextJob()
{
    // A save in progress holds the connection in a transaction: a job run now would write into
    // it (and be lost with it on a rollback). A read in progress (a list or report in the middle
    // of its rows while the window repaints) is left to end first, rather than read ahead for it.
    if (m_busy || m_jobs.empty() || !connectionReady() || DBConnection().InTransaction() ||
        DBConnection().Reading())
        return false;
    const TCalcStockValueJob job = m_jobs.front();
    m_jobs.pop_front();
    runJob(job);
    showBusyText();
    return true;
}

void TCalcStockValue::runJob(const TCalcStockValueJob& job)
{
    BusyScope busy(m_busy);
    try {
        StockCostingRules::ValueQueuedLine(job);
    } catch (const std::exception& e) {
        // The line keeps state 1 and is queued again at the next open; the rest goes on.
        const QString message = UserMessage(e);
        // Fifty jobs failing with the same text give one message. showBusyText forgets the text
        // once the queue is empty, so a later batch can report it again.
        if (message != m_lastError) {
            m_lastError = message;
            AppNotifier().Show(kProductName, message, Notifier::Icon::Warning);
        }
    }
}

void TCalcStockValue::showBusyText()
{
    if (m_jobs.empty()) {
        m_lastError.clear();
        SetBusyText(QString());
    } else {
        SetBusyText(QStringLiteral("원가계산중입니다. (%1)").arg(m_jobs.size()));
    }
}

void TCalcStockValue::Drain()
{
    if (m_busy || m_draining || m_jobs.empty())
        return;
    if (!connectionReady()) {
        // Without a connection the jobs cannot run; RebuildFromDatabase reads the pending lines
        // again after the next open.
        m_jobs.clear();
        showBusyText();
        return;
    }
    BusyScope draining(m_draining);
    StockProgressWindow own;
    ProgressSink& progress = m_progress ? *m_progress : static_cast<ProgressSink&>(own);
    const int total = int(m_jobs.size());
    progress.Begin(kStockValueDrainCaption, kStockValueDrainMessage, total);
    // Ends the display on exceptions too. Declared after own, it is destroyed first, so End still
    // finds the window alive.
    struct EndScope
    {
        ProgressSink& sink;
        ~EndScope() { sink.End(); }
    } end{progress};
    int done = 0;
    while (!m_jobs.empty()) {
        // With 10 jobs at the start and 3 done, this reads "7/10".
        progress.SetMessage(QStringLiteral("%1/%2 항목 남음").arg(m_jobs.size()).arg(total));
        const TCalcStockValueJob job = m_jobs.front();
        m_jobs.pop_front();
        runJob(job);
        progress.SetPosition(++done);
    }
    showBusyText();
}

// Replaces the queue instead of adding to it, so a line already queued is not listed twice.
void TCalcStockValue::RebuildFromDatabase()
{
    m_jobs.clear();
    if (connectionReady()) {
        // Read through the partial index of the pending lines ("+" keeps the planner off the
        // index of all lines by kind).
        static const QString sql = QStringLiteral(
            "select pkid, itemid, transactdate, transactid, itemno, quantityin, quantityout, skey\n"
            "from inventorytrack\n"
            "where stockvaluestate=1 and +inouttype in (2,3,4)\n"
            "order by skey");
        // Columns are read by position, so the select list and these indexes must change together.
        for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next())
            m_jobs.push_back(TCalcStockValueJob{ds.AsInt64(0), ds.AsInt64(1), YmdStrToDate(ds.AsString(2)),
                                                ds.AsInt64(3), ds.AsInt64(4), ds.AsMoney(5), ds.AsMoney(6),
                                                ds.AsString(7)});
    }
    showBusyText();
}

// Stops a running queue first, so a second call replaces it. With a null drainProgress, Drain
// shows its own window.
TCalcStockValue* StartStockValueQueue(ProgressSink* drainProgress)
{
    StopStockValueQueue();
    StockValueThread = new TCalcStockValue();
    StockValueThread->SetProgress(drainProgress);
    AppServices().StockValueQueue = StockValueThread;
    g_afterOpenHook = AddAfterOpenHook([] {
        if (StockValueThread)
            StockValueThread->RebuildFromDatabase();
    });
    g_beforeCloseHook = AddBeforeCloseHook([] {
        if (StockValueThread)
            StockValueThread->Drain();
    });
    // Covers a connection that is already open, for which the hook has nothing to react to.
    StockValueThread->RebuildFromDatabase();
    StockValueThread->Start();
    return StockValueThread;
}

// The timer stops before the drain, and the hooks go before the object is deleted. Without a queue
// the call does nothing.
void StopStockValueQueue()
{
    if (!StockValueThread)
        return;
    StockValueThread->Stop();
    StockValueThread->Drain();
    RemoveConnectionHook(g_afterOpenHook);
    RemoveConnectionHook(g_beforeCloseHook);
    g_afterOpenHook = g_beforeCloseHook = 0;
    delete StockValueThread;
    StockValueThread = nullptr;
}
