// Zeroed memory for the large buffers that are written whole: the picture and
// the rows a PNG is compressed from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane {

// A block of zero bytes that owns its memory. A large block comes straight
// from the kernel, aligned to 2 MiB and marked for transparent huge pages:
// the first write then costs one page fault for each 2 MiB instead of one for
// each 4 KiB. For the 500 x 600 picture and its PNG rows that is 2 faults
// instead of about 440, some 1 ms of a whole render. Where the kernel gives
// no huge pages the block is ordinary pages, as calloc's would be.
class TPageBlock {
 public:
  TPageBlock() = default;
  // Throws std::bad_alloc when the memory is not there.
  explicit TPageBlock(std::size_t size);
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

}  // namespace quorvane
