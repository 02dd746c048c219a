#include "data/Pieces.h"

#include <malloc.h>

#include <algorithm>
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

void Pieces::GiveBackFreedMemory()
{
    // The heap hands back every free page it trims, wherever it lies. What it is to keep is taken
    // meanwhile from its free room (pages the window wrote) and freed again after, in place.
    constexpr size_t kBlock = size_t(1) << 20;
    std::vector<void*> held;
    held.reserve(kKeptFreeBytes / kBlock);
    for (size_t n = 0; n < kKeptFreeBytes; n += kBlock)
        held.push_back(std::malloc(kBlock));
    malloc_trim(0);
    for (void* p : held)
        std::free(p);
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
