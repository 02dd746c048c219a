#include "data/Pieces.h"

#include <gtest/gtest.h>

#include <cstring>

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

// Arrays take runs of pieces side by side beside single pieces: no two overlap, and a run freed
// is found again where it was, its pages written.
TEST(Pieces, RunsOfPiecesNeverOverlapAndComeBackWhereTheyWere)
{
    std::pmr::memory_resource* memory = Pieces::Memory();
    struct Taken
    {
        char* at;
        size_t bytes;
    };
    std::vector<Taken> taken;
    for (size_t pieces : {1, 3, 1, 64, 2, 1, 64, 64, 5})
        taken.push_back({static_cast<char*>(memory->allocate(pieces * Pieces::kBytes, 16)), pieces * Pieces::kBytes});
    for (size_t i = 0; i < taken.size(); ++i)
        std::memset(taken[i].at, int(i + 1), taken[i].bytes);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].bytes; b += 4096)
            ASSERT_EQ(taken[i].at[b], char(i + 1)) << i << ' ' << b;

    memory->deallocate(taken[1].at, taken[1].bytes, 16);
    EXPECT_EQ(memory->allocate(taken[1].bytes, 16), taken[1].at);
    for (const Taken& t : taken)
        memory->deallocate(t.at, t.bytes, 16);
}
