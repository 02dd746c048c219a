#include "FakeWaitClock.h"
#include "data/PostingFixture.h"

#include "data/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <memory>

// Several workstations saving at once on one business place, each a process of its own as on a
// shared folder: no save (nor the costing write after a sale) is refused for a busy database
// while the others save steadily, and nothing taken inside a save (keys, tax-bill, quotation and
// statement numbers) is duplicated or skipped.

namespace {

QString workstationProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro-test-workstation");
}

// How many saves each workstation makes; TESSARO_WORKSTATION_SAVES asks for more by hand.
int savesPerWorkstation(int usual)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TESSARO_WORKSTATION_SAVES", &ok);
    return ok && asked > 0 ? asked : usual;
}

std::unique_ptr<QProcess> startWorkstation(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(workstationProgram(), arguments);
    EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
    return process;
}

// Waits for every workstation and returns what they printed; each must have ended its run.
QStringList finish(std::vector<std::unique_ptr<QProcess>>& stations)
{
    QStringList lines;
    for (auto& p : stations) {
        EXPECT_TRUE(p->waitForFinished(600000)) << "a workstation did not finish";
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
        lines += out.split(u'\n', Qt::SkipEmptyParts);
    }
    return lines.filter(QStringLiteral("FAIL"));
}

} // namespace

class SeveralWorkstationsTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        if (!QFileInfo::exists(workstationProgram()))
            GTEST_SKIP() << "the workstation program is not built";
    }
};

TEST_F(SeveralWorkstationsTest, TwoSavingSteadilyAreNeverRefused)
{
    const int n = savesPerWorkstation(300);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const char* tag : {"A", "B"})
        stations.push_back(startWorkstation({place.file(), QStringLiteral("vouchers"), QString::number(n),
                                             QString::number(customer), QString::number(itemA),
                                             QString::fromLatin1(tag)}));
    const QStringList failures = finish(stations);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failed, first: " << failures.value(0).toStdString();
    std::printf("%d saves on each of two workstations in %lld ms\n", n, static_cast<long long>(timer.elapsed()));

    // Every voucher once, under keys without a gap, each with its rows.
    EXPECT_EQ(count("select count(distinct remark) from transactlog where transacttype=10"), 2 * n);
    EXPECT_EQ(count("select count(*) from transactlog"), 2 * n);
    EXPECT_EQ(count("select max(pkid) - min(pkid) + 1 from transactlog"), 2 * n);
    EXPECT_EQ(count("select count(distinct transactid) from sale"), 2 * n);
    EXPECT_EQ(count("select count(distinct transactid) from receivepay"), 2 * n);
    EXPECT_EQ(count("select count(distinct transactid) from payment"), 2 * n);
    EXPECT_EQ(count("select count(*) from sale where remark like '% 다시 저장'"), 2 * (n / 10));
    // The cost of every line was written after its save.
    EXPECT_EQ(count("select count(*) from inventorytrack where transactid in (select pkid from transactlog)"), 2 * n);
    EXPECT_EQ(count("select count(*) from inventorytrack where stockvaluestate<>0"), 0);
}

TEST_F(SeveralWorkstationsTest, NumbersTakenInsideSavesNeitherRepeatNorSkip)
{
    const int rounds = savesPerWorkstation(150);
    {
        Transaction tx(place.db());
        for (int i = 0; i < 2 * rounds; ++i) {
            const int64_t id = ExecInsert(TSQLStatement("insert into transactlog (entered, transacttype, busipartid) "
                                                        "values ('2024-05-10', 10, :p:)")
                                              .SetInt64("p", customer));
            ExecSQL(TSQLStatement("insert into sale (transactid, invoiceno) values (:t:, 0)").SetInt64("t", id));
        }
        tx.Commit();
    }
    const int64_t first = count("select min(pkid) from transactlog");
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int station = 0; station < 2; ++station)
        stations.push_back(startWorkstation({place.file(), QStringLiteral("numbers"), QString::number(rounds),
                                             QString::number(first + station), QStringLiteral("2")}));
    const QStringList failures = finish(stations);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failed, first: " << failures.value(0).toStdString();

    const int64_t all = 2 * rounds;
    EXPECT_EQ(count("select count(distinct taxbillno) from taxbill"), all);
    EXPECT_EQ(count("select count(*) from taxbill"), all);
    EXPECT_EQ(QueryString(TSQLStatement("select max(taxbillno) from taxbill")),
              QStringLiteral("2024-05-%1").arg(all, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(count("select count(distinct quoteno) from quote"), all);
    EXPECT_EQ(count("select count(*) from quote"), all);
    EXPECT_EQ(QueryString(TSQLStatement("select max(quoteno) from quote")),
              QStringLiteral("202405%1").arg(all, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(count("select count(distinct invoiceno) from sale where invoiceno > 0"), all);
    EXPECT_EQ(count("select max(invoiceno) from sale"), all);
}

// A writer that really holds the lock for the whole wait still makes the other one fail with
// the busy message; one that dies holding it leaves nothing behind.
TEST_F(SeveralWorkstationsTest, AHeldLockIsToldAndADeadHolderLeavesNone)
{
    auto holder = startWorkstation({place.file(), QStringLiteral("hold")});
    ASSERT_TRUE(holder->waitForReadyRead(10000));
    ASSERT_TRUE(holder->readAll().contains("HOLDING"));

    const int timeout = 300;
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(timeout);
    {
        FakeWaitClock clock;
        try {
            mine.Begin();
            ADD_FAILURE() << "began while another workstation held the lock";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kDbBusyMessage);
        }
        // It waited its whole timeout for the lock instead of being refused at once, and no longer.
        EXPECT_EQ(clock.NowMs(), timeout);
    }
    EXPECT_FALSE(mine.InTransaction());
    // Reading does not queue behind the writer.
    EXPECT_EQ(QueryInteger(mine, TSQLStatement("select count(*) from [ver]")), 1);

    // A lock or turn left behind would refuse this save with the busy message once the same
    // timeout ran out: that it goes through is the proof, however long it took.
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    try {
        mine.Begin();
        ExecSQL(mine, TSQLStatement("update [ver] set dbversion=dbversion"));
        mine.Commit();
    } catch (const DbError& e) {
        ADD_FAILURE() << "the dead holder left its lock: " << e.message().toStdString();
    }
}
