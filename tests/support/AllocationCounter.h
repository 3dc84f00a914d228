#pragma once

// Counts the allocations made on the calling thread while a piece of work runs. Include this header in
// exactly one source file of a test program: it replaces the program's global operator new (plain and
// nothrow) and delete, which only count and allocate as the default does; the array forms go through
// them.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>

// The replacement pair below is matched; optimised builds inline it into library code and then
// mistake the pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace testsupport::allocations {
inline thread_local bool counting = false;
inline thread_local int64_t count = 0;
} // namespace testsupport::allocations

void* operator new(std::size_t size)
{
    if (testsupport::allocations::counting)
        ++testsupport::allocations::count;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (testsupport::allocations::counting)
        ++testsupport::allocations::count;
    return std::malloc(size ? size : 1);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace testsupport {

inline int64_t AllocationsDuring(const std::function<void()>& work)
{
    allocations::count = 0;
    allocations::counting = true;
    work();
    allocations::counting = false;
    return allocations::count;
}

} // namespace testsupport
