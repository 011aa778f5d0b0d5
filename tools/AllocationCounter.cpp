// The counting heap functions behind AllocationCounter.h. No JUCE here: this file defines the
// C and C++ allocation entry points of the check host itself, and the Windows part needs
// <windows.h>, whose names clash with JUCE's.

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && ! defined(ORVANTA_COUNT_WITH_SANITIZER_HOOKS)
#define ORVANTA_COUNT_WITH_SANITIZER_HOOKS 1
#endif

#if defined(_WIN32)
#include <windows.h>
#include <cstring>
#elif defined(ORVANTA_COUNT_WITH_SANITIZER_HOOKS)
#include <pthread.h>
// The sanitizer runtime's hook interface (declared here: not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*,
                                                                              std::size_t),
                                                          void (*freeHook) (const volatile void*));
#else
#include <pthread.h>
#endif

namespace
{
// The thread whose calls are counted (0: none) and how many scopes it has open. One thread at a
// time: the check host counts its audio thread only. A thread identity rather than a
// thread_local flag, because some platforms' thread_local storage allocates on first use, which
// the allocation functions below must not do.
std::atomic<std::uintptr_t> countingThread{0};
int scopeDepth = 0;

std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> frees{0};
std::atomic<std::int64_t> bytes{0};

std::uintptr_t currentThread() noexcept
{
#if defined(_WIN32)
    return static_cast<std::uintptr_t> (GetCurrentThreadId());
#else
    return static_cast<std::uintptr_t> (pthread_self());
#endif
}

bool countingHere() noexcept
{
    const auto thread = countingThread.load (std::memory_order_relaxed);
    return thread != 0 && thread == currentThread();
}

void countAllocation (std::size_t size) noexcept
{
    if (countingHere())
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        bytes.fetch_add (static_cast<std::int64_t> (size), std::memory_order_relaxed);
    }
}

void countFree (const volatile void* pointer) noexcept
{
    if (pointer != nullptr && countingHere())
        frees.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace AllocationCounter
{
Scope::Scope()
{
    if (scopeDepth++ == 0)
        countingThread.store (currentThread());
}

Scope::~Scope()
{
    if (--scopeDepth == 0)
        countingThread.store (0);
}

Counts get()
{
    Counts counts;
    counts.allocations = allocations.load();
    counts.frees = frees.load();
    counts.bytes = bytes.load();
    return counts;
}
} // namespace AllocationCounter

//==============================================================================
#if defined(ORVANTA_COUNT_WITH_SANITIZER_HOOKS) && ! defined(_WIN32)
// The sanitizer owns malloc and operator new; it calls these hooks for every allocation and
// free, in the host and in the plug-in alike.
namespace
{
void mallocHook (const volatile void*, std::size_t size)
{
    countAllocation (size);
}

void freeHook (const volatile void* pointer)
{
    countFree (pointer);
}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook) != 0;
} // namespace

namespace AllocationCounter
{
const char* describeMechanism()
{
    return hooksInstalled ? "the sanitizer's allocation hooks, host and plug-in"
                          : "nothing (the sanitizer refused the allocation hooks)";
}

bool watchModule (void*)
{
    return hooksInstalled;
}
} // namespace AllocationCounter

//==============================================================================
#elif ! defined(_WIN32)
// The executable's own heap functions. The executable exports them (tools/CMakeLists.txt), so a
// plug-in loaded later binds its malloc, free and operator new calls to these, as every other
// library in the process does. They forward to the C library's allocator under its other names.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        if (size != 0 || pointer == nullptr)
            countAllocation (size);

        countFree (pointer);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) noexcept
    {
        countFree (pointer);
        __libc_free (pointer);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        countAllocation (size);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }
}

