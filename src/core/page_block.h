// Zeroed memory for the large buffers that are written whole: the picture and
// the rows a PNG is compressed from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace quorvane {

// A block of zero bytes that owns its memory. A large block comes straight
// from the kernel, aligned to 2 MiB and marked for transparent huge pages:
// the first write then costs one page fault for each 2 MiB instead of one for
// each 4 KiB. For the 500 x 600 picture and its PNG rows that is 2 faults
// instead of about 440, some 1 ms of a whole render. Where the kernel gives
// no huge pages the block is ordinary pages, as calloc's would be.
class TPageBlock {
 public:
  // Whether a large block may take huge pages. A block of which a drawing
  // may touch only a little (the designed facet store: 5 MB, of which the
  // designed grid writes 170 KB) stays in small pages, where only what is
  // written costs a fault and a cleared page.
  enum class TPages { Huge, Small };
  TPageBlock() = default;
  // Throws std::bad_alloc when the memory is not there.
  explicit TPageBlock(std::size_t size, TPages pages = TPages::Huge);
  TPageBlock(const TPageBlock&) = delete;
  TPageBlock& operator=(const TPageBlock&) = delete;
  TPageBlock(TPageBlock&& other) noexcept;
  TPageBlock& operator=(TPageBlock&& other) noexcept;
  ~TPageBlock();

  // AddressSanitizer sees overruns only of calloc's blocks, so a sanitized
  // build takes every block from calloc; so does WebAssembly, which has one
  // linear memory and no pages to map.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
  static constexpr bool MapsLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool MapsLargeBlocks = false;
#else
  static constexpr bool MapsLargeBlocks = true;
#endif
#else
  static constexpr bool MapsLargeBlocks = true;
#endif

  uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void Release() noexcept;
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  // Bytes mapped from the kernel; 0 for a block from calloc.
  std::size_t mapped_ = 0;
};

// Memory for size bytes that a large buffer of the fine drawing fills whole:
// from a huge page's size on, zeroed huge pages straight from the kernel (as
// a TPageBlock's), below it operator new's, so that a vector of a few
// hundred kilobytes does not hold a whole huge page. Throws std::bad_alloc.
void* AllocatePages(std::size_t size);
// Gives back what AllocatePages(size) gave.
void FreePages(void* p, std::size_t size) noexcept;

// A new block from AllocatePages or a TPageBlock, of 2 MiB or more.
struct TFreshBlock {
  void* Data;
  std::size_t Size;
};
// Faults in the huge pages of new blocks that several workers are about to
// fill, at once, on up to threads workers, each its own huge pages (of a
// block's last one, only as far as its size). Threads that first write a
// fresh huge page together each clear a huge page of their own before one
// of them is kept. Nothing for a block not mapped from the kernel; without
// huge pages the small pages are faulted in. Only advice: a block that
// cannot be faulted in now is faulted in where it is written.
void FaultInOnWorkers(std::initializer_list<TFreshBlock> blocks, int32_t threads);

// An allocator for the vectors a fine drawing fills: a vector of a few
// hundred thousand items then costs a few page faults, not a thousand.
template <class T>
struct THugePageAllocator {
  using value_type = T;
  THugePageAllocator() = default;
  template <class U>
  THugePageAllocator(const THugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePages(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreePages(p, n * sizeof(T)); }
  // An item made without a value is left as it is (a trivial one unwritten),
  // so that growing a vector touches none of its pages: the workers that
  // fill it then take their own page faults, at once, rather than the one
  // thread that grew it.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const THugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace quorvane
