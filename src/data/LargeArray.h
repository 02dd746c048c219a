#pragma once

#include "data/Pieces.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

// Arrays that hold a whole run's rows (tens of megabytes, filled once): asked for in huge pages,
// which a system that gives them only on request then uses. Filling such an array otherwise
// faults its memory in 4 KB at a time, and in a virtual machine those faults cost more than the
// work that fills it. An array of a piece up to a huge page is a run of the stores' pieces, whose
// pages are mostly written already (huge too); smaller arrays come from the heap as usual.
template <class T>
struct LargeArrayAllocator
{
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > (std::numeric_limits<size_t>::max() - Pieces::kHugePage) / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < Pieces::kBytes)
            return std::allocator<T>().allocate(n);
        if (n * sizeof(T) < Pieces::kHugePage)
            return static_cast<T*>(Pieces::Pool()->allocate(inPieces(n), alignof(T)));
        const size_t bytes = (n * sizeof(T) + Pieces::kHugePage - 1) / Pieces::kHugePage * Pieces::kHugePage;
        void* memory = std::aligned_alloc(Pieces::kHugePage, bytes);
        if (!memory)
            throw std::bad_alloc();
        madvise(memory, bytes, MADV_HUGEPAGE); // only a hint: refused, the pages stay small
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, size_t n) noexcept
    {
        if (n * sizeof(T) < Pieces::kBytes)
            std::allocator<T>().deallocate(memory, n);
        else if (n * sizeof(T) < Pieces::kHugePage)
            Pieces::Pool()->deallocate(memory, inPieces(n), alignof(T));
        else
            std::free(memory);
    }

    static size_t inPieces(size_t n) { return (n * sizeof(T) + Pieces::kBytes - 1) / Pieces::kBytes * Pieces::kBytes; }

    template <class U>
    bool operator==(const LargeArrayAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using LargeArray = std::vector<T, LargeArrayAllocator<T>>;