namespace
{
void* allocateOrThrow (std::size_t size)
{
    if (auto* pointer = malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);

    if (auto* pointer =
            memalign (align < sizeof (void*) ? sizeof (void*) : align, size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void operator delete (void* pointer) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}

namespace AllocationCounter
{
const char* describeMechanism()
{
    return "the executable's exported malloc, calloc, realloc, free and operator new and delete";
}

bool watchModule (void*)
{
    return true;
}
} // namespace AllocationCounter

//==============================================================================
#else
// Windows: each DLL (and the executable) calls the C runtime's heap functions through its own
// import table. watchModule points a module's imports of them at counting versions that call
// the runtime's own; the C++ runtime linked into a module allocates through the same imports.
namespace
{
using MallocFunction = void*(__cdecl*)(std::size_t);
using CallocFunction = void*(__cdecl*)(std::size_t, std::size_t);
using ReallocFunction = void*(__cdecl*)(void*, std::size_t);
using FreeFunction = void (__cdecl*) (void*);
using AlignedMallocFunction = void*(__cdecl*)(std::size_t, std::size_t);
using AlignedReallocFunction = void*(__cdecl*)(void*, std::size_t, std::size_t);

std::atomic<MallocFunction> realMalloc{nullptr};
std::atomic<CallocFunction> realCalloc{nullptr};
std::atomic<ReallocFunction> realRealloc{nullptr};
std::atomic<FreeFunction> realFree{nullptr};
std::atomic<AlignedMallocFunction> realAlignedMalloc{nullptr};
std::atomic<AlignedReallocFunction> realAlignedRealloc{nullptr};
std::atomic<FreeFunction> realAlignedFree{nullptr};

void* __cdecl countingMalloc (std::size_t size)
{
    countAllocation (size);
    return realMalloc.load() (size);
}

void* __cdecl countingCalloc (std::size_t count, std::size_t size)
{
    countAllocation (count * size);
    return realCalloc.load() (count, size);
}

void* __cdecl countingRealloc (void* pointer, std::size_t size)
{
    if (size != 0 || pointer == nullptr)
        countAllocation (size);

    countFree (pointer);
    return realRealloc.load() (pointer, size);
}

void __cdecl countingFree (void* pointer)
{
    countFree (pointer);
    realFree.load() (pointer);
}

void* __cdecl countingAlignedMalloc (std::size_t size, std::size_t alignment)
{
    countAllocation (size);
    return realAlignedMalloc.load() (size, alignment);
}

void* __cdecl countingAlignedRealloc (void* pointer, std::size_t size, std::size_t alignment)
{
    if (size != 0 || pointer == nullptr)
        countAllocation (size);

    countFree (pointer);
    return realAlignedRealloc.load() (pointer, size, alignment);
}

void __cdecl countingAlignedFree (void* pointer)
{
    countFree (pointer);
    realAlignedFree.load() (pointer);
}

template <typename Function>
bool redirect (ULONG_PTR* slot, std::atomic<Function>& real, Function counting)
{
    const auto current = reinterpret_cast<Function> (*slot);

    if (current == counting)
        return true;

    Function expected = nullptr;
    real.compare_exchange_strong (expected, current);

    if (real.load() != current)
        return false; // a different runtime's function of the same name: leave it alone

    DWORD oldProtection = 0;

    if (! VirtualProtect (slot, sizeof (*slot), PAGE_READWRITE, &oldProtection))
        return false;

    *slot = reinterpret_cast<ULONG_PTR> (counting);
    VirtualProtect (slot, sizeof (*slot), oldProtection, &oldProtection);
    return true;
}

bool redirectByName (const char* name, ULONG_PTR* slot)
{
    if (std::strcmp (name, "malloc") == 0)
        return redirect (slot, realMalloc, &countingMalloc);
    if (std::strcmp (name, "calloc") == 0)
        return redirect (slot, realCalloc, &countingCalloc);
    if (std::strcmp (name, "realloc") == 0)
        return redirect (slot, realRealloc, &countingRealloc);
    if (std::strcmp (name, "free") == 0)
        return redirect (slot, realFree, &countingFree);
    if (std::strcmp (name, "_aligned_malloc") == 0)
        return redirect (slot, realAlignedMalloc, &countingAlignedMalloc);
    if (std::strcmp (name, "_aligned_realloc") == 0)
        return redirect (slot, realAlignedRealloc, &countingAlignedRealloc);
    if (std::strcmp (name, "_aligned_free") == 0)
        return redirect (slot, realAlignedFree, &countingAlignedFree);

    return false;
}

/** Redirects the module's imports of the heap functions; the number redirected. */
int redirectImports (HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);

    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return 0;

    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    if (directory.VirtualAddress == 0)
        return 0;

    int redirected = 0;

    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + directory.VirtualAddress);
         descriptor->Name != 0;
         ++descriptor)
    {
        if (descriptor->OriginalFirstThunk == 0)
            continue; // no name table: the names cannot be read

        const auto* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*> (base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (base + descriptor->FirstThunk);

        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;

            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);

            if (redirectByName (reinterpret_cast<const char*> (byName->Name),
                                reinterpret_cast<ULONG_PTR*> (&slots->u1.Function)))
                ++redirected;
        }
    }

    return redirected;
}
} // namespace

namespace AllocationCounter
{
const char* describeMechanism()
{
    return "the C runtime heap imports of the executable and of the plug-in's DLL";
}

bool watchModule (void* nativeModuleHandle)
{
    // The executable's own imports as well: the framework's hosting code runs in it.
    redirectImports (GetModuleHandleW (nullptr));
    return nativeModuleHandle != nullptr
           && redirectImports (static_cast<HMODULE> (nativeModuleHandle)) > 0;
}
} // namespace AllocationCounter
#endif
