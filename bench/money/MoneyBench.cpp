// The money masters on the generated business place, each against the bare statement that reads
// the same rows and columns, stepped to its end with every value read (ours ÷ bare, above 1 is
// slower):
// - opening each list's table (bank accounts, credit cards, income/expense accounts), against the
//   read that decodes every value as the list holds it (the read of raw bytes for the record);
// - the note picker over every note on hand, as the endorsement line opens it.

#include "money/MoneyMasters.h"

#include "masters/MasterTable.h"
#include "masters/Pickers.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// One open of a list; the table is let go after the clock stops, as the open list holds it.
double openList(MoneyMaster master, int& rows)
{
    std::unique_ptr<TMasterTable> table;
    const double ms = TimeMs([&] {
        table = std::make_unique<TMasterTable>(MoneyMasterTableSpec(master));
        table->Open();
    });
    rows = table->RowCount();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start: the rows' blocks stay in the heap between opens.
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);

    struct List
    {
        MoneyMaster master;
        const char* name;
        const char* bare;
    };
    const List lists[] = {
        {MoneyMaster::Bankbook, "bankbook_list_open", "select * from bankbook order by pkid"},
        {MoneyMaster::CreditCard, "creditcard_list_open", "select * from creditcard order by pkid"},
        {MoneyMaster::InOutAccount, "inoutaccount_list_open",
         "select a.*, case when ifnull(a.inouttype, 0) = 0 then '입금' else '출금' end, "
         "case ifnull(a.acct, -1) when 1 then '채권증가' when 2 then '채권감소' when 3 then '채무증가' when 4 then "
         "'채무감소' when 5 then '비용발생' when 6 then '수익발생' else '안함' end, case ifnull(a.reftype, -1) when 1 "
         "then '거래처' when 2 then '사원' when 3 then '신용카드' when 4 then '어음' else '없음' end "
         "from inoutaccount a order by a.pkid"},
    };
    const int runs = 50;
    for (const List& l : lists) {
        int rows = 0, bareRows = 0;
        // Figures of a few hundredths of a millisecond: ours and the bare reads take turns. The
        // list holds every value of every row, so the bare read that is its bar decodes each
        // value as the list must; the read of raw bytes is kept for the record.
        double ours = 1e300, bare = 1e300, bytes = 1e300;
        for (int i = 0; i < runs; ++i) {
            ours = std::min(ours, openList(l.master, rows));
            bare = std::min(bare, TimeMs([&] { bareRows = ReadRowsAsValues(TSQLStatement(QString::fromUtf8(l.bare))); }));
            bytes = std::min(bytes, TimeMs([&] { ReadRows(TSQLStatement(QString::fromUtf8(l.bare))); }));
        }
        std::printf("%s_rows: %d (bare %d)\n", l.name, rows, bareRows);
        PrintMs(BenchName("%s_bare_reading_values", l.name), bare, 3);
        PrintMs(BenchName("%s_bare_raw_bytes", l.name), bytes, 3);
        PrintMs(l.name, ours, 3);
        PrintRatio(BenchName("%s_vs_bare_reading_values", l.name), ours / bare);
        PrintNotBar(BenchName("%s_vs_bare_raw_bytes", l.name), ours / bytes);
    }

    // The endorsement line's picker: every open note the business holds, in number order.
    int notes = 0, bareNotes = 0;
    const auto [notePicker, noteBare] = BestMsTakingTurns(
        runs,
        [&] {
            PickerQuery q(PickerKind::Note,
                          PickerFilter(
                              QStringLiteral("(owned <> 0) and (cleared = 0) and (dishonored = 0) and (discounted = 0)")),
                          QString());
            q.Open();
            notes = q.RowCount();
        },
        [&] {
            bareNotes = ReadRows(TSQLStatement("select pkid, notenumber, amount, paydate from note where (owned <> 0) and "
                                               "(cleared = 0) and (dishonored = 0) and (discounted = 0) order by notenumber"));
        });
    std::printf("note_picker_rows: %d (bare %d, notes in all %lld)\n", notes, bareNotes,
                static_cast<long long>(QueryInteger(TSQLStatement("select count(*) from note"))));
    PrintMs("note_picker_open_bare", noteBare, 3);
    PrintMs("note_picker_open", notePicker, 3);
    PrintRatio("note_picker_open_vs_bare", notePicker / noteBare);

    SetDBConnection(nullptr);
    return 0;
}
