#include "core/fine_painting.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/checked.h"
#include "core/depth_buffer.h"
#include "core/draw3d.h"
#include "core/facets.h"
#include "core/line_trace.h"
#include "core/look.h"
#include "core/painting.h"
#include "core/parallel.h"
#include "core/triangle_sink.h"

namespace quorvane {

double Nearness(const TCamera& camera, const TPoint3D& p) {
  const TPoint3D& e = camera.Eye;
  const TPoint3D& n = camera.ViewNormal;
  // The normal points from the picture plane toward the eye.
  const double depth = (e.x - p.x) * n.x + (e.y - p.y) * n.y + (e.z - p.z) * n.z;
  if (!(depth > 0.0) || !std::isfinite(depth)) return 0.0;
  return std::min(1.0 / depth, 1e30);
}

namespace {

// A facet as its two triangles need it.
struct TWorkedFacet {
  TRgb Colour;
  bool Front = false;
  bool Smooth = false;  // Levels hold the colours at the corners
  std::array<TProjectedCorner, 4> Corners;
  std::array<double, 4> Near;
  std::array<TLevels, 4> Levels;
};

// The facet's colours by the look, from the designed shading's colour and
// side, when there is a look.
void ApplyLook(const TSurfaceLook* look, int32_t index, const TFacet& f, TWorkedFacet& w) {
  if (!look) return;
  if (look->Smooth()) {
    w.Levels = look->CornerColours(index, f, w.Front, w.Colour);
    w.Smooth = true;
  } else {
    w.Colour = look->FacetColour(index, f, w.Front, w.Colour);
  }
}

// A colour's channel blended across a triangle: a * x + b * y + c, held
// between the corners' levels.
struct TLevelPlane {
  float A, B, C, Low, High;
};

// A smooth triangle's channels: red, green, blue; 8-byte aligned, so that
// the triangle behind it in a list (whose doubles need 8) is too.
struct alignas(8) TChannelPlanes {
  std::array<TLevelPlane, 3> Channels;
};

// One triangle to fill: its pixels, its colour and side, and its nearness
// as a plane over the picture, a * x + b * y + c, held between the corners'
// (how much it changes across a pixel is worked out from these, by Slope).
// MakeTriangle sets every member the fill reads, so nothing is cleared
// first: a fine grid makes millions of these.
struct TFillTriangle {
  TPixelPoint P1, P2, P3;
  // Its place among the triangles its worker made in the chunk.
  uint32_t Order;
  TRgb Colour;
  uint8_t Flags;  // kFront, kSmooth, kSloped
  double A, B, C, Low, High;
};
// kSloped: the plane is the corners' own, not their mean.
constexpr uint8_t kFront = 1, kSmooth = 2, kSloped = 4;
static_assert(sizeof(TFillTriangle) == 72);

// How much the triangle's nearness changes across a pixel: no more than the
// corners' own range, which the clamp holds it to (a sliver's plane can be
// as steep as its rounding makes it); the range for a triangle given its
// corners' mean.
double Slope(const TFillTriangle& t) {
  const double range = t.High - t.Low;
  return (t.Flags & kSloped) ? std::min(std::fabs(t.A) + std::fabs(t.B), range) : range;
}

// The plane through the levels l0, l1, l2 at the corners p0, p1, p2, whose
// doubled signed area is area: the mean level where the triangle has no
// area to speak of.
TLevelPlane MakeLevelPlane(const TPicturePoint& p0, const TPicturePoint& p1,
                           const TPicturePoint& p2, double area, float l0, float l1, float l2) {
  TLevelPlane plane{};
  // A level beyond a byte (a palette's back side scaled by front and back
  // colours of one's own, the back the brighter) saturates, as the flat
  // shading's does, and is never cast to a byte out of its range.
  plane.Low = std::clamp(std::min({l0, l1, l2}), 0.0F, 255.0F);
  plane.High = std::clamp(std::max({l0, l1, l2}), 0.0F, 255.0F);
  if (std::fabs(area) > 1e-9 && std::isfinite(area)) {
    const double a = ((l1 - l0) * (p2.y - p0.y) - (l2 - l0) * (p1.y - p0.y)) / area;
    const double b = ((p1.x - p0.x) * (l2 - l0) - (p2.x - p0.x) * (l1 - l0)) / area;
    const double c = l0 - a * p0.x - b * p0.y;
    // Within a float's range, which the fill's steps take them to.
    constexpr double kLarge = 1e30;
    if (std::fabs(a) < kLarge && std::fabs(b) < kLarge && std::fabs(c) < kLarge) {
      plane.A = static_cast<float>(a);
      plane.B = static_cast<float>(b);
      plane.C = static_cast<float>(c);
      return plane;
    }
  }
  plane.C = (l0 + l1 + l2) / 3.0F;
  return plane;
}

// Levels rounded to whole ones.
TRgb RoundedColour(const TLevels& l) {
  const auto level = [](float v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5F, 0.0F, 255.0F));
  };
  return {level(l.Red), level(l.Green), level(l.Blue)};
}

