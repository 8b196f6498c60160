#pragma once
// Counts heap allocations and frees made by one thread, for the tests that prove a
// render path touches no heap. Include this header in exactly ONE source file of a test
// binary: it replaces the global operator new and delete of that binary.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tessivane::testsupport {

struct AllocationCounts {
    long allocations = 0;
    long frees = 0;
    bool operator==(const AllocationCounts&) const = default;
};

namespace detail {
// Per thread, so that a host thread restoring state beside the counted one is not counted.
inline thread_local bool counting = false;
inline thread_local AllocationCounts counts;

inline void* allocate(std::size_t size, std::size_t align = 0) {
    if (counting) ++counts.allocations;
    size = size == 0 ? 1 : size;
    void* p = align == 0 ? std::malloc(size)
                         : std::aligned_alloc(align, (size + align - 1) / align * align);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
inline void release(void* p) noexcept {
    if (p != nullptr && counting) ++counts.frees;
    std::free(p);
}
} // namespace detail

// What the calling thread allocates and frees while `body` runs.
template <class F> AllocationCounts countAllocations(F&& body) {
    detail::counts = {};
    detail::counting = true;
    body();
    detail::counting = false;
    return detail::counts;
}

} // namespace tessivane::testsupport

void* operator new(std::size_t size) {
    return tessivane::testsupport::detail::allocate(size);
}
void* operator new[](std::size_t size) {
    return tessivane::testsupport::detail::allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return tessivane::testsupport::detail::allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return tessivane::testsupport::detail::allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return tessivane::testsupport::detail::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return operator new(size, t);
}
void operator delete(void* p) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete[](void* p) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    tessivane::testsupport::detail::release(p);
}
