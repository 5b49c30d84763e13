#include "core/facets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/portable.h"
#include "core/settings.h"

namespace quorvane {

static_assert(std::is_trivially_copyable_v<TFacet> && std::is_trivially_destructible_v<TFacet>,
              "the store is raw zeroed memory");

TFacetStore::TFacetStore() : facets_(static_cast<TFacet*>(std::calloc(Capacity, sizeof(TFacet)))) {
  if (!facets_) throw std::bad_alloc();
}

void TFacetStore::SetRoom(int32_t facets) {
  const int32_t room = std::max(Capacity, facets);
  if (room == room_) return;
  const auto block = [](int32_t n) {
    return static_cast<TFacet*>(std::calloc(static_cast<std::size_t>(n), sizeof(TFacet)));
  };
  facets_.reset();
  size_ = 0;
  facets_.reset(block(room));
  room_ = room;
  if (facets_) return;
  // Without the room asked for, the store keeps the designed room.
  facets_.reset(block(Capacity));
  room_ = Capacity;
  if (!facets_) std::abort();  // not even the designed store's 5 MB
  throw std::bad_alloc();
}

void TFacetStore::Free::operator()(TFacet* p) const { std::free(p); }

double FacetDepth(const TPoint3D& eye, const TPoint3D& k) {
  const double dx = FSub(eye.x, k.x);
  const double dy = FSub(eye.y, k.y);
  const double dz = FSub(eye.z, k.z);
  return FAdd(FAdd(FMul(dx, dx), FMul(dy, dy)), FMul(dz, dz));
}

std::array<TPoint3D, 4> AxisRibbonCorners(int32_t i) {
  // From z = -7 to 3.5 in pieces of 0.5, the corners stored row by row.
  const double z0 = FSub(FMul(0.5, i), 7.0);
  const double z1 = FSub(FMul(0.5, i + 1), 7.0);
  return {TPoint3D{0.05, -0.05, z0}, TPoint3D{0.05, 0.05, z0}, TPoint3D{0.05, -0.05, z1},
          TPoint3D{0.05, 0.05, z1}};
}

bool IsAxisRibbonFacet(const TFacet& facet) {
  for (int32_t i = 0; i < RibbonFacets; ++i) {
    const std::array<TPoint3D, 4> ribbon = AxisRibbonCorners(i);
    bool same = true;
    for (std::size_t k = 0; k < 4 && same; ++k)
      same = facet.Corners[k].x == ribbon[k].x && facet.Corners[k].y == ribbon[k].y &&
             facet.Corners[k].z == ribbon[k].z;
    if (same) return true;
  }
  return false;
}

void AddAxisRibbon(TFacetStore& facets, const TPoint3D& eye) {
  facets.Clear();
  for (int32_t i = 0; i < RibbonFacets; ++i) {
    TFacet f;
    f.Corners = AxisRibbonCorners(i);
    f.Depth = FacetDepth(eye, f.Corners[0]);
    facets.Append(f);
  }
}

void TSurfaceFormulas::SetTexts(std::string_view x, std::string_view y, std::string_view z) {
  texts_[0].assign(x);
  texts_[1].assign(y);
  texts_[2].assign(z);
}

void TSurfaceFormulas::Record() {
  for (std::size_t i = 0; i < 3; ++i) formulas_[i].SetText(texts_[i]);
}

TFaultPlace FormulaFaultPlace(std::size_t i, const TCalculForm& form) {
  TFaultPlace place;
  place.Where = TFaultPlace::TWhere::Formula;
  place.Field = PanelFieldIndex(&TPanelTexts::EditRovX) + static_cast<int32_t>(i);
  place.R = form.R;
  place.S = form.S;
  return place;
}

std::string FormulaReportWords(const TFormulaReport& report) {
  return report.Message->Czech + std::string(": ") + report.Message->English +
         " (at r = " + ShortestDigits(report.R) + ", s = " + ShortestDigits(report.S) + ")";
}

// Inline in the corner's evaluation: it runs 12 times a facet.
[[gnu::always_inline]] inline double TSurfaceFormulas::Evaluate(std::size_t i,
                                                                const TCalculForm& form) {
  TFormulaReport& report = reports_[i];
  const TEvaluation e = EvaluatePlaced(formulas_[i], i, form);
  if (e.Message != nullptr && !report.Failed()) [[unlikely]] {
    report.Message = e.Message;
    report.R = form.R;
    report.S = form.S;
  }
  return e.Value;
}

namespace {

void EvaluateCorner(TSurfaceFormulas& formulas, const TCalculForm& form, TPoint3D& corner) {
  corner.x = formulas.Evaluate(0, form);
  corner.y = formulas.Evaluate(1, form);
  corner.z = formulas.Evaluate(2, form);
}

// One mesh facet around the parameter square (r, s), (r, s + ds),
// (r + dr, s + ds), (r + dr, (s + ds) - ds); leaves R at (r + dr) - dr and S
// at ((s + ds) - ds) + ds, each step stored before the next.
void MakeMeshFacet(TFacet& f, const TDraw3D& v, TCalculForm& c, TSurfaceFormulas& formulas) {
  EvaluateCorner(formulas, c, f.Corners[0]);
  f.Depth = FacetDepth(v.Eye, f.Corners[0]);
  c.S = FAdd(c.S, v.SStep);
  EvaluateCorner(formulas, c, f.Corners[1]);
  c.R = FAdd(c.R, v.RStep);
  EvaluateCorner(formulas, c, f.Corners[2]);
  c.S = FSub(c.S, v.SStep);
  EvaluateCorner(formulas, c, f.Corners[3]);
}

}  // namespace

void AddStrip(TFacetStore& facets, const TDraw3D& v, TCalculForm& c, TSurfaceFormulas& formulas,
              TDrawStats& stats) {
  formulas.Record();
  c.S = v.S1;
  ++stats.Strips;
  while (!facets.Full()) {
    const double s_before = c.S;
    // Made in place: a fault leaves it unheld, behind the facets held.
    MakeMeshFacet(facets.Next(), v, c, formulas);
    facets.Append();
    c.R = FSub(c.R, v.RStep);
    c.S = FAdd(c.S, v.SStep);
    // A zero or negative step, or one that rounding absorbs, would never take
    // s beyond S2: such a strip ends after its facet.
    if (c.S > v.S2 || !(c.S > s_before)) break;
  }
}

void BuildMesh(TFacetStore& facets, const TDraw3D& v, TCalculForm& c, TSurfaceFormulas& formulas,
               TDrawStats& stats) {
  c.R = v.R1;
  for (;;) {
    const double r_before = c.R;
    AddStrip(facets, v, c, formulas, stats);
    c.R = FAdd(c.R, v.RStep);
    if (c.R > v.R2 || !(c.R > r_before) || facets.Full()) break;
  }
}

namespace {

// Hoare's partition around the middle key's depth, on keys lo to hi. The two
// parts are disjoint, so sorting the smaller one first by recursion and the
// larger one in the loop gives the same order as sorting left then right,
// with a stack depth of at most log2 of the count.
void SortKeys(TFacetSortKey* keys, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const double pivot = keys[(lo + hi) / 2].Depth;
    int32_t i = lo, j = hi;
    do {
      while (keys[i].Depth < pivot) ++i;
      while (keys[j].Depth > pivot) --j;
      if (i <= j) {
        std::swap(keys[i], keys[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) SortKeys(keys, lo, j);
      lo = i;
    } else {
      if (i < hi) SortKeys(keys, i, hi);
      hi = j;
    }
  }
}

// A Double's bits as an unsigned number that orders as the Doubles do: the
// sign bit set for positive values, every bit flipped for negative ones
// (-0 comes just before +0).
uint64_t OrderedBits(double x) {
  const uint64_t bits = BitCast<uint64_t>(x);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// Orders the keys ascending by depth with a radix sort of their ordered bits,
// a byte a pass, skipping the bytes that all keys share. When no two depths
// are equal the ascending order is the only one, and so the one the quicksort
// makes, and the sort returns true. Facets of equal depth are ordered by the
// quicksort's own steps: then it returns false, the keys left in some order.
bool SortDistinctKeys(std::vector<TFacetSortKey>& keys, std::vector<TFacetSortKey>& scratch) {
  constexpr int kBytes = 8;
  const std::size_t n = keys.size();
  std::array<std::array<uint32_t, 256>, kBytes> counts{};
  for (const TFacetSortKey& key : keys) {
    const uint64_t bits = OrderedBits(key.Depth);
    for (int b = 0; b < kBytes; ++b) ++counts[b][(bits >> (8 * b)) & 0xFF];
  }
  scratch.resize(n);
  const uint64_t first = OrderedBits(keys[0].Depth);
  for (int b = 0; b < kBytes; ++b) {
    auto& count = counts[b];
    if (count[(first >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
    uint32_t start = 0;
    for (uint32_t& c : count) start += std::exchange(c, start);  // each byte's first slot
    for (const TFacetSortKey& key : keys)
      scratch[count[(OrderedBits(key.Depth) >> (8 * b)) & 0xFF]++] = key;
    keys.swap(scratch);
  }
  for (std::size_t k = 1; k < n; ++k)
    if (!(keys[k - 1].Depth < keys[k].Depth)) return false;
  return true;
}

}  // namespace

void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  TFacetStore::CheckIndex(lo, facets.size_);
  TFacetStore::CheckIndex(hi, facets.size_);
  // The comparisons and swaps of the quicksort depend on the depths alone,
  // so running it on (depth, position) keys instead of the 104-byte facets
  // gives the same arrangement: key k names the facet that ends at lo + k.
  const int32_t n = hi - lo + 1;
  auto& keys = facets.sort_keys_;
  const auto take_keys = [&] {
    // Both buffers grow together, whichever sort runs, so that the store's
    // memory depends on the largest sort alone.
    keys.resize(static_cast<std::size_t>(n));
    facets.sort_scratch_.resize(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) keys[k] = {facets[lo + k].Depth, k};
  };
  take_keys();
  // A few hundred facets and more: linear passes instead of the quicksort's
  // comparisons, whose branches the processor cannot foresee. With a tie,
  // the quicksort itself runs on the keys as they came.
  constexpr int32_t kRadixFrom = 256;
  const bool try_radix = n >= kRadixFrom && !facets.last_sort_had_ties_;
  if (try_radix && SortDistinctKeys(keys, facets.sort_scratch_)) {
    facets.last_sort_had_ties_ = false;
  } else {
    if (try_radix) take_keys();
    SortKeys(keys.data(), 0, n - 1);
    bool ties = false;
    for (int32_t k = 1; k < n && !ties; ++k) ties = !(keys[k - 1].Depth < keys[k].Depth);
    facets.last_sort_had_ties_ = ties;
  }
  // Each cycle of the arrangement is followed once with one facet held
  // aside, so every facet is copied once; a placed key names itself.
  TFacet* const f = facets.facets_.get() + lo;
  for (int32_t start = 0; start < n; ++start) {
    if (keys[start].From == start) continue;
    const TFacet held = f[start];
    int32_t to = start;
    for (;;) {
      const int32_t from = keys[to].From;
      keys[to].From = to;
      if (from == start) {
        f[to] = held;
        break;
      }
      f[to] = f[from];
      to = from;
    }
  }
}

}  // namespace quorvane