// The blended colour of a triangle whose corners have the levels, as one
// colour: what a picture of flat triangles shows of it.
TRgb MeanColour(const TLevels& a, const TLevels& b, const TLevels& c) {
  const auto mean = [](float x, float y, float z) {
    return static_cast<uint8_t>(std::clamp((x + y + z) / 3.0F + 0.5F, 0.0F, 255.0F));
  };
  return {mean(a.Red, b.Red, c.Red), mean(a.Green, b.Green, c.Green), mean(a.Blue, b.Blue, c.Blue)};
}

// The worked facet's triangle of corners i, j and k into t, and with smooth
// shading its channels into planes (left as they are for a flat one).
void MakeTriangle(const TWorkedFacet& f, int i, int j, int k, TFillTriangle& t,
                  TChannelPlanes& planes) {
  t.P1 = f.Corners[i].Pixel;
  t.P2 = f.Corners[j].Pixel;
  t.P3 = f.Corners[k].Pixel;
  t.Colour = f.Colour;
  t.Flags = static_cast<uint8_t>((f.Front ? kFront : 0) | (f.Smooth ? kSmooth : 0));
  const TPicturePoint p0 = f.Corners[i].At, p1 = f.Corners[j].At, p2 = f.Corners[k].At;
  const double n0 = f.Near[i], n1 = f.Near[j], n2 = f.Near[k];
  t.Low = std::min({n0, n1, n2});
  t.High = std::max({n0, n1, n2});
  const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (f.Smooth) {
    const TLevels &l0 = f.Levels[i], &l1 = f.Levels[j], &l2 = f.Levels[k];
    planes.Channels = {MakeLevelPlane(p0, p1, p2, area, l0.Red, l1.Red, l2.Red),
                       MakeLevelPlane(p0, p1, p2, area, l0.Green, l1.Green, l2.Green),
                       MakeLevelPlane(p0, p1, p2, area, l0.Blue, l1.Blue, l2.Blue)};
  }
  if (std::fabs(area) > 1e-9 && std::isfinite(area)) {
    t.A = ((n1 - n0) * (p2.y - p0.y) - (n2 - n0) * (p1.y - p0.y)) / area;
    t.B = ((p1.x - p0.x) * (n2 - n0) - (p2.x - p0.x) * (n1 - n0)) / area;
    t.C = n0 - t.A * p0.x - t.B * p0.y;
    t.Flags |= kSloped;
    if (std::isfinite(t.C) && std::isfinite(Slope(t))) return;
    t.Flags &= static_cast<uint8_t>(~kSloped);
  }
  // A triangle seen edge on, or too large to place: its corners' mean, any
  // of them as near.
  t.A = t.B = 0.0;
  t.C = (n0 + n1 + n2) / 3.0;
}

// The picture's rows are filled in blocks of 8: a block's triangles one
// after the other in the painting's order, the block's pixels and depths
// staying in the processor's cache meanwhile; each worker fills a run of
// blocks, writing its own rows.
constexpr int32_t kBlockShift = 3;

// The rows y0 to y1 of one block.
struct TRows {
  int32_t Y0 = 0, Y1 = 0;
};

// FillTriangle's pixels of a triangle that lies in the picture, for the
// rows given: each row from its leftmost to its rightmost outline pixel,
// handed to span(y, x0, x1). The outline is traced whole, its pixels beyond
// the rows passed over.
class TRowFiller {
 public:
  template <class Span>
  void Fill(const TFillTriangle& t, const TRows& rows, Span&& span) {
    const int32_t min_y = std::min({t.P1.y, t.P2.y, t.P3.y});
    const int32_t max_y = std::max({t.P1.y, t.P2.y, t.P3.y});
    const int32_t lo = std::max(min_y, rows.Y0), hi = std::min(max_y, rows.Y1);
    if (lo > hi) return;
    const int32_t min_x = std::min({t.P1.x, t.P2.x, t.P3.x});
    const int32_t max_x = std::max({t.P1.x, t.P2.x, t.P3.x});
    if (max_x - min_x <= 2 && max_y - min_y <= 2) {
      // Most triangles of a fine grid: their outline's rows come straight
      // from the corners.
      const small_outline::TRows& o = SmallOutlineRows(t.P1, t.P2, t.P3, min_x, min_y);
      for (int32_t y = lo; y <= hi; ++y) {
        const auto r = static_cast<std::size_t>(y - min_y);
        if (o.Left[r] <= o.Right[r]) span(y, min_x + o.Left[r], min_x + o.Right[r]);
      }
      return;
    }
    const std::size_t count = static_cast<std::size_t>(hi - lo) + 1;
    // Both sizes are looked at: a resize of right_ that found no memory
    // leaves it shorter than left_.
    if (left_.size() < count || right_.size() < count) {
      left_.resize(count);
      right_.resize(count);
    }
    std::fill_n(left_.begin(), count, max_x + 1);
    std::fill_n(right_.begin(), count, min_x - 1);
    const auto note = [&](int32_t y, int32_t x0, int32_t x1) {
      if (y < lo || y > hi) return;
      const std::size_t i = static_cast<std::size_t>(y - lo);
      left_[i] = std::min(left_[i], x0);
      right_[i] = std::max(right_[i], x1);
    };
    TraceLine(t.P1, t.P2, note);
    TraceLine(t.P2, t.P3, note);
    TraceLine(t.P1, t.P3, note);
    for (int32_t y = lo; y <= hi; ++y) {
      const std::size_t i = static_cast<std::size_t>(y - lo);
      if (left_[i] <= right_[i]) span(y, left_[i], right_[i]);
    }
  }

