#include "data/Pieces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// The process's own anonymous memory in the system's hands (its heap), from /proc.
size_t residentHeapBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    size_t kiB = 0;
    while (status >> key) {
        if (key == "RssAnon:" && status >> kiB)
            return kiB * 1024;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

} // namespace

// A store of 96 MB let go stays in the heap for the next list; given back, no more than the kept
// bound stays, and the heap still serves a store of that size again.
TEST(Pieces, AClosedWindowsMemoryBeyondTheKeptBoundGoesBack)
{
    Pieces::KeepFreedMemoryInHeap();
    constexpr size_t kStore = size_t(96) << 20;
    constexpr size_t kSlack = size_t(8) << 20;
    const size_t before = residentHeapBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    const auto fill = [] {
        TPieceList store;
        for (size_t n = 0; n < kStore; n += Pieces::kBytes)
            std::memset(store.Add(Pieces::kBytes), 1, Pieces::kBytes);
    };
    fill();
    EXPECT_GT(residentHeapBytes(), before + kStore - kSlack) << "the heap kept nothing of the closed store";
    Pieces::GiveBackFreedMemory();
    const size_t kept = residentHeapBytes();
    EXPECT_LT(kept, before + Pieces::kKeptFreeBytes + kSlack);
    EXPECT_GT(kept + kSlack, before + Pieces::kKeptFreeBytes) << "the kept bound went back too";
    fill();
}
