// The picture's storage: sizing, copies and moves, and the page blocks under it.
#include "core/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/page_block.h"

namespace quorvane {
namespace {

TPicture Numbered(int32_t w, int32_t h) {
  TPicture p;
  p.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w * 3; ++x) p.ScanLine(y)[x] = static_cast<uint8_t>(7 * y + x);
  return p;
}

TEST(PictureStorage, SizingGivesZeroBytesAndClampsNegativeSizes) {
  const struct {
    int32_t w, h;
    int32_t want_w, want_h;
    std::size_t bytes;
    const char* why;
  } cases[] = {
      {500, 600, 500, 600, 900000u, "the program's picture"},
      {3, 2, 3, 2, 18u, "three bytes a pixel, no padding"},
      {-4, 5, 0, 5, 0u, "a negative width counts as 0"},
      {4, -5, 4, 0, 0u, "a negative height counts as 0"},
  };
  for (const auto& c : cases) {
    TPicture p = Numbered(2, 2);  // resizing drops what was there
    p.SetSize(c.w, c.h);
    EXPECT_EQ(p.Width(), c.want_w) << c.why;
    EXPECT_EQ(p.Height(), c.want_h) << c.why;
    ASSERT_EQ(p.Bytes().size(), c.bytes) << c.why;
    for (const uint8_t b : p.Bytes()) ASSERT_EQ(b, 0) << c.why;
  }
}

TEST(PictureStorage, CopiesAreEqualAndIndependentMovesLeaveAnEmptyPicture) {
  TPicture a = Numbered(5, 4);
  TPicture b = a;
  EXPECT_TRUE(a == b);
  b.ScanLine(3)[14] ^= 1;
  EXPECT_FALSE(a == b) << "a copy has bytes of its own";

  TPicture c = Numbered(2, 9);
  c = a;  // different size
  EXPECT_TRUE(c == a);
  TPicture d = Numbered(4, 5);
  d = a;  // same byte count, other shape
  EXPECT_EQ(d.Width(), 5);
  EXPECT_TRUE(d == a);
  const TPicture& same = d;
  d = same;
  EXPECT_TRUE(d == a) << "assigned to itself";

  TPicture moved = std::move(d);
  EXPECT_TRUE(moved == a);
  EXPECT_EQ(d.Width(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(d.Bytes().size(), 0u);
  d = std::move(moved);
  EXPECT_TRUE(d == a);

  EXPECT_FALSE(Numbered(3, 4) == Numbered(4, 3)) << "the same byte count is not the same shape";
  EXPECT_TRUE(TPicture() == TPicture());
}

// Small blocks come from calloc, large ones from the kernel with the mapping
// trimmed to 2 MiB boundaries: a wrong trim shows as a fault when the last
// bytes are written, or as a block that is not aligned.
TEST(PageBlock, EverySizeIsZeroWritableToItsEndAndMovable) {
  constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
  std::vector<TPageBlock> kept;  // several live at once, so no mapping is reused early
  for (const std::size_t size :
       {std::size_t{1}, 256 * KiB - 1, 256 * KiB, 2 * MiB - 1, 2 * MiB, 2 * MiB + 1, 5 * MiB}) {
    // A block in small pages, as the designed facet store takes, is zero
    // and whole too.
    TPageBlock small(size, TPageBlock::TPages::Small);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(small.Data()[i], 0) << size << " at " << i;
    small.Data()[size - 1] = 1;
    TPageBlock block(size);
    ASSERT_EQ(block.Size(), size);
    ASSERT_NE(block.Data(), nullptr);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(block.Data()[i], 0) << size << " at " << i;
    for (std::size_t i = 0; i < size; ++i) block.Data()[i] = static_cast<uint8_t>(i * 7 + 1);
    if (TPageBlock::MapsLargeBlocks && size >= 256 * KiB) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Data()) % (2 * MiB), 0u) << size;
    }
    uint8_t* const data = block.Data();
    TPageBlock moved = std::move(block);
    EXPECT_EQ(moved.Data(), data);
    EXPECT_EQ(block.Data(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(block.Size(), 0u);
    kept.push_back(std::move(moved));
  }
  for (const TPageBlock& b : kept)
    for (std::size_t i = 0; i < b.Size(); i += 4093)
      ASSERT_EQ(b.Data()[i], static_cast<uint8_t>(i * 7 + 1)) << "blocks overlap: " << b.Size();
  TPageBlock target(3 * MiB);
  target = std::move(kept.back());  // the old mapping is released, the new one taken
  EXPECT_EQ(target.Size(), 5 * MiB);
  EXPECT_EQ(target.Data()[5 * MiB - 1], static_cast<uint8_t>((5 * MiB - 1) * 7 + 1));
  EXPECT_EQ(TPageBlock(0).Data(), nullptr);
}

// A vector of huge pages grows through the sizes below and above the mapped
// blocks' least, keeping its items; a mapped block (from 2 MiB on) is zero
// and starts at a huge page, and every block is writable to its end.
TEST(PageBlock, AVectorOfHugePagesGrowsAndKeepsItsItems) {
  constexpr std::size_t MiB = 1024 * 1024;
  std::vector<uint32_t, THugePageAllocator<uint32_t>> items;
  for (uint32_t i = 0; i < 3 * MiB; ++i) items.push_back(i * 2654435761u);
  for (uint32_t i = 0; i < 3 * MiB; ++i) ASSERT_EQ(items[i], i * 2654435761u) << i;
  for (const std::size_t size :
       {std::size_t{100}, 300 * std::size_t{1024}, 2 * MiB, 9 * MiB, 9 * MiB + MiB / 2}) {
    auto* const p = static_cast<uint8_t*>(AllocatePages(size));
    if (TPageBlock::MapsLargeBlocks && size >= 2 * MiB) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * MiB), 0u) << size;
      for (std::size_t i = 0; i < size; i += 511) ASSERT_EQ(p[i], 0) << size << " at " << i;
    }
    p[0] = p[size - 1] = 7;
    FreePages(p, size);
  }
}

// New blocks faulted in on several workers stay zero and whole to their
// last byte, however their size ends within a huge page; a null block and
// a block too small to be mapped are left alone.
TEST(PageBlock, BlocksFaultedInOnWorkersAreZeroToTheirEnds) {
  constexpr std::size_t MiB = 1024 * 1024;
  for (const std::size_t size : {2 * MiB, 2 * MiB + 1, 5 * MiB + 4095, 7 * MiB}) {
    TPageBlock block(size);
    auto* const pages = static_cast<uint8_t*>(AllocatePages(size));
    FaultInOnWorkers({{block.Data(), size}, {nullptr, size}, {pages, size}}, 3);
    // A block is zeroed; AllocatePages' memory only where it is mapped (in
    // a sanitizer build it is operator new's, which the sanitizer fills).
    std::vector<const uint8_t*> zeroed = {block.Data()};
    if (TPageBlock::MapsLargeBlocks) zeroed.push_back(pages);
    for (const uint8_t* p : zeroed) {
      for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(p[i], 0) << size << " at " << i;
      ASSERT_EQ(p[size - 1], 0) << size;
    }
    block.Data()[size - 1] = pages[size - 1] = 9;
    FreePages(pages, size);
  }
  std::vector<uint8_t> small(100, 5);
  FaultInOnWorkers({{small.data(), small.size()}}, 4);
  EXPECT_EQ(small[99], 5);
}

}  // namespace
}  // namespace quorvane