 private:
  std::vector<int32_t> left_, right_;
};

// Fills one smooth triangle's rows given, each pixel's colour from the
// channels' planes, truncated to whole levels.
void FillBlended(TRowFiller& filler, const TFillTriangle& t, const TChannelPlanes& planes,
                 const TRows& rows, TPicture& picture, TDepthBuffer* depth) {
  // Held here: the picture's bytes could alias the triangle's own.
  const TLevelPlane r = planes.Channels[0], g = planes.Channels[1], b = planes.Channels[2];
  const bool front = (t.Flags & kFront) != 0;
  const double a = t.A, low = t.Low, high = t.High, slope = Slope(t);
  filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
    const auto fy = static_cast<float>(y);
    const float row_r = r.B * fy + r.C, row_g = g.B * fy + g.C, row_b = b.B * fy + b.C;
    const double row_near = t.B * y + t.C;
    TDepthBuffer::TCell* cells = depth ? depth->Row(y) : nullptr;
    uint8_t* p = picture.ScanLine(y) + 3 * static_cast<std::size_t>(x0);
    for (int32_t x = x0; x <= x1; ++x, p += 3) {
      if (cells &&
          !TDepthBuffer::Take(cells[x], std::clamp(a * x + row_near, low, high), slope, front))
        continue;
      const auto fx = static_cast<float>(x);
      p[0] = static_cast<uint8_t>(std::clamp(b.A * fx + row_b, b.Low, b.High));
      p[1] = static_cast<uint8_t>(std::clamp(g.A * fx + row_g, g.Low, g.High));
      p[2] = static_cast<uint8_t>(std::clamp(r.A * fx + row_r, r.Low, r.High));
    }
  });
}

// Fills one triangle's rows given; planes are a smooth one's channels.
void FillRows(TRowFiller& filler, const TFillTriangle& t, const TChannelPlanes& planes,
              const TRows& rows, TDraw3D& v, TDepthBuffer* depth) {
  TPicture& picture = v.Picture;
  if (t.Flags & kSmooth) {
    FillBlended(filler, t, planes, rows, picture, depth);
    return;
  }
  // Held here: the picture's bytes could alias the triangle's own.
  const uint8_t blue = t.Colour.blue, green = t.Colour.green, red = t.Colour.red;
  if (!depth) {
    filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
      uint8_t* p = picture.ScanLine(y) + 3 * static_cast<std::size_t>(x0);
      for (int32_t x = x0; x <= x1; ++x, p += 3) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    });
    return;
  }
  const bool front = (t.Flags & kFront) != 0;
  const double a = t.A, b = t.B, c = t.C, low = t.Low, high = t.High, slope = Slope(t);
  filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
    const double row = b * y + c;
    TDepthBuffer::TCell* cells = depth->Row(y);
    uint8_t* p = picture.ScanLine(y) + 3 * static_cast<std::size_t>(x0);
    for (int32_t x = x0; x <= x1; ++x, p += 3) {
      const double near = std::clamp(a * x + row, low, high);
      if (!TDepthBuffer::Take(cells[x], near, slope, front)) continue;
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  });
}

// Shades and projects the facet, its steps in the designed order: a fault
// propagates from the first step that raises it.
void WorkOutFacet(const TDraw3D& v, TFacetShader& shader, const TSurfaceLook* look, int32_t index,
                  const TFacet& f, TWorkedFacet& w) {
  const auto& k = f.Corners;
  w.Colour = shader.Shade(f, &w.Front);
  w.Smooth = false;
  ApplyLook(look, index, f, w);
  const auto [c0, c1, c2] = v.ProjectTriangle(k[0], k[1], k[2]);
  w.Corners = {c0, c1, c2, v.ProjectCorner(k[3])};
  for (int c = 0; c < 4; ++c) w.Near[c] = Nearness(v, k[c]);
}

// One piece's triangles of a chunk, copied into lists, one for each block
// of rows they cross and one for the tall ones (over more than
// kBinnedBlocks blocks), which every block looks through: each list in the
// painting's order, a smooth triangle's channels behind it. The lists'
// pages are the piece's own, kept for the chunks and paintings after, and
// first touched by a worker that fills them.
class TTriangleBins {
 public:
  static constexpr int32_t kBinnedBlocks = 4;

