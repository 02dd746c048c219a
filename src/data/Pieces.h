#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Memory in pieces of one size for the stores that hold thousands of rows (a report's rows, a
// master table). Fresh memory touched page by page costs a fault per page, which on a loaded
// machine costs more than what is written into it: pieces are cut from slabs of 1 MB that come
// with their pages in place, and a store is built again and again (another period, a list opened
// again), so pieces of a store that has gone, up to 32 MB, serve the next one instead.
namespace Pieces {

inline constexpr size_t kBytes = 32768;
void* Take();
void Give(void* piece);

struct Return
{
    void operator()(void* piece) const { Give(piece); }
};

// Room for the few large arrays a store keeps beside its pieces (a list's row index, a sort's
// keys): 256 KB or more is whole spare slabs next to each other, or else mapped with its pages
// in place, as a slab is; less comes from the heap.
void* TakeRun(size_t bytes);
void GiveRun(void* run, size_t bytes);

// Fills the spare pieces up to what the pool keeps, their pages written now. A page this process
// has never written costs far more at its first write than what is written into it (on some
// virtual machines several microseconds each, even when mapped with its pages in place), so the
// program's first list or report would pay for every page it holds; the program reserves once,
// on a thread of its own, at start-up, and what the stores give back keeps the spare filled.
void Reserve();
void ReserveInBackground();

// The memory mapped for slabs and runs now, which the heap's own figures do not count.
size_t MappedBytes();

} // namespace Pieces

// A std::vector of this allocator takes its room through Pieces::TakeRun.
template <class T>
struct TRunAllocator
{
    using value_type = T;
    TRunAllocator() = default;
    template <class U>
    TRunAllocator(const TRunAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(Pieces::TakeRun(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { Pieces::GiveRun(p, n * sizeof(T)); }
    friend bool operator==(const TRunAllocator&, const TRunAllocator&) { return true; }
};

// Values in blocks of a piece each: growing never copies or moves what is stored, so a build of
// a million rows touches its memory once.
template <class T>
class TPieceBlocks
{
public:
    static constexpr size_t kBlock = Pieces::kBytes / sizeof(T);
    void push_back(T value)
    {
        if (m_size == m_blocks.size() * kBlock)
            m_blocks.emplace_back(static_cast<T*>(Pieces::Take()));
        m_blocks[m_size / kBlock].get()[m_size % kBlock] = value;
        ++m_size;
    }
    T& operator[](size_t i) { return m_blocks[i / kBlock].get()[i % kBlock]; }
    const T& operator[](size_t i) const { return m_blocks[i / kBlock].get()[i % kBlock]; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_blocks.size() * kBlock; }
    void resize(size_t n)
    {
        while (m_size < n)
            push_back(T());
        m_size = n;
        m_blocks.resize((n + kBlock - 1) / kBlock);
    }

private:
    std::vector<std::unique_ptr<T, Pieces::Return>> m_blocks;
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

    // Where the next text goes.
    uint64_t End() const { return m_end; }
    // Room for `length` characters; returns the place they start at.
    char16_t* Add(size_t length, uint64_t& place);
    // The text last added takes only `length` of the characters it was given room for (a text
    // decoded into room for its longest form).
    void ShortenLast(uint64_t place, size_t length);
    const char16_t* At(uint64_t place) const
    {
        return pieceData(size_t(place >> kPlaceBits)) + (place & ((uint64_t(1) << kPlaceBits) - 1));
    }
    // Drops every text from `end` on (an End() of before).
    void Cut(uint64_t end);
    size_t Bytes() const;

private:
    struct Piece
    {
        std::unique_ptr<char16_t, Pieces::Return> pooled;
        // A text longer than a piece.
        std::unique_ptr<char16_t[]> own;
        size_t ownLength = 0;
    };
    const char16_t* pieceData(size_t i) const
    {
        return m_pieces[i].pooled ? m_pieces[i].pooled.get() : m_pieces[i].own.get();
    }
    std::vector<Piece> m_pieces;
    uint64_t m_end = 0;
};
