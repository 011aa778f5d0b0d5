/*
 * Routes the plain and nothrow forms of global new through one function built on malloc, with its
 * state kept per thread. A live counter raises a depth that turns counting on, and its result is
 * the running total minus the total at its start, so nested counters each see their own span. The
 * failure object arms a countdown that the same function takes down.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int countingDepth = 0;
thread_local std::size_t allocations = 0;
thread_local bool failing = false, failed = false;
thread_local std::size_t allocationsBeforeFailure = 0;

void* allocate (std::size_t size)
{
    if (countingDepth > 0)
        ++allocations;

    // With index 2, two allocations take the countdown to 0 and the third throws. The failed flag
    // is set before the throw, so later allocations, also those made during unwinding, go through.
    if (failing && ! failed)
    {
        if (allocationsBeforeFailure == 0)
        {
            failed = true;
            throw std::bad_alloc();
        }

        --allocationsBeforeFailure;
    }

    // malloc may return null for 0 bytes, which would look like exhausted memory, so 1 is asked
    // for.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() : countAtStart (allocations)
{
    ++countingDepth;
}
AllocationCounter::~AllocationCounter()
{
    --countingDepth;
}
std::size_t AllocationCounter::getCount() const
{
    return allocations - countAtStart;
}

AllocationFailure::AllocationFailure (std::size_t index)
{
    failing = true;
    failed = false;
    allocationsBeforeFailure = index;
}
AllocationFailure::~AllocationFailure()
{
    failing = false;
}
bool AllocationFailure::hasFailed() const
{
    return failed;
}

// Replacements of the global allocation functions (the aligned forms keep the library's).
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* memory) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}