  // Forgets every triangle, keeping the pages: blocks lists and the tall
  // one; with one block, a triangle of any height goes in its list.
  void Start(int32_t blocks) {
    blocks_ = blocks;
    lists_.assign(static_cast<std::size_t>(blocks) + 1, TList{});
    tall_edges_.assign(static_cast<std::size_t>(blocks) + 1, 0);
    next_page_ = 0;
    made_ = 0;
  }
  // The triangles added since Start.
  uint32_t Made() const { return made_; }

  // Adds t (and planes, when it is smooth) to the lists of the blocks its
  // rows cross.
  void Add(TFillTriangle& t, const TChannelPlanes& planes) {
    t.Order = made_++;
    if (blocks_ == 1) {
      Append(0, t, planes);
      return;
    }
    const int32_t first = std::min({t.P1.y, t.P2.y, t.P3.y}) >> kBlockShift;
    const int32_t last = std::max({t.P1.y, t.P2.y, t.P3.y}) >> kBlockShift;
    if (last - first >= kBinnedBlocks) {
      Append(blocks_, t, planes);
      ++tall_edges_[static_cast<std::size_t>(first)];
      --tall_edges_[static_cast<std::size_t>(last) + 1];
      return;
    }
    for (int32_t b = first; b <= last; ++b) Append(b, t, planes);
  }

  // How many triangles fill block b's rows: those of its list, and the tall
  // ones over it (which Cost adds up from the front).
  int32_t Listed(int32_t b) const { return lists_[static_cast<std::size_t>(b)].Count; }
  int32_t TallEdge(int32_t b) const { return tall_edges_[static_cast<std::size_t>(b)]; }

  // Hands fill(t, planes) block b's triangles and the tall ones, merged in
  // the painting's order.
  template <class Fill>
  void ForBlock(int32_t b, Fill&& fill) const {
    TCursor in(lists_[static_cast<std::size_t>(b)].Head);
    const TPage* tall_head =
        b == blocks_ ? nullptr : lists_[static_cast<std::size_t>(blocks_)].Head;
    if (!tall_head) {
      // Most pieces have no tall triangle: nothing to merge.
      for (; in.Triangle(); in.Step()) fill(*in.Triangle(), in.Planes());
      return;
    }
    TCursor tall(tall_head);
    for (;;) {
      const TFillTriangle* a = in.Triangle();
      const TFillTriangle* c = tall.Triangle();
      if (!a && !c) return;
      TCursor& next = !c || (a && a->Order < c->Order) ? in : tall;
      const TFillTriangle& t = *next.Triangle();
      fill(t, next.Planes());
      next.Step();
    }
  }

 private:
  // A piece's triangles are spread over a list for each block: small
  // pages keep the room its lists' last pages leave unused small.
  // A page is 1 KiB, its head (the link and the count, padded to the
  // records' 8 bytes) 16 bytes with 64-bit pointers and 8 in the browser's
  // 32-bit build.
  struct TPageHead {
    void* Next;
    uint32_t Used;
  };
  static constexpr std::size_t kPageBytes = 1024 - (sizeof(TPageHead) + 7) / 8 * 8;
  static constexpr std::size_t kSlabPages = 64;
  // Of the alignment the plain operator new gives: a test's replacement
  // of it makes the slabs' allocations fail.
  struct TPage {
    TPage* Next;
    uint32_t Used;
    alignas(8) std::byte Bytes[kPageBytes];
  };
  static_assert(sizeof(TPage) == 1024);
  static constexpr std::size_t RecordBytes(const TFillTriangle& t) {
    return sizeof(TFillTriangle) + ((t.Flags & kSmooth) ? sizeof(TChannelPlanes) : 0);
  }
  static_assert(sizeof(TFillTriangle) % alignof(TFillTriangle) == 0 &&
                sizeof(TChannelPlanes) % alignof(TFillTriangle) == 0);
  struct TList {
    TPage* Head = nullptr;
    TPage* Tail = nullptr;
    int32_t Count = 0;
  };
  // Walks one list's records.
  class TCursor {
   public:
    // The records were mostly written by another worker's processor, or
    // long enough ago to have left this one's cache: each is asked for a
    // few records ahead of its fill.
    explicit TCursor(const TPage* page) : page_(page) {
      if (!page) return;
      const auto* bytes = reinterpret_cast<const char*>(page);
      for (std::size_t line = 0; line < kAhead + 128; line += 64) __builtin_prefetch(bytes + line);
    }
    const TFillTriangle* Triangle() const {
      return page_ ? reinterpret_cast<const TFillTriangle*>(page_->Bytes + at_) : nullptr;
    }
    const TChannelPlanes& Planes() const {
      return *reinterpret_cast<const TChannelPlanes*>(page_->Bytes + at_ + sizeof(TFillTriangle));
    }
    void Step() {
      at_ += static_cast<uint32_t>(RecordBytes(*Triangle()));
      if (at_ >= page_->Used) {
        page_ = page_->Next;
        at_ = 0;
        if (!page_) return;
      }
      const std::size_t ahead = at_ + kAhead;
      const std::byte* at = ahead < page_->Used ? page_->Bytes + ahead
                            : page_->Next       ? page_->Next->Bytes + (ahead - page_->Used)
                                                : nullptr;
      if (!at) return;
      __builtin_prefetch(at);
      __builtin_prefetch(at + sizeof(TFillTriangle) - 1);
    }

