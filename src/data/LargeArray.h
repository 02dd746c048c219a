#pragma once

#include "data/Pieces.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

// Arrays that hold a whole run's rows (tens of megabytes, filled once): asked for in huge pages,
// which a system that gives them only on request then uses. Filling such an array otherwise
// faults its memory in 4 KB at a time, and in a virtual machine those faults cost more than the
// work that fills it. Smaller arrays come from the heap as usual: it finds room for an array of
// any size among the ones freed before, so lists of changing sizes opened all day reuse what
// they gave back instead of taking new memory.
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
        if (n > (std::numeric_limits<size_t>::max() - 3 * Pieces::kHugePage) / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < Pieces::kHugePage)
            return std::allocator<T>().allocate(n);
        // A block of the heap with room to start on a huge page's bound, the block's own address
        // kept just before that start: freed, the block goes back whole, and the heap finds it for
        // the next array of its size or less. (An aligned allocation would leave its padding as
        // free pieces of its own, which small allocations take, and the next array not fit.)
        const size_t bytes = (n * sizeof(T) + Pieces::kHugePage - 1) / Pieces::kHugePage * Pieces::kHugePage;
        void* block = std::malloc(bytes + Pieces::kHugePage + sizeof(void*));
        if (!block)
            throw std::bad_alloc();
        const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + Pieces::kHugePage - 1) /
                             Pieces::kHugePage * Pieces::kHugePage;
        reinterpret_cast<void**>(at)[-1] = block;
        madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE); // only a hint: refused, the pages stay small
        return reinterpret_cast<T*>(at);
    }

    void deallocate(T* memory, size_t n) noexcept
    {
        if (n * sizeof(T) < Pieces::kHugePage)
            std::allocator<T>().deallocate(memory, n);
        else
            std::free(reinterpret_cast<void**>(memory)[-1]);
    }

    template <class U>
    bool operator==(const LargeArrayAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using LargeArray = std::vector<T, LargeArrayAllocator<T>>;
