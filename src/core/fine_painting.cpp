#include "core/fine_painting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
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

// One triangle to fill: its pixels, its colour and side, and its nearness
// as a plane over the picture, a * x + b * y + c, held between the corners',
// and how much it changes across a pixel.
// With smooth shading, each channel's plane: red, green, blue. MakeTriangle
// sets every member it reads, so nothing is cleared first (the channels are
// left unset for a flat triangle): a fine grid makes millions of these.
struct TFillTriangle {
  TPixelPoint P1, P2, P3;
  int32_t MinY, MaxY;  // its rows
  TRgb Colour;
  bool Front;
  bool Smooth;
  double A, B, C, Low, High, Slope;
  std::array<TLevelPlane, 3> Channels;
};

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

TFillTriangle MakeTriangle(const TWorkedFacet& f, int i, int j, int k) {
  TFillTriangle t;
  t.P1 = f.Corners[i].Pixel;
  t.P2 = f.Corners[j].Pixel;
  t.P3 = f.Corners[k].Pixel;
  t.MinY = std::min({t.P1.y, t.P2.y, t.P3.y});
  t.MaxY = std::max({t.P1.y, t.P2.y, t.P3.y});
  t.Colour = f.Colour;
  t.Front = f.Front;
  t.Smooth = f.Smooth;
  const TPicturePoint p0 = f.Corners[i].At, p1 = f.Corners[j].At, p2 = f.Corners[k].At;
  const double n0 = f.Near[i], n1 = f.Near[j], n2 = f.Near[k];
  t.Low = std::min({n0, n1, n2});
  t.High = std::max({n0, n1, n2});
  const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (f.Smooth) {
    const TLevels &l0 = f.Levels[i], &l1 = f.Levels[j], &l2 = f.Levels[k];
    t.Channels = {MakeLevelPlane(p0, p1, p2, area, l0.Red, l1.Red, l2.Red),
                  MakeLevelPlane(p0, p1, p2, area, l0.Green, l1.Green, l2.Green),
                  MakeLevelPlane(p0, p1, p2, area, l0.Blue, l1.Blue, l2.Blue)};
  }
  if (std::fabs(area) > 1e-9 && std::isfinite(area)) {
    t.A = ((n1 - n0) * (p2.y - p0.y) - (n2 - n0) * (p1.y - p0.y)) / area;
    t.B = ((p1.x - p0.x) * (n2 - n0) - (p2.x - p0.x) * (n1 - n0)) / area;
    t.C = n0 - t.A * p0.x - t.B * p0.y;
    // No more than the corners' own range, which the clamp holds it to: a
    // sliver's plane can be as steep as its rounding makes it.
    t.Slope = std::min(std::fabs(t.A) + std::fabs(t.B), t.High - t.Low);
    if (std::isfinite(t.C) && std::isfinite(t.Slope)) return t;
  }
  // A triangle seen edge on, or too large to place: its corners' mean, any
  // of them as near.
  t.A = t.B = 0.0;
  t.C = (n0 + n1 + n2) / 3.0;
  t.Slope = t.High - t.Low;
  return t;
}

// The picture's rows are filled in blocks of 8: a block's triangles one
// after the other in the painting's order, the block's pixels and depths
// staying in the processor's cache meanwhile; the blocks are dealt round the
// workers, each writing its own.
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
    const int32_t lo = std::max(t.MinY, rows.Y0), hi = std::min(t.MaxY, rows.Y1);
    if (lo > hi) return;
    const int32_t min_x = std::min({t.P1.x, t.P2.x, t.P3.x});
    const int32_t max_x = std::max({t.P1.x, t.P2.x, t.P3.x});
    if (max_x - min_x <= 1 && t.MaxY - t.MinY <= 1) {
      // Within two columns and two rows, each line of the outline is its two
      // ends alone, so a row's pixels run between the corners on it.
      for (int32_t y = lo; y <= hi; ++y) {
        int32_t x0 = max_x + 1, x1 = min_x - 1;
        for (const TPixelPoint& p : {t.P1, t.P2, t.P3})
          if (p.y == y) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
          }
        span(y, x0, x1);
      }
      return;
    }
    const std::size_t count = static_cast<std::size_t>(hi - lo) + 1;
    if (left_.size() < count) {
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
void FillBlended(TRowFiller& filler, const TFillTriangle& t, const TRows& rows, TPicture& picture,
                 TDepthBuffer* depth) {
  const TLevelPlane &r = t.Channels[0], &g = t.Channels[1], &b = t.Channels[2];
  filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
    const auto fy = static_cast<float>(y);
    const float row_r = r.B * fy + r.C, row_g = g.B * fy + g.C, row_b = b.B * fy + b.C;
    const double row_near = t.B * y + t.C;
    uint8_t* p = picture.ScanLine(y) + 3 * static_cast<std::size_t>(x0);
    for (int32_t x = x0; x <= x1; ++x, p += 3) {
      if (depth &&
          !depth->Take(x, y, std::clamp(t.A * x + row_near, t.Low, t.High), t.Slope, t.Front))
        continue;
      const auto fx = static_cast<float>(x);
      p[0] = static_cast<uint8_t>(std::clamp(b.A * fx + row_b, b.Low, b.High));
      p[1] = static_cast<uint8_t>(std::clamp(g.A * fx + row_g, g.Low, g.High));
      p[2] = static_cast<uint8_t>(std::clamp(r.A * fx + row_r, r.Low, r.High));
    }
  });
}