   private:
    // Less than a page, so that the record asked for is on this page or
    // the next.
    static constexpr std::size_t kAhead = 512;
    static_assert(kAhead < kPageBytes);
    const TPage* page_;
    uint32_t at_ = 0;
  };

  [[gnu::always_inline]] void Append(int32_t l, const TFillTriangle& t,
                                     const TChannelPlanes& planes) {
    TList& list = lists_[static_cast<std::size_t>(l)];
    const std::size_t bytes = RecordBytes(t);
    if (!list.Tail || list.Tail->Used + bytes > kPageBytes) {
      TPage* page = NewPage();
      (list.Tail ? list.Tail->Next : list.Head) = page;
      list.Tail = page;
    }
    std::byte* at = list.Tail->Bytes + list.Tail->Used;
    std::memcpy(at, &t, sizeof(TFillTriangle));
    if (t.Flags & kSmooth) std::memcpy(at + sizeof(TFillTriangle), &planes, sizeof(TChannelPlanes));
    list.Tail->Used += static_cast<uint32_t>(bytes);
    ++list.Count;
  }

  TPage* NewPage() {
    const std::size_t slab = next_page_ / kSlabPages, in = next_page_ % kSlabPages;
    if (slab == slabs_.size())
      slabs_.push_back(std::unique_ptr<TPage[]>(new TPage[kSlabPages]));  // left unwritten
    ++next_page_;
    TPage* page = &slabs_[slab][in];
    page->Next = nullptr;
    page->Used = 0;
    return page;
  }

  int32_t blocks_ = 1;
  std::vector<TList> lists_;
  // Plus one at the first block of each tall triangle, minus one past its
  // last.
  std::vector<int32_t> tall_edges_;
  std::vector<std::unique_ptr<TPage[]>> slabs_;
  std::size_t next_page_ = 0;
  uint32_t made_ = 0;
};

}  // namespace

// What a worker keeps between the chunks and the paintings: its filler's
// rows.
struct alignas(64) TFinePaintingScratch::TWorker {
  TRowFiller Filler;
};

// What a piece of a chunk keeps: its triangles' pages, and where its work
// stopped.
struct alignas(64) TFinePaintingScratch::TPiece {
  // Two sets: a chunk's triangles are listed in one while the chunk
  // before's are filled from the other.
  std::array<TTriangleBins, 2> Bins;
  int32_t Stopped = 0;
};

TFinePaintingScratch::TFinePaintingScratch() = default;
TFinePaintingScratch::~TFinePaintingScratch() = default;

namespace {

// How many facets ahead of the one worked out the painting asks for one's
// memory: after a sort of many facets they stand in memory at random.
constexpr int32_t kPrefetchAhead = 8;

// One painting beyond the designed one, chunk by chunk, far to near.
class TFinePainter {
 public:
  TFinePainter(const TFinePainting& p, const TFacetStore& facets, int32_t last,
               TFinePaintingScratch& scratch)
      : p_(p),
        v_(p.View),
        facets_(facets),
        threads_(std::max(1, p.Threads)),
        scratch_(scratch),
        // A smooth triangle's record is nearly twice a flat one's: half as
        // many facets a chunk keep the two sets of lists as small.
        chunk_limit_(p.Look && p.Look->Smooth() ? kChunk / 2 : kChunk),
        chunk_(std::min(chunk_limit_, last + 1)) {
    const auto workers = static_cast<std::size_t>(std::max(1, WorkersFor(chunk_, 1024, threads_)));
    while (scratch_.Workers.size() < workers)
      scratch_.Workers.push_back(std::make_unique<TFinePaintingScratch::TWorker>());
    if (p.Sink) {
      worked_storage_.reset(new std::byte[static_cast<std::size_t>(chunk_) * sizeof(TWorkedFacet)]);
      worked_ = reinterpret_cast<TWorkedFacet*>(worked_storage_.get());
      in_picture_.resize(static_cast<std::size_t>(chunk_));
    }
  }

  void Paint(int32_t last) {
    // Far to near: after the sort the farthest facet is at index last.
    for (int32_t top = last; top >= 0;) {
      const int32_t count = std::min(chunk_limit_, top + 1);
      const int32_t workers = WorkersFor(count, 1024, threads_);
      if (workers == 1) FillWaiting();
      const int32_t done =
          workers == 1 ? PaintInTurn(top, count) : WorkOutChunk(top, count, workers);
      top -= done;
      if (done == count) continue;
      FillWaiting();
      PaintFaultingFacet(top);
      --top;  // not reached: the facet faults
    }
    FillWaiting();
  }

