#include "data/Pieces.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Pieces are cut from slabs of this size, each mapped with its pages already in place: touched
// one by one, fresh pages cost a fault each, which on a loaded machine costs more than filling
// the page; mapped whole, a slab costs one call.
constexpr size_t kSlabBytes = size_t(1) << 20;
constexpr size_t kPiecesPerSlab = kSlabBytes / Pieces::kBytes;
static_assert(kSlabBytes % Pieces::kBytes == 0);

// Up to 32 MB of pieces wait for the next store; a slab whose pieces all wait beyond that goes
// back to the system.
constexpr size_t kSparePieces = 1024;

char* mapPopulated(size_t bytes)
{
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return at == MAP_FAILED ? nullptr : static_cast<char*>(at);
}

struct Pool
{
    std::mutex lock;
    std::vector<void*> spare;
    // Slab start -> how many of its pieces are spare.
    std::map<const char*, size_t> slabs;

    std::map<const char*, size_t>::iterator slabOf(const void* piece)
    {
        auto it = slabs.upper_bound(static_cast<const char*>(piece));
        return std::prev(it);
    }

    void* newSlab()
    {
        char* at = mapPopulated(kSlabBytes);
        if (!at)
            throw std::bad_alloc();
        addSlab(at);
        return take();
    }

    // A run of `count` slabs next to each other none of whose pieces is in use, taken whole.
    char* takeSlabs(size_t count)
    {
        for (auto first = slabs.begin(); first != slabs.end(); ++first) {
            auto it = first;
            size_t n = 0;
            while (n < count && it != slabs.end() && it->second == kPiecesPerSlab &&
                   it->first == first->first + n * kSlabBytes) {
                ++it;
                ++n;
            }
            if (n < count)
                continue;
            dropSpare(first->first, count);
            for (it = first; n-- > 0; ++it)
                it->second = 0;
            return const_cast<char*>(first->first);
        }
        return nullptr;
    }

    // Whether `run` is a run of slabs; its slabs' pieces are spare again if so.
    bool giveSlabs(void* run, size_t count)
    {
        const auto first = slabs.find(static_cast<const char*>(run));
        if (first == slabs.end())
            return false;
        auto it = first;
        for (size_t n = 0; n < count; ++n, ++it) {
            for (size_t i = kPiecesPerSlab; i-- > 0;)
                spare.push_back(const_cast<char*>(it->first) + i * Pieces::kBytes);
            it->second = kPiecesPerSlab;
        }
        it = first;
        for (size_t n = 0; n < count; ++n)
            trim(it++);
        return true;
    }

    // A slab whose pieces are all spare, handed out from its start on.
    void addSlab(char* at)
    {
        slabs.emplace(at, kPiecesPerSlab);
        for (size_t i = kPiecesPerSlab; i-- > 0;)
            spare.push_back(at + i * Pieces::kBytes);
    }

    void* take()
    {
        void* piece = spare.back();
        spare.pop_back();
        --slabOf(piece)->second;
        return piece;
    }

    // Gives back a slab none of whose pieces is in use, while more than enough wait.
    void trim(std::map<const char*, size_t>::iterator slab)
    {
        if (spare.size() <= kSparePieces || slab->second != kPiecesPerSlab)
            return;
        dropSpare(slab->first, 1);
        munmap(const_cast<char*>(slab->first), kSlabBytes);
        slabs.erase(slab);
    }

    // The pieces of `count` slabs from `start` on are spare no longer.
    void dropSpare(const char* start, size_t count)
    {
        const char* end = start + count * kSlabBytes;
        std::erase_if(spare, [start, end](void* p) {
            return static_cast<const char*>(p) >= start && static_cast<const char*>(p) < end;
        });
    }
};

// Never destroyed: stores may still give pieces back while the program ends.
Pool& pool()
{
    static auto* p = new Pool();
    return *p;
}

} // namespace

void* Pieces::Take()
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    return p.spare.empty() ? p.newSlab() : p.take();
}

void Pieces::Give(void* piece)
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.spare.push_back(piece);
    const auto slab = p.slabOf(piece);
    ++slab->second;
    p.trim(slab);
}

