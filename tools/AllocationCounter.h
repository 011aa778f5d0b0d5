#pragma once

// Counts heap allocations and frees made on one thread while a Scope is open there: the check
// host's way of seeing whether a plug-in allocates on the audio thread.
//
// On Linux the check host exports operator new and delete and malloc, calloc, realloc and free
// from its executable, so a loaded plug-in's calls resolve to these counting versions (under
// AddressSanitizer the sanitizer's own allocation hooks count instead). On Windows a plug-in
// DLL carries its own C and C++ runtimes: the counting versions there are the DLL's imports of
// the C runtime's heap functions, redirected to counting ones (see AllocationCounter.cpp).

#include <cstddef>
#include <cstdint>

namespace AllocationCounter
{
struct Counts
{
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
    std::int64_t bytes = 0; // allocated, not net
};

/** Counting is on for the calling thread from construction to destruction. Scopes nest. */
class Scope
{
public:
    Scope();
    ~Scope();

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

/** Everything counted so far, on all threads' scopes. */
Counts get();

/** How this build counts: a line for the check host's report. */
const char* describeMechanism();

/** Starts counting inside a loaded module where the platform needs it (Windows: redirects the
    DLL's imports of the C runtime's heap functions). Returns false when nothing could be
    redirected; a no-op returning true elsewhere. */
bool watchModule (void* nativeModuleHandle);
} // namespace AllocationCounter