 private:
  static constexpr int32_t kChunk = 16384;
  static constexpr int32_t kPiecesPerWorker = 4;
  // The least facets of a piece: each piece has its lists for every block.
  static constexpr int32_t kPieceLeast = 512;
  // The least triangles worth a fill worker.
  static constexpr int64_t kFillLeast = 2048;

  TFinePaintingScratch::TWorker& Worker(int32_t w) {
    return *scratch_.Workers[static_cast<std::size_t>(w)];
  }
  TTriangleBins& Bins(int32_t piece, int32_t set) {
    return scratch_.Pieces[static_cast<std::size_t>(piece)]->Bins[static_cast<std::size_t>(set)];
  }
  int32_t Blocks() const { return (v_.Picture.Height() + (1 << kBlockShift) - 1) >> kBlockShift; }
  TRows AllRows() const { return {0, v_.Picture.Height() - 1}; }
  // Asks for the memory of the facets a few ahead of facet i in the
  // painting's order (downwards): a compact facet's own bytes twice as far
  // ahead as its corners, which it names; and the look's colours of them.
  void Prefetch(int32_t i) const {
    facets_.Prefetch(i - 2 * kPrefetchAhead);
    facets_.PrefetchCorners(i - kPrefetchAhead);
    if (p_.Look) p_.Look->Prefetch(i - kPrefetchAhead);
  }

  // Counts and hands to the sink one triangle as PaintFacets does; returns
  // whether it is filled.
  // The triangle is the worked facet's corners i, j and k.
  bool Account(const TWorkedFacet& f, int i, int j, int k) {
    const bool painted =
        v_.TriangleInPicture(f.Corners[i].Pixel, f.Corners[j].Pixel, f.Corners[k].Pixel);
    ++p_.Stats.Triangles;
    p_.Stats.Filled += painted ? 1 : 0;
    if (p_.Sink) Hand(f, i, j, k, painted);
    return painted;
  }

  // The count facets from top down on the calling thread, each filled as
  // soon as it is worked out; returns how many were painted before the
  // first whose steps fault.
  int32_t PaintInTurn(int32_t top, int32_t count) {
    TFacetShader shader(v_);
    TRowFiller& filler = Worker(0).Filler;
    const TRows all = AllRows();
    TFacet aside;
    TWorkedFacet w;
    TFillTriangle t;
    TChannelPlanes planes;
    for (int32_t b = 0; b < count; ++b) {
      Prefetch(top - b);
      try {
        WorkOutFacet(v_, shader, p_.Look, top - b, facets_.Read(top - b, aside), w);
      } catch (const FloatFault&) {
        return b;  // the caller paints this facet step by step
      }
      if (Account(w, 0, 1, 2)) {
        MakeTriangle(w, 0, 1, 2, t, planes);
        FillRows(filler, t, planes, all, v_, p_.Depth);
      }
      if (Account(w, 2, 3, 0)) {
        MakeTriangle(w, 2, 3, 0, t, planes);
        FillRows(filler, t, planes, all, v_, p_.Depth);
      }
    }
    return count;
  }

  // Works out the count facets from top down on the workers, in pieces
  // taken one at a time, each piece making its facets' triangles that lie
  // in the picture, in the painting's order, listed by the blocks of rows
  // they cross; meanwhile the workers fill the chunk before, whose
  // triangles wait. Which worker takes a piece changes nothing but the time.
  // Leaves this chunk's triangles before the first facet whose steps fault
  // waiting, and returns how many facets they are.
  int32_t WorkOutChunk(int32_t top, int32_t count, int32_t workers) {
    // The fill's workers are no more than for two triangles a facet: with
    // one, it takes the triangles as they come, and the blocks' lists are
    // not needed.
    const bool binned = WorkersFor(2 * static_cast<int64_t>(count), kFillLeast, threads_) > 1;
    const int32_t blocks = binned ? Blocks() : 1;
    const int32_t set = next_set_;
    next_set_ ^= 1;
    // A few pieces a worker: one the machine holds back leaves the rest to
    // the others.
    const int32_t pieces = std::min(kPiecesPerWorker * workers, count / kPieceLeast);
    while (scratch_.Pieces.size() < static_cast<std::size_t>(pieces))
      scratch_.Pieces.push_back(std::make_unique<TFinePaintingScratch::TPiece>());
    next_piece_.store(0, std::memory_order_relaxed);
    PrepareFill();
    RunWorkers(std::max(workers, FillWorkers()), [&](int32_t w) {
      TakeFillTasks(Worker(w).Filler);
      for (;;) {
        const int32_t k = next_piece_.fetch_add(1, std::memory_order_relaxed);
        if (k >= pieces) return;
        const TWorkerPart part = WorkerPart(count, k, pieces);
        TTriangleBins& bins = Bins(k, set);
        bins.Start(blocks);
        scratch_.Pieces[static_cast<std::size_t>(k)]->Stopped = WorkOutAndBin(
            top, static_cast<int32_t>(part.Begin), static_cast<int32_t>(part.End), bins);
      }
    });
    waiting_.reset();
    int32_t done = count, made_by = pieces;
    for (int32_t k = 0; k < pieces; ++k) {
      const int32_t stopped = scratch_.Pieces[static_cast<std::size_t>(k)]->Stopped;
      if (stopped < WorkerPart(count, k, pieces).End) {
        done = stopped;
        made_by = k + 1;
        break;
      }
    }
    int64_t triangles = 0;
    for (int32_t k = 0; k < made_by; ++k) triangles += Bins(k, set).Made();
    p_.Stats.Triangles += 2 * static_cast<int64_t>(done);
    p_.Stats.Filled += triangles;
    if (p_.Sink) HandToSink(done);
    waiting_ = TWaiting{made_by, set, blocks, triangles};
    return done;
  }