// Fills one triangle's rows given.
void FillRows(TRowFiller& filler, const TFillTriangle& t, const TRows& rows, TDraw3D& v,
              TDepthBuffer* depth) {
  TPicture& picture = v.Picture;
  if (t.Smooth) {
    FillBlended(filler, t, rows, picture, depth);
    return;
  }
  const auto put = [&](int32_t y, int32_t x) {
    uint8_t* p = picture.ScanLine(y) + 3 * static_cast<std::size_t>(x);
    p[0] = t.Colour.blue;
    p[1] = t.Colour.green;
    p[2] = t.Colour.red;
  };
  if (!depth) {
    filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
      for (int32_t x = x0; x <= x1; ++x) put(y, x);
    });
    return;
  }
  filler.Fill(t, rows, [&](int32_t y, int32_t x0, int32_t x1) {
    const double row = t.B * y + t.C;
    for (int32_t x = x0; x <= x1; ++x) {
      const double near = std::clamp(t.A * x + row, t.Low, t.High);
      if (depth->Take(x, y, near, t.Slope, t.Front)) put(y, x);
    }
  });
}

// Shades and projects facets top - begin down to top - (end - 1) into
// out[begin..end); returns where it stopped: end, or the first facet whose
// steps fault.
int32_t WorkOut(const TDraw3D& v, const TFacetStore& facets, const TSurfaceLook* look, int32_t top,
                int32_t begin, int32_t end, TWorkedFacet* out) {
  TFacetShader shader(v);
  int32_t b = begin;
  try {
    for (; b < end; ++b) {
      const TFacet& f = facets[top - b];
      const auto& k = f.Corners;
      // Made here, by the worker that fills it in.
      TWorkedFacet& w = *::new (static_cast<void*>(out + b)) TWorkedFacet;
      w.Colour = shader.Shade(f, &w.Front);
      ApplyLook(look, top - b, f, w);
      const auto [c0, c1, c2] = v.ProjectTriangle(k[0], k[1], k[2]);
      w.Corners = {c0, c1, c2, v.ProjectCorner(k[3])};
      for (int c = 0; c < 4; ++c) w.Near[c] = Nearness(v, k[c]);
    }
  } catch (const FloatFault&) {
    // The caller paints this facet step by step.
  }
  return b;
}

// One painting beyond the designed one, chunk by chunk, far to near.
class TFinePainter {
 public:
  TFinePainter(const TFinePainting& p, const TFacetStore& facets, int32_t last)
      : p_(p),
        v_(p.View),
        facets_(facets),
        threads_(std::max(1, p.Threads)),
        worked_count_(static_cast<std::size_t>(std::min(kChunk, last + 1))),
        worked_storage_(new std::byte[worked_count_ * sizeof(TWorkedFacet)]),
        worked_(reinterpret_cast<TWorkedFacet*>(worked_storage_.get())),
        in_picture_(worked_count_),
        made_(static_cast<std::size_t>(threads_)),
        fillers_(static_cast<std::size_t>(threads_)),
        stopped_(static_cast<std::size_t>(threads_)) {}

