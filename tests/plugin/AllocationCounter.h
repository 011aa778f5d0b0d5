#pragma once

// Counts the heap allocations made on the calling thread while a counter is alive. The test
// program replaces the global operator new to do so (AllocationCounter.cpp).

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