  // Fills the waiting chunk's triangles, if any.
  void FillWaiting() {
    if (!waiting_) return;
    PrepareFill();
    RunWorkers(FillWorkers(), [&](int32_t f) { TakeFillTasks(Worker(f).Filler); });
    waiting_.reset();
  }

  // The workers worth starting for the waiting chunk's fill.
  int32_t FillWorkers() const {
    if (!waiting_ || waiting_->Blocks == 1) return 1;
    return WorkersFor(waiting_->Triangles, kFillLeast, threads_);
  }

  // Lists the waiting chunk's blocks that have triangles, those with the
  // most first, for the workers to take one at a time: the surface seldom
  // covers the whole picture, and a worker the machine holds back leaves
  // its blocks to the others. Which worker fills a block changes nothing
  // but the time: each block's pixels are written by the one that takes
  // it, its triangles in the painting's order.
  void PrepareFill() {
    tasks_.clear();
    next_task_.store(0, std::memory_order_relaxed);
    if (!waiting_) return;
    const TWaiting& c = *waiting_;
    if (c.Blocks == 1) {
      tasks_.push_back({0, 0});
      return;
    }
    int64_t tall = 0;
    for (int32_t b = 0; b < c.Blocks; ++b) {
      int64_t cost = 0;
      for (int32_t m = 0; m < c.MadeBy; ++m) {
        const TTriangleBins& bins = Bins(m, c.Set);
        tall += bins.TallEdge(b);
        cost += bins.Listed(b);
      }
      if (cost + tall > 0) tasks_.push_back({cost + tall, b});
    }
    std::sort(tasks_.begin(), tasks_.end(), [](const TFillTask& x, const TFillTask& y) {
      return x.Cost != y.Cost ? x.Cost > y.Cost : x.Block < y.Block;
    });
  }

  // Fills blocks of the waiting chunk while any is left to take.
  void TakeFillTasks(TRowFiller& filler) {
    if (!waiting_) return;
    const TWaiting& c = *waiting_;
    const int32_t height = v_.Picture.Height();
    for (;;) {
      const auto k = static_cast<std::size_t>(next_task_.fetch_add(1, std::memory_order_relaxed));
      if (k >= tasks_.size()) return;
      const int32_t b = tasks_[k].Block;
      const TRows rows = c.Blocks == 1 ? AllRows()
                                       : TRows{b << kBlockShift,
                                               std::min(((b + 1) << kBlockShift) - 1, height - 1)};
      for (int32_t m = 0; m < c.MadeBy; ++m)
        Bins(m, c.Set).ForBlock(b, [&](const TFillTriangle& t, const TChannelPlanes& planes) {
          FillRows(filler, t, planes, rows, v_, p_.Depth);
        });
    }
  }

  // Works out facets top - begin down to top - (end - 1) and adds their
  // triangles that lie in the picture to bins, each facet's (K0, K1, K2)
  // before its (K2, K3, K0); for the sink, keeps the worked facets and notes
  // which lie there. Returns where it stopped: end, or the first facet whose
  // steps fault.
  int32_t WorkOutAndBin(int32_t top, int32_t begin, int32_t end, TTriangleBins& bins) {
    TFacetShader shader(v_);
    TFacet aside;
    TWorkedFacet local;
    TFillTriangle t;
    TChannelPlanes planes;
    for (int32_t b = begin; b < end; ++b) {
      // With a sink, made here, by the worker that fills it in.
      TWorkedFacet& w = worked_ ? *::new (static_cast<void*>(worked_ + b)) TWorkedFacet : local;
      Prefetch(top - b);
      try {
        WorkOutFacet(v_, shader, p_.Look, top - b, facets_.Read(top - b, aside), w);
      } catch (const FloatFault&) {
        return b;  // the caller paints this facet step by step
      }
      const auto& c = w.Corners;
      const bool first = v_.TriangleInPicture(c[0].Pixel, c[1].Pixel, c[2].Pixel);
      const bool second = v_.TriangleInPicture(c[2].Pixel, c[3].Pixel, c[0].Pixel);
      if (worked_)
        in_picture_[static_cast<std::size_t>(b)] =
            static_cast<uint8_t>((first ? 1 : 0) | (second ? 2 : 0));
      if (first) {
        MakeTriangle(w, 0, 1, 2, t, planes);
        bins.Add(t, planes);
      }
      if (second) {
        MakeTriangle(w, 2, 3, 0, t, planes);
        bins.Add(t, planes);
      }
    }
    return end;
  }

