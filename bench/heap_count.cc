// SPDX-License-Identifier: MIT
// Replaces the C allocator's entry points with counting ones that hand on to
// glibc's own. operator new calls malloc, so C++ allocations are counted too.
// Only an executable can interpose these, which is why this file is compiled
// into the benchmark program itself and never into a library.
#include "heap_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long> allocations{0};

void count_one()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

long heap_allocations()
{
    return allocations.load(std::memory_order_relaxed);
}

void report_heap_allocations(benchmark::State& state, long before)
{
    state.counters["heap_allocs"] = static_cast<double>(heap_allocations() - before);
}

extern "C" {

void* malloc(size_t size)
{
    count_one();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    count_one();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
    count_one();
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    count_one();
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size)
{
    count_one();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size)
{
    count_one();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

void free(void* block)
{
    __libc_free(block);
}

} // extern "C"
