#include "core/page_block.h"

#include "core/parallel.h"

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace quorvane {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// Below this a huge page would be mostly waste, and a few small pages cost little.
constexpr std::size_t LargeBlock = std::size_t{256} << 10;

#if !defined(__EMSCRIPTEN__)
std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }
#endif

// Whether a block of size bytes, at least least, is mapped from the kernel.
bool Maps(std::size_t size, std::size_t least = LargeBlock) {
  return TPageBlock::MapsLargeBlocks && size >= least && size <= SIZE_MAX - 2 * HugePage;
}

#if !defined(__EMSCRIPTEN__)
// Zeroed memory for size bytes at a 2 MiB boundary, marked for huge pages.
uint8_t* MapHuge(std::size_t size) {
  // Map a huge page more than needed, and give back what lies before the
  // first 2 MiB boundary and after the block's last huge page.
  const std::size_t length = RoundUp(size, HugePage);
  void* const mapped =
      mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  uint8_t* const start = static_cast<uint8_t*>(mapped);
  const std::size_t head =
      RoundUp(reinterpret_cast<uintptr_t>(start), HugePage) - reinterpret_cast<uintptr_t>(start);
  if (head > 0) munmap(start, head);
  munmap(start + head + length, HugePage - head);
  // Huge pages for the whole block when it is smaller than one; a larger
  // one's last huge page only when it fills half of it, else that part of the
  // block is small pages that count only where written. Only advice: without
  // transparent huge pages the block stays in small pages.
  const std::size_t tail = size % HugePage;
  const std::size_t huge = size < HugePage || tail >= HugePage / 2 ? length : size - tail;
  madvise(start + head, huge, MADV_HUGEPAGE);
  return start + head;
}
#endif

}  // namespace

TPageBlock::TPageBlock(std::size_t size, TPages pages) : size_(size) {
  if (size == 0) return;
  if (pages == TPages::Small || !Maps(size)) {
    data_ = static_cast<uint8_t*>(std::calloc(size, 1));
    if (data_ == nullptr) throw std::bad_alloc();
    return;
  }
#if !defined(__EMSCRIPTEN__)
  data_ = MapHuge(size);
  mapped_ = RoundUp(size, HugePage);
#endif
}

void* AllocatePages(std::size_t size) {
#if !defined(__EMSCRIPTEN__)
  if (Maps(size, HugePage)) return MapHuge(size);
#endif
  return ::operator new(size);
}

// size names the mapping a huge block gives back; operator delete needs none.
void FreePages(void* p, [[maybe_unused]] std::size_t size) noexcept {
#if !defined(__EMSCRIPTEN__)
  if (Maps(size, HugePage)) {
    munmap(p, RoundUp(size, HugePage));
    return;
  }
#endif
  ::operator delete(p);
}

void FaultInOnWorkers([[maybe_unused]] std::initializer_list<TFreshBlock> blocks,
                      [[maybe_unused]] int32_t threads) {
#if !defined(__EMSCRIPTEN__) && defined(MADV_POPULATE_WRITE)
  const auto pages_of = [](const TFreshBlock& b) {
    return b.Data && Maps(b.Size, HugePage) ? RoundUp(b.Size, HugePage) / HugePage : 0;
  };
  std::size_t pages = 0;
  for (const TFreshBlock& b : blocks) pages += pages_of(b);
  if (pages == 0 || threads <= 1) return;
  const auto workers = static_cast<int32_t>(std::min(pages, static_cast<std::size_t>(threads)));
  RunWorkers(workers, [&](int32_t w) {
    std::size_t page = 0;
    for (const TFreshBlock& b : blocks)
      for (std::size_t k = 0; k < pages_of(b); ++k, ++page) {
        if (page % static_cast<std::size_t>(workers) != static_cast<std::size_t>(w)) continue;
        const std::size_t from = k * HugePage;
        const std::size_t length = RoundUp(std::min(HugePage, b.Size - from), std::size_t{4096});
        madvise(static_cast<uint8_t*>(b.Data) + from, length, MADV_POPULATE_WRITE);
      }
  });
#endif
}

TPageBlock::TPageBlock(TPageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

TPageBlock& TPageBlock::operator=(TPageBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

TPageBlock::~TPageBlock() { Release(); }

void TPageBlock::Release() noexcept {
#if !defined(__EMSCRIPTEN__)
  if (mapped_ > 0)
    munmap(data_, mapped_);
  else
#endif
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace quorvane
