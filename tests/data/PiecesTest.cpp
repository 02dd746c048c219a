#include "data/LargeArray.h"
#include "data/Pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

// These tests read what the process holds from the system; under AddressSanitizer the heap and
// its memory are the sanitizer's, and the figures mean nothing.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the heap is the sanitizer's"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the heap is the sanitizer's"
#endif
#endif
#ifndef SKIP_UNDER_ASAN
#define SKIP_UNDER_ASAN() (void)0
#endif

namespace {

constexpr size_t kSlack = size_t(8) << 20;

// What stays of the freed memory once it is back with the system keeps the bound: no more, and
// not (much) less, than kKeptFreeBytes beyond `held` bytes still in use.
void expectKeptBound(size_t before, size_t held)
{
    Pieces::WaitUntilGivenBack();
    const size_t kept = Pieces::OwnResidentBytes();
    EXPECT_LT(kept, before + held + Pieces::kKeptFreeBytes + kSlack);
    EXPECT_GT(kept + kSlack, before + held + Pieces::kKeptFreeBytes) << "the kept bound went back too";
}

// What the process holds once nothing an earlier test freed stays in place, with the heap set as
// the program sets it.
size_t settledResidentBytes()
{
    Pieces::KeepFreedMemoryInHeap();
    Pieces::GiveBackFreedMemory(0);
    Pieces::WaitUntilGivenBack();
    return Pieces::OwnResidentBytes();
}

constexpr size_t kStore = size_t(96) << 20;

} // namespace

// A store of 96 MB let go stays in the heap for the next list; given back, no more than the kept
// bound stays, and the heap still serves a store of that size again.
TEST(Pieces, AClosedWindowsMemoryBeyondTheKeptBoundGoesBack)
{
    SKIP_UNDER_ASAN();
    const size_t before = settledResidentBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    const auto fill = [] {
        TPieceList store;
        for (size_t n = 0; n < kStore; n += Pieces::kBytes)
            std::memset(store.Add(Pieces::kBytes), 1, Pieces::kBytes);
    };
    fill();
    EXPECT_GT(Pieces::OwnResidentBytes(), before + kStore - kSlack) << "the heap kept nothing of the closed store";
    Pieces::GiveBackFreedMemory();
    expectKeptBound(before, 0);
    fill();
}

// Freed pieces between pieces still held (every 16th), as when one large window closes while
// other stores stay: the freed memory beyond the bound goes back all the same, and the bound's
// worth stays in place.
TEST(Pieces, ScatteredFreedMemoryGoesBackToTheKeptBound)
{
    SKIP_UNDER_ASAN();
    const size_t before = settledResidentBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    TPieceList alive;
    {
        TPieceList freed;
        for (size_t n = 0, i = 0; n < kStore; n += Pieces::kBytes, ++i)
            std::memset(i % 16 == 0 ? alive.Add(Pieces::kBytes) : freed.Add(Pieces::kBytes), 1, Pieces::kBytes);
    }
    EXPECT_GT(Pieces::OwnResidentBytes(), before + kStore - kSlack) << "the heap kept nothing of the closed store";
    Pieces::GiveBackFreedMemory();
    expectKeptBound(before, alive.Bytes());
}

// A day's use: a report (single pieces) and a list (its values in pieces, its rows, view and sort
// in arrays of a size that changes from round to round) opened and closed by turns, hundreds of
// times, with a store that stays open throughout. What the process holds grows no further than
// what was held at once, and given back comes to the kept bound beyond the store still open.
TEST(Pieces, ADaysReportsAndListsLeaveMemoryFlat)
{
    SKIP_UNDER_ASAN();
    const size_t before = settledResidentBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    const auto filled = [](TPieceList& store, size_t bytes) {
        for (size_t n = 0; n < bytes; n += Pieces::kBytes)
            std::memset(store.Add(Pieces::kBytes), 1, Pieces::kBytes);
    };
    struct Entry
    {
        int64_t id, at;
    };
    struct List
    {
        TPieceList values;
        LargeArray<Entry> byKey, sorted;
        LargeArray<int> view;
    };
    TPieceList open;
    filled(open, size_t(4) << 20);
    size_t mostHeld = 0;
    uint32_t random = 12345;
    for (int round = 0; round < 300; ++round) {
        random = random * 1103515245 + 12345;
        // 10,000 to 240,000 rows: arrays from 40 KB to a few huge pages.
        const size_t rows = 10000 + (random >> 8) % 230000;
        auto list = std::make_unique<List>();
        filled(list->values, rows * 32);
        list->byKey.resize(rows);
        list->sorted.resize(rows);
        list->view.assign(rows, 1);
        auto report = std::make_unique<TPieceList>();
        filled(*report, size_t(6 + round % 5) << 20);
        mostHeld = std::max(mostHeld, open.Bytes() + list->values.Bytes() + report->Bytes() +
                                          rows * (2 * sizeof(Entry) + sizeof(int)));
        // The report closes first, or the list does.
        if (round % 2 == 0)
            report.reset();
        else
            list.reset();
    }
    const size_t held = open.Bytes();
    EXPECT_LT(Pieces::OwnResidentBytes(), before + mostHeld + kSlack) << "memory grew past what was held at once";
    Pieces::GiveBackFreedMemory();
    Pieces::WaitUntilGivenBack();
    EXPECT_LT(Pieces::OwnResidentBytes(), before + held + Pieces::kKeptFreeBytes + kSlack);
}
