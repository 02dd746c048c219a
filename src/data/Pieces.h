#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <type_traits>
#include <utility>
#include <vector>

// Memory in pieces of one size for the stores that hold thousands of rows (a report's rows, a
// master table): a store grows piece by piece, never moving what it holds, and costs a few large
// blocks instead of an object per row. Pieces come from a memory resource, Pieces::Memory()
// unless told otherwise.
namespace Pieces {

inline constexpr size_t kBytes = 32768;
// The size of the system's huge pages, on whose bounds the pieces' areas lie; arrays from this
// size on are asked for in huge pages of their own (LargeArray).
inline constexpr size_t kHugePage = size_t(2) << 20;

// The C library's heap keeps the memory a list or report gives back for the next one, instead of
// handing it back to the system and faulting it in again page by page at the next open: large
// arrays come from the heap too, not from mappings of their own, and the free room at its top
// stays up to a bound. Called first thing by the program and by the benchmarks that time lists
// and reports.
void KeepFreedMemoryInHeap();

// What of the freed pieces stays, written and in place, once a window that held more has closed:
// as much as the lists of a usual place take, so that they reopen without the system having to
// hand out and clear their pages again.
inline constexpr size_t kKeptFreeBytes = size_t(32) << 20;

// Called by a report window whose rows held more than kKeptFreeBytes once it has let them go (a
// year's report), and by the two cost wizards whenever they end: the free pieces beyond kKeptFreeBytes (the ones freed longest ago)
// and the heap's free memory go back to the system, so the process does not stay at that window's
// size for the rest of the day. The pieces are handed back on a thread of their own: freed pieces
// lie between the ones other stores still hold, and the system takes a scattered range back
// slowly, which the window's close should not wait for. `kept` bytes of free pieces stay.
void GiveBackFreedMemory(size_t kept = kKeptFreeBytes);
// Returns once the pieces the last GiveBackFreedMemory handed back are with the system.
void WaitUntilGivenBack();

// Where pieces of kBytes come from: areas of their own, outside the heap, with the pieces freed
// kept for the next store (the last freed first, its pages still written) until given back.
// Other sizes come from the heap. Where the default resource was set to another, that one.
std::pmr::memory_resource* Memory();

// The process's own memory the system holds (its heap and other private pages, not the files it
// maps, which the system takes back whenever it needs them), in bytes; 0 where it cannot be read.
size_t OwnResidentBytes();

} // namespace Pieces

// The pieces a store holds, each given back to its resource when the store lets it go. A moved-
// from list holds none.
class TPieceList
{
public:
    explicit TPieceList(std::pmr::memory_resource* memory = Pieces::Memory()) : m_memory(memory) {}
    TPieceList(TPieceList&& other) noexcept
        : m_memory(other.m_memory), m_pieces(std::exchange(other.m_pieces, {}))
    {
    }
    TPieceList& operator=(TPieceList&& other) noexcept;
    TPieceList(const TPieceList&) = delete;
    TPieceList& operator=(const TPieceList&) = delete;
    ~TPieceList() { Keep(0); }

    // A new piece of `bytes` after the others; when no memory is had, the list stays as it was.
    void* Add(size_t bytes);
    // Gives back every piece from the count-th on.
    void Keep(size_t count);
    size_t Count() const { return m_pieces.size(); }
    void* operator[](size_t i) const { return m_pieces[i].at; }
    size_t BytesOf(size_t i) const { return m_pieces[i].bytes; }
    size_t Bytes() const;

private:
    struct Piece
    {
        void* at;
        size_t bytes;
    };
    std::pmr::memory_resource* m_memory;
    std::vector<Piece> m_pieces;
};

// Values in blocks of a piece each: growing never copies or moves what is stored, so a build of
// a million rows touches its memory once.
template <class T>
class TPieceBlocks
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr size_t kBlock = Pieces::kBytes / sizeof(T);

    explicit TPieceBlocks(std::pmr::memory_resource* memory = Pieces::Memory()) : m_blocks(memory) {}
    TPieceBlocks(TPieceBlocks&& other) noexcept
        : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0))
    {
    }
    TPieceBlocks& operator=(TPieceBlocks&& other) noexcept
    {
        m_blocks = std::move(other.m_blocks);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    void push_back(T value)
    {
        if (m_size == capacity())
            m_blocks.Add(Pieces::kBytes);
        (*this)[m_size++] = value;
    }
    T& operator[](size_t i) { return static_cast<T*>(m_blocks[i / kBlock])[i % kBlock]; }
    const T& operator[](size_t i) const { return static_cast<const T*>(m_blocks[i / kBlock])[i % kBlock]; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_blocks.Count() * kBlock; }
    // Room for n values; when no memory is had, what is stored stays as it was.
    void reserve(size_t n)
    {
        while (capacity() < n)
            m_blocks.Add(Pieces::kBytes);
    }
    void resize(size_t n)
    {
        reserve(n);
        for (; m_size < n; ++m_size)
            (*this)[m_size] = T();
        m_size = n;
        m_blocks.Keep((n + kBlock - 1) / kBlock);
    }

private:
    TPieceList m_blocks;
    size_t m_size = 0;
};

// Texts (UTF-16) in pieces filled one after the other; a text never straddles two pieces, and
// one longer than a piece has a piece of its own. A place in them is the piece's number above
// kPlaceBits and the position inside it below, so places grow in the order texts are added and
// a text is never moved once written.
class TPieceTexts
{
public:
    static constexpr int kPlaceBits = 15;
    static constexpr size_t kPieceChars = Pieces::kBytes / sizeof(char16_t);
    static_assert(kPieceChars < (size_t(1) << kPlaceBits));

    explicit TPieceTexts(std::pmr::memory_resource* memory = Pieces::Memory()) : m_pieces(memory) {}
    TPieceTexts(TPieceTexts&& other) noexcept
        : m_pieces(std::move(other.m_pieces)), m_end(std::exchange(other.m_end, 0))
    {
    }
    TPieceTexts& operator=(TPieceTexts&& other) noexcept
    {
        m_pieces = std::move(other.m_pieces);
        m_end = std::exchange(other.m_end, 0);
        return *this;
    }

    // Where the next text goes.
    uint64_t End() const { return m_end; }
    // Room for `length` characters; returns the place they start at. When no memory is had,
    // the texts stay as they were.
    char16_t* Add(size_t length, uint64_t& place);
    // The text last added takes only `length` of the characters it was given room for (a text
    // decoded into room for its longest form).
    void ShortenLast(uint64_t place, size_t length);
    const char16_t* At(uint64_t place) const
    {
        return static_cast<const char16_t*>(m_pieces[size_t(place >> kPlaceBits)]) +
               (place & ((uint64_t(1) << kPlaceBits) - 1));
    }
    // Drops every text from `end` on (an End() of before).
    void Cut(uint64_t end);
    size_t Bytes() const { return m_pieces.Bytes(); }

private:
    TPieceList m_pieces;
    uint64_t m_end = 0;
};
