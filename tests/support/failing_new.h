// Replaces operator new and delete, in every form, for a test executable
// that makes allocations fail: each allocation first asks
// AllocationFails(size), which the executable defines, and throws
// std::bad_alloc when told so. Include it in one file of the executable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

// Whether the allocation of size bytes now asked for is to fail; called on
// any thread.
bool AllocationFails(std::size_t size);

// Neither is inlined, so that the compiler does not take a block that one
// gives and the other frees for a mismatch of malloc and delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (AllocationFails(n)) throw std::bad_alloc();
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// The forms for types aligned beyond what malloc gives, which would
// otherwise come from the library's own and never fail here. The nothrow
// forms of the library call these.
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t alignment) {
  if (AllocationFails(n)) throw std::bad_alloc();
  void* p = nullptr;
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&p, align, n == 0 ? 1 : n) != 0) throw std::bad_alloc();
  return p;
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete[](void* p, std::align_val_t a) noexcept { operator delete(p, a); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { operator delete(p, a); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { operator delete(p, a); }
