#pragma once

// Counts the heap allocations made on the calling thread while a counter is alive, and makes
// one chosen allocation fail. The test program replaces the global operator new to do so
// (AllocationCounter.cpp); the framework's strings and trees allocate through it.

#include <cstddef>

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t getCount() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t countAtStart;
};

/** While alive, the allocation through operator new with the given index (0 for the next one)
    on the calling thread throws std::bad_alloc, once. */
class AllocationFailure
{
public:
    explicit AllocationFailure (std::size_t index);
    ~AllocationFailure();

    /** True once the chosen allocation has failed. */
    bool hasFailed() const;

    AllocationFailure (const AllocationFailure&) = delete;
    AllocationFailure& operator= (const AllocationFailure&) = delete;
};
