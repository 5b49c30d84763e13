#include "core/look.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/draw3d.h"
#include "core/facets.h"
#include "core/painting.h"
#include "core/parallel.h"
#include "core/portable.h"

namespace quorvane {

// The look's arithmetic is its own: plain Doubles, whose overflow gives an
// infinity that is caught below, never a fault. The designed shading still
// runs for every facet first, so a drawing faults where it faults without
// the look.
namespace {

TPoint3D Minus(const TPoint3D& a, const TPoint3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TPoint3D CrossOf(const TPoint3D& a, const TPoint3D& b) {
  return {a.y * b.z - b.y * a.z, b.x * a.z - a.x * b.z, a.x * b.y - b.x * a.y};
}

double DotOf(const TPoint3D& a, const TPoint3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool IsFinite(const TPoint3D& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

TLevels Levels(TRgb c) {
  return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

TLevels Scaled(const TLevels& c, float a) { return {c.Red * a, c.Green * a, c.Blue * a}; }

// Brightness as the eye weighs the channels (Rec. 709).
float Luma(const TLevels& c) { return 0.2126F * c.Red + 0.7152F * c.Green + 0.0722F * c.Blue; }

// The designed light rule's cosine between the light and a normal, given
// their lengths, with the designed steps (CosAngle's): 0 for a vector too
// short to have a direction, or one too long to measure.
double LightCosine(const TPoint3D& light, double light_length, const TPoint3D& normal,
                   double length) {
  constexpr double kShort = 1e-25;
  if (light_length < kShort) return 0.0;
  if (length < kShort) return 0.0;
  const double c = DotOf(light, normal) / light_length / length;
  return std::isfinite(c) ? c : 0.0;
}

double Length(const TPoint3D& a) { return std::sqrt(DotOf(a, a)); }

double LightCosine(const TPoint3D& light, const TPoint3D& normal) {
  return LightCosine(light, Length(light), normal, Length(normal));
}

// The designed shading's product of a colour and the cosine, truncated.
TRgb Lit(const TLevels& c, double a) {
  const auto level = [a](float v) {
    return static_cast<uint8_t>(std::clamp(a * static_cast<double>(v), 0.0, 255.0));
  };
  return {level(c.Red), level(c.Green), level(c.Blue)};
}

constexpr TLevels NoNormal{-1.0F, -1.0F, -1.0F};

}  // namespace

bool LooksBeyondDesign(const TFineOptions& o) {
  return o.Shading != TShading::Flat || o.ColourBy != TColourBy::Sides || o.Front || o.Back;
}

bool LookNeedsGrid(const TFineOptions& o) {
  return o.Shading != TShading::Flat || o.ColourBy != TColourBy::Sides;
}

int32_t StripLength(const TDraw3D& v, int32_t room) {
  // AddStrip's steps of s; the mesh raised any fault they raise before this.
  double s = v.S1;
  int32_t n = 0;
  while (n < room) {
    const double before = s;
    ++n;
    const double s1 = s + v.SStep;
    const double s2 = s1 - v.SStep;
    s = s2 + v.SStep;
    if (s > v.S2 || !(s > before)) break;
  }
  return std::max(n, 1);
}

bool TSurfaceLook::Keeps(const TFineOptions& options, const TPoint3D& light, int32_t strip_length,
                         uint64_t mesh) const {
  const auto same = [](double a, double b) { return BitCast<uint64_t>(a) == BitCast<uint64_t>(b); };
  // Of the options, the depth, the threads, the road and the background
  // change no corner's colour; every other one is compared, the grid's too.
  TFineOptions read = options;
  read.Depth = options_.Depth;
  read.Threads = options_.Threads;
  read.Road = options_.Road;
  read.Background = options_.Background;
  return mesh != 0 && mesh == mesh_ && read == options_ && same(light.x, light_.x) &&
         same(light.y, light_.y) && same(light.z, light_.z) && strip_length == strip_length_;
}

namespace {

// Sizes a buffer for n items, leaving them unwritten; one much larger than
// needed (after a finer grid) is given back first.
template <class Buffer>
void Fit(Buffer& buffer, std::size_t n) {
  if (n > buffer.capacity() || n < buffer.capacity() / 4) Buffer().swap(buffer);
  buffer.resize(n);
}

}  // namespace

namespace {

// A cell of the grid as the corners around it see it: the area vector of
// the facet that made it (nothing when not finite) and the z of its corners
// K0 to K3; Made false for a cell never made.
struct TCell {
  TPoint3D Area;
  std::array<double, 4> Z;
  bool Made = false;
};

TCell CellOf(const TFacet& facet) {
  const auto& k = facet.Corners;
  const TPoint3D area = CrossOf(Minus(k[1], k[3]), Minus(k[2], k[0]));
  return {IsFinite(area) ? area : TPoint3D{}, {k[0].z, k[1].z, k[2].z, k[3].z}, true};
}

// The columns of corners a worker takes at a time down its rows, so that
// the cells of two rows of them stay in cache.
constexpr int32_t kCornerColumns = 512;

}  // namespace

void TSurfaceLook::Prepare(const TFineOptions& options, const TDraw3D& v, const TFacetStore& facets,
                           const TFacetPlaces& places, int32_t strip_length, int32_t threads,
                           uint64_t mesh) {
  strip_length = std::max(strip_length, 1);
  corners_were_kept_ = Keeps(options, v.LightDir, strip_length, mesh);
  if (corners_were_kept_) return;
  mesh_ = 0;  // until the corners are whole
  options_ = options;
  smooth_ = options.Shading == TShading::Smooth;
  strip_length_ = strip_length;
  light_ = v.LightDir;
  front_ = Levels(options.Front.value_or(FrontFaceColor));
  back_ = Levels(options.Back.value_or(BackFaceColor));
  dark_ = Luma(front_) > 0.0F ? Luma(back_) / Luma(front_) : 1.0F;
  if (!LookNeedsGrid(options)) {
    corner_t_.clear();
    corner_lit_.clear();
    mesh_ = mesh;
    return;
  }

  const int32_t length = strip_length_;
  const int32_t shift = places.Shift;
  const int32_t held =
      places.AsMade ? facets.Size()
                    : std::min<int32_t>(facets.Size(), static_cast<int32_t>(places.Of.size()));
  // The facets of the grid, from each of which the least and greatest z of
  // its corners is taken on the workers: those from the ribbon's on, in a
  // store as made; else every one at a place on the grid.
  const int32_t from = places.AsMade ? std::min(std::max(shift, 0), held) : 0;
  struct TSpan {
    int32_t Strips = 0;
    double Low = std::numeric_limits<double>::infinity(), High = -Low;
  };
  const int32_t facet_workers = WorkersFor(held - from, 8192, threads);
  std::vector<TSpan> spans(static_cast<std::size_t>(facet_workers));
  // A store as made needs the pass for the z range alone.
  if (!places.AsMade || options.ColourBy == TColourBy::Z)
    RunWorkers(facet_workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(held - from, w, facet_workers);
      TSpan span;
      TFacet aside;
      for (auto i = static_cast<int32_t>(from + part.Begin); i < from + part.End; ++i) {
        if (!places.AsMade) {
          const int32_t p = places.Of[static_cast<std::size_t>(i)] - shift;
          if (p < 0) continue;
          span.Strips = std::max(span.Strips, p / length + 1);
        }
        for (const TPoint3D& k : facets.Read(i, aside).Corners) {
          span.Low = std::min(span.Low, k.z);
          span.High = std::max(span.High, k.z);
        }
      }
      spans[static_cast<std::size_t>(w)] = span;
    });
  // The strips of the grid; a strip made twice, as a build-up makes the
  // strip at each frame's start, counts once.
  int32_t strips = places.AsMade && held > from ? (held - 1 - shift) / length + 1 : 0;
  double z_low = std::numeric_limits<double>::infinity(), z_high = -z_low;
  for (const TSpan& span : spans) {
    strips = std::max(strips, span.Strips);
    z_low = std::min(z_low, span.Low);
    z_high = std::max(z_high, span.High);
  }
  const double z_range = z_high - z_low;
  const double light_length = Length(light_);

  // Each cell of the grid, strip by strip: the last of the store's facets
  // that made it (of a strip made twice, the later), -1 for none, each
  // worker marking the cells of its facets after all have cleared their
  // part. A store as made has cell p from facet p + shift, while held; the
  // table is needed only otherwise, and only here.
  const std::size_t cells = static_cast<std::size_t>(strips) * length;
  TBuffer<int32_t> cell_facet(places.AsMade ? 0 : cells);
  if (!places.AsMade) {
    const int32_t cell_workers = WorkersFor(static_cast<int64_t>(cells), 16384, threads);
    RunWorkers(cell_workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(static_cast<int64_t>(cells), w, cell_workers);
      std::fill(cell_facet.begin() + part.Begin, cell_facet.begin() + part.End, -1);
    });
    RunWorkers(facet_workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(held, w, facet_workers);
      for (auto i = static_cast<int32_t>(part.Begin); i < part.End; ++i) {
        const int32_t p = places.Of[static_cast<std::size_t>(i)] - shift;
        if (p < 0) continue;
        // The compiler's atomic builtins, as std::atomic_ref would (the web
        // build's C++ library has none).
        int32_t* const cell = &cell_facet[static_cast<std::size_t>(p)];
        int32_t marked = __atomic_load_n(cell, __ATOMIC_RELAXED);
        while (marked < i && !__atomic_compare_exchange_n(cell, &marked, i, true, __ATOMIC_RELAXED,
                                                          __ATOMIC_RELAXED)) {
        }
      }
    });
  }
  // The cell at strip a, step b of it as its facet made it.
  const auto cell_at = [&](int32_t a, int32_t b, TFacet& aside) {
    if (a < 0 || b < 0 || a >= strips || b >= length) return TCell{};
    const int64_t p = int64_t{a} * length + b;
    const int64_t i = places.AsMade ? p + shift : cell_facet[static_cast<std::size_t>(p)];
    if (i < 0 || i >= held) return TCell{};
    return CellOf(facets.Read(static_cast<int32_t>(i), aside));
  };

  const int32_t columns = length + 1;
  const int32_t rows = strips + 1;
  const std::size_t corners = static_cast<std::size_t>(rows) * columns;
  // The corners are shared among the workers by bands of rows, and a band's
  // columns among several workers when the rows are fewer than they; each
  // corner's colour is its own, the same on any number of them.
  const int32_t workers =
      static_cast<int32_t>(std::clamp<std::size_t>(corners / 8192, 1, std::max(threads, 1)));
  const int32_t bands = std::min(rows, workers);
  const int32_t column_parts = std::max(1, std::min(columns, workers / bands));
  // At each corner: its normal, the sum of the area vectors of the cells
  // around it (a cell never made, beyond the grid's edge or after a fault,
  // or one collapsed entirely adds nothing: the normal comes from the cells
  // that remain); its place between the least and the greatest value; and
  // by the designed light rule its colour on either side, the side the eye
  // sees lit when the light falls on it, black otherwise. A cell's area
  // vector is (K1 - K3) x (K2 - K0), the cross product of its diagonals,
  // twice its area, turned as the facet's own normal (K2 - K1) x (K0 - K1),
  // and still right where one edge of the cell has collapsed to a point, as
  // at a pole. Each worker takes its columns a few hundred at a time down
  // its rows, working each cell out once for the two rows of corners it
  // touches.
  Fit(corner_t_, corners);
  const auto to_corner = [](const TLevels& c, TLitSide side) {
    return TCornerLevels{c.Red, c.Green, c.Blue, side};
  };
  Fit(corner_lit_, smooth_ ? corners : 0);
  // The colours of corner (a, b), c, from the cells around it.
  const auto work_out = [&](int32_t a, int32_t b, std::size_t c, const TCell& k0_cell,
                            const TCell& k1_cell, const TCell& k2_cell, const TCell& k3_cell) {
    TPoint3D n;
    double z = 0.0;
    bool found = false;
    // The cells with this corner as their K0, K1, K2 and K3.
    const TCell* const around[4] = {&k0_cell, &k1_cell, &k2_cell, &k3_cell};
    for (int q = 0; q < 4; ++q) {
      const TCell& cell = *around[q];
      if (!cell.Made) continue;
      n = {n.x + cell.Area.x, n.y + cell.Area.y, n.z + cell.Area.z};
      if (!found) z = cell.Z[static_cast<std::size_t>(q)];
      found = true;
    }
    double t = 0.0;
    if (options.ColourBy == TColourBy::Z)
      t = z_range > 0.0 && std::isfinite(z_range) ? (z - z_low) / z_range : 0.5;
    else if (options.ColourBy == TColourBy::R)
      t = static_cast<double>(a) / std::max(strips, 1);
    else if (options.ColourBy == TColourBy::S)
      t = static_cast<double>(b) / length;
    corner_t_[c] = static_cast<float>(t);
    if (!smooth_) return;
    const double length_n = Length(n);
    if (!(length_n > 0.0) || !std::isfinite(length_n)) {
      corner_lit_[c] = to_corner(NoNormal, TLitSide::Neither);
      return;
    }
    const auto cl = static_cast<float>(LightCosine(light_, light_length, n, length_n));
    const TLitSide side = cl > 0.0F   ? TLitSide::Front
                          : cl < 0.0F ? TLitSide::Back
                                      : TLitSide::Neither;
    corner_lit_[c] = to_corner(side == TLitSide::Front  ? Scaled(Base(true, corner_t_[c]), cl)
                               : side == TLitSide::Back ? Scaled(Base(false, corner_t_[c]), -cl)
                                                        : TLevels{},
                               side);
  };
  RunWorkers(bands * column_parts, [&](int32_t w) {
    const TWorkerPart band = WorkerPart(rows, w / column_parts, bands);
    const TWorkerPart part = WorkerPart(columns, w % column_parts, column_parts);
    // The cells of the row of corners before and of this one, from the
    // column before the first corner's on.
    std::vector<TCell> above(kCornerColumns + 1), below(kCornerColumns + 1);
    TFacet aside;  // a compact store's facet, put together
    for (int64_t first = part.Begin; first < part.End; first += kCornerColumns) {
      const auto b0 = static_cast<int32_t>(first);
      const auto count = static_cast<int32_t>(std::min<int64_t>(kCornerColumns, part.End - first));
      const auto a0 = static_cast<int32_t>(band.Begin);
      for (int32_t k = 0; k <= count; ++k) above[k] = cell_at(a0 - 1, b0 - 1 + k, aside);
      for (int32_t a = a0; a < band.End; ++a) {
        for (int32_t k = 0; k <= count; ++k) below[k] = cell_at(a, b0 - 1 + k, aside);
        for (int32_t k = 0; k < count; ++k)
          work_out(a, b0 + k, static_cast<std::size_t>(a) * columns + b0 + k, below[k + 1],
                   below[k], above[k], above[k + 1]);
        above.swap(below);
      }
    }
  });
  mesh_ = mesh;
}

void TSurfaceLook::Place(const TFacetPlaces& places, int32_t held) {
  places_ = places;
  held_ = places.AsMade ? held : std::min<int32_t>(held, static_cast<int32_t>(places.Of.size()));
}

bool TSurfaceLook::FacetCorners(int32_t i, std::array<int32_t, 4>& corners) const {
  if (i < 0 || i >= held_ || corner_t_.empty()) return false;
  const int32_t p = (places_.AsMade ? i : places_.Of[static_cast<std::size_t>(i)]) - places_.Shift;
  if (p < 0) return false;
  corners = CornersOfPlace(p);
  return true;
}

void TSurfaceLook::Prefetch(int32_t i) const {
  std::array<int32_t, 4> at;
  if (!smooth_ || !FacetCorners(i, at)) return;
  // K0 and K1 stand side by side, as do K3 and K2 a row of corners on.
  for (const int32_t c : {at[0], at[3]}) {
    __builtin_prefetch(&corner_lit_[static_cast<std::size_t>(c)]);
    __builtin_prefetch(&corner_lit_[static_cast<std::size_t>(c) + 1]);
  }
}

std::array<int32_t, 4> TSurfaceLook::CornersOfPlace(int32_t p) const {
  const int32_t columns = strip_length_ + 1;
  const int32_t first = (p / strip_length_) * columns + p % strip_length_;
  // K0 at (r, s), K1 at (r, s + ds), K2 at (r + dr, s + ds), K3 at (r + dr, s).
  return {first, first + 1, first + columns + 1, first + columns};
}

TLevels TSurfaceLook::Base(bool front, float t) const {
  if (options_.ColourBy == TColourBy::Sides) return front ? front_ : back_;
  const TLevels c = PaletteColour(options_.Palette, t);
  return front ? c : Scaled(c, dark_);
}

TRgb TSurfaceLook::FacetColour(int32_t i, const TFacet& facet, bool front, TRgb shaded) const {
  std::array<int32_t, 4> at;
  const bool on_grid = FacetCorners(i, at);
  const bool by_palette = on_grid && options_.ColourBy != TColourBy::Sides;
  // The designed colours of a side, and the ribbon's, are the designed
  // shading's own.
  if (!by_palette && !(front ? options_.Front : options_.Back)) return shaded;
  float t = 0.0F;
  if (by_palette) {
    for (const int32_t c : at) t += corner_t_[static_cast<std::size_t>(c)];
    t *= 0.25F;
  }
  const TLevels base = by_palette ? Base(front, t) : (front ? front_ : back_);
  const auto& k = facet.Corners;
  const double cl = LightCosine(light_, CrossOf(Minus(k[2], k[1]), Minus(k[0], k[1])));
  if ((cl > 0.0 && front) || (cl < 0.0 && !front)) return Lit(base, std::fabs(cl));
  return TRgb{0, 0, 0};
}

std::array<TLevels, 4> TSurfaceLook::CornerColours(int32_t i, const TFacet& facet, bool front,
                                                   TRgb shaded) const {
  std::array<int32_t, 4> at;
  std::array<TLevels, 4> out;
  if (!smooth_ || !FacetCorners(i, at)) {
    out.fill(Levels(FacetColour(i, facet, front, shaded)));
    return out;
  }
  const TLitSide seen = front ? TLitSide::Front : TLitSide::Back;
  bool flat_known = false;
  TLevels flat;
  for (int q = 0; q < 4; ++q) {
    const auto c = static_cast<std::size_t>(at[q]);
    const TCornerLevels& held = corner_lit_[c];
    if (held.Red >= 0.0F) {
      out[q] = held.Side == seen ? TLevels{held.Red, held.Green, held.Blue} : TLevels{};
      continue;
    }
    if (!flat_known) {
      flat = Levels(FacetColour(i, facet, front, shaded));
      flat_known = true;
    }
    out[q] = flat;
  }
  return out;
}

}  // namespace quorvane
