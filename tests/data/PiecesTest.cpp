#include "data/Pieces.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace

// A store of 96 MB let go stays in the heap for the next list; given back, no more than the kept
// bound stays, and the heap still serves a store of that size again.
TEST(Pieces, AClosedWindowsMemoryBeyondTheKeptBoundGoesBack)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer replaces the C library's heap, whose keeping and giving back this measures";
    Pieces::KeepFreedMemoryInHeap();
    constexpr size_t kStore = size_t(96) << 20;
    constexpr size_t kSlack = size_t(8) << 20;
    const size_t before = Pieces::OwnResidentBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    const auto fill = [] {
        TPieceList store;
        for (size_t n = 0; n < kStore; n += Pieces::kBytes)
            std::memset(store.Add(Pieces::kBytes), 1, Pieces::kBytes);
    };
    fill();
    EXPECT_GT(Pieces::OwnResidentBytes(), before + kStore - kSlack) << "the heap kept nothing of the closed store";
    Pieces::GiveBackFreedMemory();
    const size_t kept = Pieces::OwnResidentBytes();
    EXPECT_LT(kept, before + Pieces::kKeptFreeBytes + kSlack);
    EXPECT_GT(kept + kSlack, before + Pieces::kKeptFreeBytes) << "the kept bound went back too";
    fill();
}
