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