void Pieces::Reserve()
{
    Pool& p = pool();
    size_t spare = 0;
    {
        const std::lock_guard<std::mutex> hold(p.lock);
        spare = p.spare.size();
    }
    // One mapping, so that runs of slabs next to each other serve a list's large arrays too;
    // mapped and written outside the lock, so a store taking pieces meanwhile does not wait.
    const size_t count = (kSparePieces - std::min(spare, kSparePieces)) / kPiecesPerSlab;
    char* at = count == 0 ? nullptr : mapPopulated(count * kSlabBytes);
    if (!at)
        return;
    for (size_t page = 0; page < count * kSlabBytes; page += 4096)
        static_cast<volatile char*>(at)[page] = 0;
    const std::lock_guard<std::mutex> hold(p.lock);
    for (size_t i = count; i-- > 0;)
        p.addSlab(at + i * kSlabBytes);
}

void Pieces::ReserveInBackground()
{
    std::thread(Reserve).detach();
}

namespace {

constexpr size_t kRunMapped = size_t(256) << 10;

std::atomic<size_t> g_runBytes{0};

size_t mappedBytes(size_t bytes)
{
    const size_t page = 4096;
    return (bytes + page - 1) / page * page;
}

size_t slabCount(size_t bytes)
{
    return (bytes + kSlabBytes - 1) / kSlabBytes;
}

} // namespace

// A run is whole spare slabs next to each other where the pool has them (their pages written
// before), else a mapping of its own.
void* Pieces::TakeRun(size_t bytes)
{
    if (bytes < kRunMapped)
        return ::operator new(bytes);
    {
        Pool& p = pool();
        const std::lock_guard<std::mutex> hold(p.lock);
        if (char* run = p.takeSlabs(slabCount(bytes)))
            return run;
    }
    char* run = mapPopulated(mappedBytes(bytes));
    if (!run)
        throw std::bad_alloc();
    g_runBytes += mappedBytes(bytes);
    return run;
}

void Pieces::GiveRun(void* run, size_t bytes)
{
    if (bytes < kRunMapped) {
        ::operator delete(run);
        return;
    }
    {
        Pool& p = pool();
        const std::lock_guard<std::mutex> hold(p.lock);
        if (p.giveSlabs(run, slabCount(bytes)))
            return;
    }
    munmap(run, mappedBytes(bytes));
    g_runBytes -= mappedBytes(bytes);
}

size_t Pieces::MappedBytes()
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    return p.slabs.size() * kSlabBytes + g_runBytes.load();
}

char16_t* TPieceTexts::Add(size_t length, uint64_t& place)
{
    const uint64_t mask = (uint64_t(1) << kPlaceBits) - 1;
    if (length > kPieceChars) {
        Piece piece;
        piece.own.reset(new char16_t[length]);
        piece.ownLength = length;
        m_pieces.push_back(std::move(piece));
        place = uint64_t(m_pieces.size() - 1) << kPlaceBits;
        // Nothing else goes into that piece.
        m_end = place | kPieceChars;
        return m_pieces.back().own.get();
    }
    size_t index = size_t(m_end >> kPlaceBits);
    if (index >= m_pieces.size() || (m_end & mask) + length > kPieceChars) {
        if (index < m_pieces.size())
            ++index;
        if (index >= m_pieces.size()) {
            m_pieces.emplace_back();
            m_pieces.back().pooled.reset(static_cast<char16_t*>(Pieces::Take()));
        }
        m_end = uint64_t(index) << kPlaceBits;
    }
    place = m_end;
    m_end += length;
    return const_cast<char16_t*>(At(place));
}

void TPieceTexts::ShortenLast(uint64_t place, size_t length)
{
    // A text of a piece of its own keeps that piece; the room it leaves is never used.
    if (m_pieces[size_t(place >> kPlaceBits)].pooled)
        m_end = place + length;
}

void TPieceTexts::Cut(uint64_t end)
{
    if (end >= m_end)
        return;
    m_end = end;
    // The piece the end lies in stays (empty when the end is its start).
    m_pieces.resize(std::min(m_pieces.size(), size_t(end >> kPlaceBits) + 1));
}

size_t TPieceTexts::Bytes() const
{
    size_t bytes = m_pieces.capacity() * sizeof(Piece);
    for (const Piece& p : m_pieces)
        bytes += p.pooled ? Pieces::kBytes : p.ownLength * sizeof(char16_t);
    return bytes;
}
