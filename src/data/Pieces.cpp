#include "data/Pieces.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>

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
        void* slab = mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                          -1, 0);
        if (slab == MAP_FAILED)
            throw std::bad_alloc();
        char* at = static_cast<char*>(slab);
        slabs.emplace(at, kPiecesPerSlab - 1);
        // Handed out from the start of the slab on.
        for (size_t i = kPiecesPerSlab; i-- > 1;)
            spare.push_back(at + i * Pieces::kBytes);
        return at;
    }

    // Gives back a slab none of whose pieces is in use, while more than enough wait.
    void trim(std::map<const char*, size_t>::iterator slab)
    {
        if (spare.size() <= kSparePieces || slab->second != kPiecesPerSlab)
            return;
        const char* start = slab->first;
        std::erase_if(spare, [start](void* p) {
            return static_cast<const char*>(p) >= start && static_cast<const char*>(p) < start + kSlabBytes;
        });
        munmap(const_cast<char*>(start), kSlabBytes);
        slabs.erase(slab);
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
    if (p.spare.empty())
        return p.newSlab();
    void* piece = p.spare.back();
    p.spare.pop_back();
    --p.slabOf(piece)->second;
    return piece;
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

namespace {

constexpr size_t kRunMapped = size_t(256) << 10;

std::atomic<size_t> g_runBytes{0};

size_t mappedBytes(size_t bytes)
{
    const size_t page = 4096;
    return (bytes + page - 1) / page * page;
}

} // namespace

void* Pieces::TakeRun(size_t bytes)
{
    if (bytes < kRunMapped)
        return ::operator new(bytes);
    void* run = mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                     -1, 0);
    if (run == MAP_FAILED)
        throw std::bad_alloc();
    g_runBytes += mappedBytes(bytes);
    return run;
}

void Pieces::GiveRun(void* run, size_t bytes)
{
    if (bytes < kRunMapped)
        ::operator delete(run);
    else {
        munmap(run, mappedBytes(bytes));
        g_runBytes -= mappedBytes(bytes);
    }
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
