#pragma once

#include "data/Database.h"
#include "data/Dbacc.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

// The waits of every connection counted in a time of its own while it lives: a pause moves it on
// by just what was asked, at once, so what a test asserts of a wait does not hang on how busy the
// machine is. What the test lets happen at a moment of that time (a holder letting go) runs in the
// pause that reaches it.
class FakeWaitClock
{
public:
    FakeWaitClock()
    {
        SetWaitClock({[this] { return m_nowUs.load(); },
                      [this](long long us) {
                          m_nowUs += us;
                          std::this_thread::yield(); // a holder in another process or thread may let go
                          if (m_then && m_nowUs >= m_thenUs)
                              std::exchange(m_then, nullptr)();
                      }});
    }
    ~FakeWaitClock() { SetWaitClock({}); }
    FakeWaitClock(const FakeWaitClock&) = delete;
    FakeWaitClock& operator=(const FakeWaitClock&) = delete;

    long long NowMs() const { return m_nowUs / 1000; }
    // Time that passes without a wait: a save's own work.
    void Pass(long long ms) { m_nowUs += ms * 1000; }
    // Runs what once a wait has reached ms from now.
    void After(long long ms, std::function<void()> what)
    {
        m_thenUs = m_nowUs + ms * 1000;
        m_then = std::move(what);
    }

private:
    std::atomic<long long> m_nowUs{0};
    long long m_thenUs = 0;
    std::function<void()> m_then;
};

// Another workstation's save under way on the place in `file`: it holds the turn and the write lock
// until the waits counted on `clock` reach `ms` from now, then commits. Still open at the end of
// the test (nothing waited that long), it is rolled back.
class SaveUnderWayElsewhere
{
public:
    SaveUnderWayElsewhere(const QString& file, FakeWaitClock& clock, long long ms)
    {
        m_db.Open(file);
        m_db.Begin();
        ExecSQL(m_db, TSQLStatement("update [ver] set dbkey='other'"));
        clock.After(ms, [this] { m_db.Commit(); });
    }
    ~SaveUnderWayElsewhere()
    {
        if (m_db.InTransaction())
            m_db.Rollback();
    }
    SaveUnderWayElsewhere(const SaveUnderWayElsewhere&) = delete;
    SaveUnderWayElsewhere& operator=(const SaveUnderWayElsewhere&) = delete;

private:
    Database m_db;
};
