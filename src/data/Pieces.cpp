#include "data/Pieces.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <thread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

void Pieces::KeepFreedMemoryInHeap()
{
    // Every block up to 32 MB (the most the heap takes) comes from the heap; up to 128 MB of
    // free room at its top stays, and it grows by 16 MB at a time, so a list opened again finds
    // the pages the last one wrote.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}

namespace {

// The pieces of kBytes: taken from areas mapped a few megabytes at a time, and kept when freed,
// the last freed on top. Giving back takes the ones below the kept bound out of the list, hands
// their pages back on a thread of its own, and puts them back under the others (their pages
// empty, to be faulted in again only if a store needs that many).
class PiecePool final : public std::pmr::memory_resource
{
public:
    void GiveBack(size_t keptBytes)
    {
        WaitUntilDone();
        std::vector<void*> batch;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const size_t keep = keptBytes / Pieces::kBytes;
            if (m_free.size() <= keep)
                return;
            const auto end = m_free.end() - ptrdiff_t(keep);
            batch.assign(m_free.begin(), end);
            m_free.erase(m_free.begin(), end);
        }
        m_worker = std::thread([this, batch = std::move(batch)]() mutable { handBack(std::move(batch)); });
    }

    void WaitUntilDone()
    {
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    static constexpr size_t kAreaBytes = size_t(4) << 20;

    static bool aPiece(size_t bytes, size_t alignment) { return bytes == Pieces::kBytes && alignment <= Pieces::kBytes; }

    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (!aPiece(bytes, alignment))
            return ::operator new(bytes, std::align_val_t(alignment));
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty())
            addArea();
        void* piece = m_free.back();
        m_free.pop_back();
        return piece;
    }

    void do_deallocate(void* at, size_t bytes, size_t alignment) override
    {
        if (!aPiece(bytes, alignment)) {
            ::operator delete(at, bytes, std::align_val_t(alignment));
            return;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(at);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // Called with the mutex held.
    void addArea()
    {
        // Mapped on a huge page's bounds and marked for huge pages: a store of tens of megabytes
        // then faults its memory in a few dozen times instead of thousands of times 4 KB, which
        // in a virtual machine costs more than filling it. A system that gives none keeps them small.
        const size_t slack = Pieces::kHugePage;
        void* mapped = mmap(nullptr, kAreaBytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + Pieces::kHugePage - 1) / Pieces::kHugePage * Pieces::kHugePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (const uintptr_t end = start + kAreaBytes + slack; end > aligned + kAreaBytes)
            munmap(reinterpret_cast<void*>(aligned + kAreaBytes), end - aligned - kAreaBytes);
        void* area = reinterpret_cast<void*>(aligned);
        madvise(area, kAreaBytes, MADV_HUGEPAGE);
        m_free.reserve(m_free.size() + kAreaBytes / Pieces::kBytes);
        // The lowest first, so a store fills an area front to back.
        for (size_t at = kAreaBytes; at > 0; at -= Pieces::kBytes)
            m_free.push_back(static_cast<char*>(area) + at - Pieces::kBytes);
    }

    // Pieces next to each other go back in one range, and many ranges in one call where the
    // system takes them so.
    void handBack(std::vector<void*> batch)
    {
        // Work nobody waits for: the window that goes on comes first.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
        std::sort(batch.begin(), batch.end());
        std::vector<iovec> ranges;
        for (void* piece : batch) {
            if (!ranges.empty() && static_cast<char*>(ranges.back().iov_base) + ranges.back().iov_len == piece)
                ranges.back().iov_len += Pieces::kBytes;
            else
                ranges.push_back({piece, Pieces::kBytes});
        }
        size_t done = 0;
        // Through syscall: the C library's own declaration is not C++-ready on every system.
        const int self = int(syscall(SYS_pidfd_open, getpid(), 0));
        if (self >= 0) {
            while (done < ranges.size()) {
                // A few dozen ranges a call: the call holds the process's memory map, and the
                // window that goes on meanwhile must be able to map more.
                const size_t count = std::min<size_t>(ranges.size() - done, 64);
                if (process_madvise(self, &ranges[done], count, MADV_DONTNEED, 0) < 0)
                    break; // an older system: the rest one range at a time
                done += count;
            }
            close(self);
        }
        for (; done < ranges.size(); ++done)
            madvise(ranges[done].iov_base, ranges[done].iov_len, MADV_DONTNEED);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.insert(m_free.begin(), batch.rbegin(), batch.rend());
    }

    std::mutex m_mutex;
    std::vector<void*> m_free; // the last freed at the back
    std::thread m_worker;
};

// Never destroyed: stores let go while the program ends still give their pieces back to it.
PiecePool& pool()
{
    static PiecePool* const instance = new PiecePool;
    return *instance;
}

} // namespace

std::pmr::memory_resource* Pieces::Memory()
{
    // A default resource set in place of the heap's (a test's failing memory) is used as it stands.
    std::pmr::memory_resource* set = std::pmr::get_default_resource();
    return set == std::pmr::new_delete_resource() ? &pool() : set;
}

void Pieces::GiveBackFreedMemory(size_t kept)
{
    // The heap hands back every free page it trims, wherever it lies; the stores' pieces are not
    // in it, so what it holds free is little. Trimmed first: shrinking the heap waits for any
    // range the pieces' thread is handing back.
    malloc_trim(0);
    pool().GiveBack(kept);
}

void Pieces::WaitUntilGivenBack()
{
    pool().WaitUntilDone();
}

size_t Pieces::OwnResidentBytes()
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

TPieceList& TPieceList::operator=(TPieceList&& other) noexcept
{
    if (this != &other) {
        Keep(0);
        m_memory = other.m_memory;
        m_pieces = std::exchange(other.m_pieces, {});
    }
    return *this;
}

void* TPieceList::Add(size_t bytes)
{
    void* at = m_memory->allocate(bytes, alignof(std::max_align_t));
    try {
        m_pieces.push_back({at, bytes});
    } catch (...) {
        m_memory->deallocate(at, bytes, alignof(std::max_align_t));
        throw;
    }
    return at;
}

void TPieceList::Keep(size_t count)
{
    while (m_pieces.size() > count) {
        m_memory->deallocate(m_pieces.back().at, m_pieces.back().bytes, alignof(std::max_align_t));
        m_pieces.pop_back();
    }
}

size_t TPieceList::Bytes() const
{
    size_t bytes = m_pieces.capacity() * sizeof(Piece);
    for (const Piece& p : m_pieces)
        bytes += p.bytes;
    return bytes;
}

char16_t* TPieceTexts::Add(size_t length, uint64_t& place)
{
    const uint64_t mask = (uint64_t(1) << kPlaceBits) - 1;
    if (length > kPieceChars) {
        auto* at = static_cast<char16_t*>(m_pieces.Add(length * sizeof(char16_t)));
        place = uint64_t(m_pieces.Count() - 1) << kPlaceBits;
        // Nothing else goes into that piece.
        m_end = place | kPieceChars;
        return at;
    }
    size_t index = size_t(m_end >> kPlaceBits);
    if (index >= m_pieces.Count() || (m_end & mask) + length > kPieceChars) {
        if (index < m_pieces.Count())
            ++index;
        if (index >= m_pieces.Count())
            m_pieces.Add(Pieces::kBytes);
        m_end = uint64_t(index) << kPlaceBits;
    }
    place = m_end;
    m_end += length;
    return const_cast<char16_t*>(At(place));
}

void TPieceTexts::ShortenLast(uint64_t place, size_t length)
{
    // A text of a piece of its own keeps that piece; the room it leaves is never used.
    if (m_pieces.BytesOf(size_t(place >> kPlaceBits)) == Pieces::kBytes)
        m_end = place + length;
}

void TPieceTexts::Cut(uint64_t end)
{
    if (end >= m_end)
        return;
    m_end = end;
    // The piece the end lies in stays (empty when the end is its start).
    m_pieces.Keep(std::min(m_pieces.Count(), size_t(end >> kPlaceBits) + 1));
}