  void Paint(int32_t last) {
    // Far to near: after the sort the farthest facet is at index last.
    for (int32_t top = last; top >= 0;) {
      const int32_t count = std::min(kChunk, top + 1);
      const int32_t done = PaintChunk(top, count);
      top -= done;
      if (done == count) continue;
      PaintFaultingFacet(top);
      --top;  // not reached: the facet faults
    }
  }

 private:
  static constexpr int32_t kChunk = 32768;
  // The least triangles worth a fill worker.
  static constexpr int64_t kFillLeast = 2048;

  int32_t Blocks() const { return (v_.Picture.Height() + (1 << kBlockShift) - 1) >> kBlockShift; }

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

  // Works out the count facets from top down on the threads and fills those
  // before the first whose steps fault; returns how many were painted. Each
  // worker also tells which of its facets' triangles lie in the picture and
  // makes those, in the painting's order; the fill takes the workers' in
  // turn.
  int32_t PaintChunk(int32_t top, int32_t count) {
    const int32_t workers = WorkersFor(count, 1024, threads_);
    // The fill's workers are no more than for two triangles a facet: with
    // one, it takes the triangles as they come, and the blocks' lists are
    // not needed.
    const bool binned = WorkersFor(2 * static_cast<int64_t>(count), kFillLeast, threads_) > 1;
    RunWorkers(workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(count, w, workers);
      const auto begin = static_cast<int32_t>(part.Begin), end = static_cast<int32_t>(part.End);
      const int32_t stop = WorkOut(v_, facets_, p_.Look, top, begin, end, worked_);
      stopped_[static_cast<std::size_t>(w)] = stop;
      MakeTriangles(begin, stop, binned, made_[static_cast<std::size_t>(w)]);
    });
    int32_t done = count, made_by = workers;
    for (int32_t w = 0; w < workers; ++w)
      if (stopped_[static_cast<std::size_t>(w)] < WorkerPart(count, w, workers).End) {
        done = stopped_[static_cast<std::size_t>(w)];
        made_by = w + 1;
        break;
      }
    std::size_t triangles = 0;
    for (int32_t w = 0; w < made_by; ++w)
      triangles += made_[static_cast<std::size_t>(w)].Triangles.size();
    p_.Stats.Triangles += 2 * static_cast<int64_t>(done);
    p_.Stats.Filled += static_cast<int64_t>(triangles);
    if (p_.Sink) HandToSink(done);
    const int32_t fill_workers = WorkersFor(static_cast<int64_t>(triangles), kFillLeast, threads_);
    const int32_t height = v_.Picture.Height();
    if (fill_workers == 1) {
      const TRows all{0, height - 1};
      for (int32_t m = 0; m < made_by; ++m)
        for (const TFillTriangle& t : made_[static_cast<std::size_t>(m)].Triangles)
          FillRows(fillers_[0], t, all, v_, p_.Depth);
      return done;
    }
    const int32_t blocks = Blocks();
    RunWorkers(fill_workers, [&](int32_t w) {
      TRowFiller& filler = fillers_[static_cast<std::size_t>(w)];
      for (int32_t b = w; b < blocks; b += fill_workers) {
        const TRows rows{b << kBlockShift, std::min(((b + 1) << kBlockShift) - 1, height - 1)};
        for (int32_t m = 0; m < made_by; ++m)
          FillBlock(made_[static_cast<std::size_t>(m)], b, rows, filler);
      }
    });
    return done;
  }

  // One worker's triangles in the picture, in the painting's order, and,
  // when several workers fill, which of them each block of rows has: a
  // triangle over at most kBinnedBlocks blocks is listed in each of them, a
  // taller one in Tall, which every block looks through. Either list is in
  // the painting's order.
  struct TMade {
    std::vector<TFillTriangle> Triangles;
    std::vector<std::vector<uint32_t>> InBlock;
    std::vector<uint32_t> Tall;
  };
  static constexpr int32_t kBinnedBlocks = 4;

  // Fills the rows of block b with the worker's triangles over them, in
  // their order.
  void FillBlock(const TMade& made, int32_t b, const TRows& rows, TRowFiller& filler) {
    const std::vector<uint32_t>& in = made.InBlock[static_cast<std::size_t>(b)];
    const std::vector<uint32_t>& tall = made.Tall;
    // The block's triangles lie apart among the worker's: each is asked for
    // a few ahead of its fill.
    constexpr std::size_t kAhead = 8;
    std::size_t i = 0, j = 0;
    for (;;) {
      if (i + kAhead < in.size()) {
        const char* ahead = reinterpret_cast<const char*>(&made.Triangles[in[i + kAhead]]);
        for (std::size_t line = 0; line < sizeof(TFillTriangle); line += 64)
          __builtin_prefetch(ahead + line);
      }
      uint32_t next;
      if (i < in.size() && (j == tall.size() || in[i] < tall[j]))
        next = in[i++];
      else if (j < tall.size())
        next = tall[j++];
      else
        break;
      FillRows(filler, made.Triangles[next], rows, v_, p_.Depth);
    }
  }

  // Notes the worker's last triangle in the lists of the blocks it covers.
  static void Bin(TMade& made) {
    const auto index = static_cast<uint32_t>(made.Triangles.size() - 1);
    const TFillTriangle& t = made.Triangles.back();
    const int32_t first = t.MinY >> kBlockShift, last = t.MaxY >> kBlockShift;
    if (last - first >= kBinnedBlocks) {
      made.Tall.push_back(index);
      return;
    }
    for (int32_t b = first; b <= last; ++b)
      made.InBlock[static_cast<std::size_t>(b)].push_back(index);
  }

  // The triangles of worked facets [begin, end) that lie in the picture, in
  // order, each facet's (K0, K1, K2) before its (K2, K3, K0); notes for the
  // sink which lie there.
  void MakeTriangles(int32_t begin, int32_t end, bool binned, TMade& made) {
    made.Triangles.clear();
    made.Tall.clear();
    made.InBlock.resize(binned ? static_cast<std::size_t>(Blocks()) : 0);
    for (std::vector<uint32_t>& in : made.InBlock) in.clear();
    // At most two a facet: reserved so, the workers' lists together hold no
    // more than one list for the chunk would, rather than each doubling.
    made.Triangles.reserve(2 * static_cast<std::size_t>(end - begin));
    for (int32_t b = begin; b < end; ++b) {
      const TWorkedFacet& f = worked_[static_cast<std::size_t>(b)];
      const auto& c = f.Corners;
      const bool first = v_.TriangleInPicture(c[0].Pixel, c[1].Pixel, c[2].Pixel);
      const bool second = v_.TriangleInPicture(c[2].Pixel, c[3].Pixel, c[0].Pixel);
      in_picture_[static_cast<std::size_t>(b)] =
          static_cast<uint8_t>((first ? 1 : 0) | (second ? 2 : 0));
      if (first) {
        made.Triangles.push_back(MakeTriangle(f, 0, 1, 2));
        if (binned) Bin(made);
      }
      if (second) {
        made.Triangles.push_back(MakeTriangle(f, 2, 3, 0));
        if (binned) Bin(made);
      }
    }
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
    const TFacet& f = facets_[index];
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
    const TRows all{0, v_.Picture.Height() - 1};
    if (Account(w, 0, 1, 2)) FillRows(fillers_[0], MakeTriangle(w, 0, 1, 2), all, v_, p_.Depth);
    w.Corners[3] = InFaultStep(TFaultStep::Projecting, [&] { return v_.ProjectCorner(k[3]); });
    if (Account(w, 2, 3, 0)) FillRows(fillers_[0], MakeTriangle(w, 2, 3, 0), all, v_, p_.Depth);
  }

  const TFinePainting& p_;
  TDraw3D& v_;
  const TFacetStore& facets_;
  const int32_t threads_;
  // The worked facets of a chunk: room that is not cleared first, each
  // facet made by the worker that works it out, so that the room's pages
  // are first touched by the workers at once (a few MB a painting).
  static_assert(std::is_trivially_destructible_v<TWorkedFacet>);
  std::size_t worked_count_;
  std::unique_ptr<std::byte[]> worked_storage_;
  TWorkedFacet* worked_;
  // For each worked facet, bit 0 and 1: whether its first and second
  // triangle lie in the picture.
  std::vector<uint8_t> in_picture_;
  std::vector<TMade> made_;
  std::vector<TRowFiller> fillers_;
  std::vector<int32_t> stopped_;
};

}  // namespace

void PaintFacetsFine(const TFinePainting& p, const TFacetStore& facets, int32_t last) {
  ++p.Stats.Paintings;
  if (p.Sink) p.Sink->BeginPainting(2 * (static_cast<int64_t>(last) + 1));
  if (last < 0) return;
  TFinePainter(p, facets, last).Paint(last);
}

}  // namespace quorvane
