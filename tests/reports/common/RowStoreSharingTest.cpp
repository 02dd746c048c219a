#include "reports/common/ReportRowStore.h"

#include <gtest/gtest.h>

// Texts of a repeating column are kept once; the rows after a mark go and come back without
// disturbing the rows before it, and the blocks hold more rows than one block.
TEST(RowStoreSharing, RepeatedTextsSurviveRewindAndManyRows)
{
    ReportColumn name;
    name.Field = QStringLiteral("name");
    name.Repeats = true;
    ReportColumn amount;
    amount.Field = QStringLiteral("amount");
    amount.Type = ColumnType::Money;
    ReportRowStore store({name, amount});
    const QString names[] = {QStringLiteral("볼트 M8 아연도금 육각"), QStringLiteral("너트 M8 아연도금 육각"),
                             QStringLiteral("와셔 M8 아연도금 평형")};
    const int rows = 10000;
    for (int i = 0; i < rows; ++i) {
        const int r = store.AppendRow();
        store.SetText(r, 0, names[i % 3]);
        store.SetMoney(r, 1, Money::fromInt(i));
    }
    // Three distinct texts, not ten thousand.
    EXPECT_LT(store.MemoryBytes(), size_t(rows) * 30);
    const ReportRowStore::Mark mark = store.GetMark();
    for (int pass = 0; pass < 2; ++pass) {
        const int total = store.AppendRow(ReportRowKind::GrandTotal);
        store.SetText(total, 0, pass == 0 ? QStringLiteral("(누계)") : QStringLiteral("(일계: 2026-03-01)"));
        store.SetText(store.AppendRow(), 0, names[1]);
        EXPECT_EQ(store.Text(total, 0), pass == 0 ? QStringLiteral("(누계)") : QStringLiteral("(일계: 2026-03-01)"));
        store.Rewind(mark);
    }
    ASSERT_EQ(store.RowCount(), rows);
    for (int i : {0, 1, 2, 4097, rows - 1}) {
        EXPECT_EQ(store.Text(i, 0), names[i % 3]) << i;
        EXPECT_EQ(store.GetMoney(i, 1).units(), i) << i;
    }
    store.Truncate(5000);
    const int r = store.AppendRow();
    store.SetText(r, 0, QStringLiteral("핀"));
    EXPECT_EQ(store.Text(r, 0), QStringLiteral("핀"));
    EXPECT_EQ(store.Text(4999, 0), names[4999 % 3]);
}

// Texts fill pieces of memory one after the other, one longer than a piece has its own, and a
// store built after another has gone reuses its memory: every text reads back as written, cut
// and rewound rows come back clean, and a new store sees nothing of the old one.
TEST(RowStoreSharing, TextsAcrossPiecesAndStoresAfterOthers)
{
    ReportColumn code;
    code.Field = QStringLiteral("code");
    ReportColumn note;
    note.Field = QStringLiteral("note");
    auto text = [](int i) { return QStringLiteral("거래처 %1 ").arg(i).repeated(1 + i % 5); };
    const QString longText = QStringLiteral("긴 적요 ").repeated(9000); // longer than a piece
    const int rows = 20000;
    for (int round = 0; round < 2; ++round) {
        ReportRowStore store({code, note});
        for (int i = 0; i < rows; ++i) {
            const int r = store.AppendRow();
            if (i % 7 != 3)
                store.SetText(r, 0, text(i));
            if (i == 777)
                store.SetText(r, 1, longText);
            else if (i % 2 == 0)
                store.SetTextParts(r, 1, {u"비고-", QString::number(i)});
        }
        const ReportRowStore::Mark mark = store.GetMark();
        store.SetText(store.AppendRow(ReportRowKind::GrandTotal), 1, longText);
        store.SetText(store.AppendRow(ReportRowKind::GrandTotal), 0, QStringLiteral("(누계)"));
        store.Rewind(mark);
        const int total = store.AppendRow(ReportRowKind::GrandTotal);
        store.SetText(total, 0, QStringLiteral("(누계)"));
        EXPECT_EQ(store.Text(total, 0), QStringLiteral("(누계)"));
        EXPECT_TRUE(store.IsNull(total, 1));
        store.Truncate(15000);
        store.SetText(store.AppendRow(), 0, QStringLiteral("핀"));
        ASSERT_EQ(store.RowCount(), 15001);
        EXPECT_EQ(store.Text(15000, 0), QStringLiteral("핀"));
        EXPECT_TRUE(store.IsNull(15000, 1));
        for (int i = 0; i < 15000; ++i) {
            ASSERT_EQ(store.Text(i, 0), i % 7 == 3 ? QString() : text(i)) << i;
            ASSERT_EQ(store.Text(i, 1), i == 777      ? longText
                                        : i % 2 == 0 ? QStringLiteral("비고-%1").arg(i)
                                                     : QString())
                << i;
        }
    }
}

// Texts given as UTF-8 read back as decoded whether the column finds them again by their bytes or
// not, cut to the column's length; after rows are cut or rewound, bytes seen before never bring
// back a text whose room was given up.
TEST(RowStoreSharing, TextsGivenAsBytesReadBackDecoded)
{
    ReportColumn shared = TextColumn("shared", 6);
    shared.Repeats = true;
    ReportRowStore store({shared, TextColumn("plain", 6)});
    const QByteArray texts[] = {"볼트 M8", "", "너트 M8 아연도금", "너트 M8 흑색", "볼트 M8", "\xff\xfe",
                                "\xfe\xff", "너트 M8 아연도금"};
    const auto decoded = [](const QByteArray& bytes) { return QString::fromUtf8(bytes).left(6); };
    const auto fill = [&](int from) {
        for (const QByteArray& bytes : texts) {
            const int r = store.AppendRow();
            store.SetTextUtf8(r, 0, bytes);
            store.SetTextUtf8(r, 1, bytes);
        }
        for (int r = from; r < store.RowCount(); ++r)
            for (int c : {0, 1})
                ASSERT_EQ(store.Text(r, c), decoded(texts[(r - from) % std::size(texts)])) << r << ' ' << c;
    };
    fill(0);
    // Each distinct cut text is kept once among the repeating column's texts.
    EXPECT_EQ(store.TextView(2, 0).data(), store.TextView(3, 0).data());
    EXPECT_EQ(store.TextView(0, 0).data(), store.TextView(4, 0).data());

    store.Truncate(1);
    const int r = store.AppendRow();
    store.SetText(r, 0, QStringLiteral("핀"));
    fill(2);
    ASSERT_EQ(store.Text(1, 0), QStringLiteral("핀"));
    const ReportRowStore::Mark mark = store.GetMark();
    for (const char* total : {"(누계)", "(일계: 2026-03-01)", "(누계)"}) {
        store.SetTextUtf8(store.AppendRow(ReportRowKind::GrandTotal), 0, total);
        EXPECT_EQ(store.Text(store.RowCount() - 1, 0), QString::fromUtf8(total).left(6));
        store.Rewind(mark);
    }
    fill(mark.rows);
    EXPECT_EQ(store.Text(0, 0), decoded(texts[0]));

    // Enough distinct texts that the table grows several times, each found again after.
    ReportRowStore codes({shared});
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 500; ++i)
            codes.SetTextUtf8(codes.AppendRow(), 0, QByteArray::number(i * 7919));
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(codes.Text(500 + i, 0), QString::number(i * 7919).left(6)) << i;
        ASSERT_EQ(codes.TextView(i, 0).data(), codes.TextView(500 + i, 0).data()) << i;
    }
}