  // Hands the sink the triangles of the first done worked facets, in order.
  void HandToSink(int32_t done) {
    for (int32_t b = 0; b < done; ++b) {
      const TWorkedFacet& f = worked_[static_cast<std::size_t>(b)];
      const uint8_t in = in_picture_[static_cast<std::size_t>(b)];
      Hand(f, 0, 1, 2, (in & 1) != 0);
      Hand(f, 2, 3, 0, (in & 2) != 0);
    }
  }

  // Hands the sink the worked facet's triangle of corners i, j and k; with
  // smooth shading, with their colours.
  void Hand(const TWorkedFacet& f, int i, int j, int k, bool painted) {
    TPaintedTriangle t;
    t.Colour = f.Colour;
    if (f.Smooth) {
      t.Colour = MeanColour(f.Levels[i], f.Levels[j], f.Levels[k]);
      t.Smooth = true;
      t.CornerColours = {RoundedColour(f.Levels[i]), RoundedColour(f.Levels[j]),
                         RoundedColour(f.Levels[k])};
    }
    t.Corners = {f.Corners[i].At, f.Corners[j].At, f.Corners[k].At};
    t.Filled = painted;
    p_.Sink->Painted(t);
  }

  // The facet that faults, step by step as PaintFacets paints it, and its
  // fault placed in the step as there.
  void PaintFaultingFacet(int32_t index) {
    TFacet aside;
    const TFacet& f = facets_.Read(index, aside);
    const auto& k = f.Corners;
    TWorkedFacet w;
    TFacetShader shader(v_);
    w.Colour = InFaultStep(TFaultStep::Shading, [&] { return shader.Shade(f, &w.Front); });
    ApplyLook(p_.Look, index, f, w);
    for (int c = 0; c < 4; ++c) w.Near[c] = Nearness(v_, k[c]);
    const auto [c0, c1, c2] =
        InFaultStep(TFaultStep::Projecting, [&] { return v_.ProjectTriangle(k[0], k[1], k[2]); });
    w.Corners[0] = c0;
    w.Corners[1] = c1;
    w.Corners[2] = c2;
    const TRows all = AllRows();
    TRowFiller& filler = Worker(0).Filler;
    TFillTriangle t;
    TChannelPlanes planes;
    if (Account(w, 0, 1, 2)) {
      MakeTriangle(w, 0, 1, 2, t, planes);
      FillRows(filler, t, planes, all, v_, p_.Depth);
    }
    w.Corners[3] = InFaultStep(TFaultStep::Projecting, [&] { return v_.ProjectCorner(k[3]); });
    if (Account(w, 2, 3, 0)) {
      MakeTriangle(w, 2, 3, 0, t, planes);
      FillRows(filler, t, planes, all, v_, p_.Depth);
    }
  }

  const TFinePainting& p_;
  TDraw3D& v_;
  const TFacetStore& facets_;
  const int32_t threads_;
  TFinePaintingScratch& scratch_;
  const int32_t chunk_limit_;
  const int32_t chunk_;
  // A chunk whose triangles wait to be filled: those in the bins of set
  // Set of pieces 0 to MadeBy - 1, listed by Blocks blocks of rows (one:
  // all rows, the triangles in order).
  struct TWaiting {
    int32_t MadeBy = 0, Set = 0, Blocks = 0;
    int64_t Triangles = 0;
  };
  std::optional<TWaiting> waiting_;
  // The set of bins the next chunk is listed in.
  int32_t next_set_ = 0;
  // The waiting chunk's blocks to fill, and the next to take.
  struct TFillTask {
    int64_t Cost;
    int32_t Block;
  };
  std::vector<TFillTask> tasks_;
  std::atomic<int32_t> next_task_{0};
  // The next piece of the chunk to work out.
  std::atomic<int32_t> next_piece_{0};
  // With a sink, the worked facets of a chunk: room that is not cleared
  // first, each facet made by the worker that works it out, so that the
  // room's pages are first touched by the workers at once.
  static_assert(std::is_trivially_destructible_v<TWorkedFacet>);
  std::unique_ptr<std::byte[]> worked_storage_;
  TWorkedFacet* worked_ = nullptr;
  // For each worked facet, bit 0 and 1: whether its first and second
  // triangle lie in the picture.
  std::vector<uint8_t> in_picture_;
};

}  // namespace

void PaintFacetsFine(const TFinePainting& p, const TFacetStore& facets, int32_t last) {
  ++p.Stats.Paintings;
  if (p.Sink) p.Sink->BeginPainting(2 * (static_cast<int64_t>(last) + 1));
  if (last < 0) return;
  if (p.Scratch) {
    TFinePainter(p, facets, last, *p.Scratch).Paint(last);
    return;
  }
  TFinePaintingScratch scratch;
  TFinePainter(p, facets, last, scratch).Paint(last);
}

}  // namespace quorvane
