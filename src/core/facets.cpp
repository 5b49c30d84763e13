#include "core/facets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/parallel.h"
#include "core/portable.h"
#include "core/settings.h"

namespace quorvane {

static_assert(std::is_trivially_copyable_v<TFacet> && std::is_trivially_destructible_v<TFacet>,
              "the store is raw zeroed memory");

static_assert(sizeof(TFacetCorners) == 24 && std::is_trivially_copyable_v<TFacetCorners>,
              "a compact facet is its depth and four points' places");

namespace {

// Zeroed room for n facets: the designed store in small pages.
TPageBlock FacetBlock(int32_t n) {
  return TPageBlock(static_cast<std::size_t>(n) * sizeof(TFacet), TPageBlock::TPages::Small);
}

// A compact store's points for a room: four a facet, for facets that share
// no corner.
int64_t PointRoom(int32_t room) { return 4 * int64_t{room}; }

}  // namespace

TFacetStore::TFacetStore()
    : block_(FacetBlock(Capacity)), facets_(reinterpret_cast<TFacet*>(block_.Data())) {}

void TFacetStore::SetRoom(int32_t facets, bool compact) {
  const int32_t room = std::max(Capacity, facets);
  compact = compact || room > Capacity;
  if (room == room_ && compact == Compact()) return;
  block_ = TPageBlock();
  point_block_ = TPageBlock();
  facets_ = nullptr;
  records_ = nullptr;
  points_ = nullptr;
  size_ = 0;
  points_used_.store(0, std::memory_order_relaxed);
  ForgetPlaces();
  try {
    if (!compact) {
      block_ = FacetBlock(room);
      facets_ = reinterpret_cast<TFacet*>(block_.Data());
    } else {
      // Beyond the designed room in huge pages, since the grid's mesh
      // writes nearly all of it; within it, where a small grid may use a
      // little of it, in small ones.
      const int64_t points = PointRoom(room);
      const TPageBlock::TPages pages =
          room > Capacity ? TPageBlock::TPages::Huge : TPageBlock::TPages::Small;
      block_ = TPageBlock(static_cast<std::size_t>(room) * sizeof(TFacetCorners), pages);
      point_block_ = TPageBlock(static_cast<std::size_t>(points) * sizeof(TPoint3D), pages);
      records_ = reinterpret_cast<TFacetCorners*>(block_.Data());
      points_ = reinterpret_cast<TPoint3D*>(point_block_.Data());
      point_room_ = points;
    }
    room_ = room;
  } catch (const std::bad_alloc&) {
    // Without the room asked for, the store keeps the designed room.
    block_ = TPageBlock();
    point_block_ = TPageBlock();
    records_ = nullptr;
    points_ = nullptr;
    try {
      block_ = FacetBlock(Capacity);
    } catch (const std::bad_alloc&) {
      std::abort();  // not even the designed store's 5 MB
    }
    room_ = Capacity;
    facets_ = reinterpret_cast<TFacet*>(block_.Data());
    ForgetPlaces();
    throw;
  }
}

void TFacetStore::ReleaseSortBuffers() {
  constexpr std::size_t kLarge = (std::size_t{2} << 20) / sizeof(TFacetSortKey);
  if (sort_keys_.capacity() < kLarge) return;
  TFacetSortKeys().swap(sort_keys_);
  TFacetSortKeys().swap(sort_scratch_);
}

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

void SetFacetDepths(TFacetStore& facets, const TPoint3D& eye, int32_t threads) {
  const int32_t n = facets.Size();
  const int32_t workers = WorkersFor(n, 16384, threads);
  // A facet's depth is its own wherever it stands. Unless a sort placed
  // more facets than are held, the facets held are the first n in memory,
  // which are then walked in memory's order rather than at random through
  // their places.
  const bool in_memory = facets.placed_ <= n;
  RunWorkers(workers, [&](int32_t w) {
    const TWorkerPart part = WorkerPart(n, w, workers);
    for (int64_t k = part.Begin; k < part.End; ++k) {
      const int32_t m = in_memory ? static_cast<int32_t>(k) : facets.Place(static_cast<int32_t>(k));
      if (facets.Compact()) {
        TFacetCorners& r = facets.records_[m];
        r.Depth = FacetDepth(eye, facets.points_[r.Corner[0]]);
      } else {
        TFacet& f = facets.facets_[m];
        f.Depth = FacetDepth(eye, f.Corners[0]);
      }
    }
  });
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
    if (facets.Compact()) [[unlikely]] {
      TFacet f;
      MakeMeshFacet(f, v, c, formulas);
      facets.Append(f);
    } else {
      MakeMeshFacet(facets.Next(), v, c, formulas);
      facets.Append();
    }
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
// It runs on the calling thread: only sorts of fewer facets than are worth a
// thread use it (SortSpreadKeys sorts the others).
bool SortDistinctKeys(TFacetSortKeys& keys, TFacetSortKeys& scratch) {
  constexpr int kBytes = 8;
  const std::size_t n = keys.size();
  // Which bytes every key shares, from each key's differences from the
  // first.
  const uint64_t first = OrderedBits(keys[0].Depth);
  uint64_t differing = 0;
  for (std::size_t k = 0; k < n; ++k) differing |= OrderedBits(keys[k].Depth) ^ first;
  scratch.resize(n);
  std::array<uint32_t, 256> slot;
  for (int b = 0; b < kBytes; ++b) {
    const int shift = 8 * b;
    if (((differing >> shift) & 0xFF) == 0) continue;  // every key has this byte
    slot.fill(0);
    for (std::size_t k = 0; k < n; ++k) ++slot[(OrderedBits(keys[k].Depth) >> shift) & 0xFF];
    // Each byte's first slot: after all keys of the smaller bytes.
    uint32_t start = 0;
    for (uint32_t& s : slot) start += std::exchange(s, start);
    for (std::size_t k = 0; k < n; ++k)
      scratch[slot[(OrderedBits(keys[k].Depth) >> shift) & 0xFF]++] = keys[k];
    keys.swap(scratch);
  }
  for (std::size_t k = 1; k < n; ++k)
    if (!(keys[k - 1].Depth < keys[k].Depth)) return false;
  return true;
}

// The least and the greatest ordered bits of some keys.
struct TBitsRange {
  uint64_t Low = ~uint64_t{0}, High = 0;
  void Take(uint64_t bits) {
    Low = std::min(Low, bits);
    High = std::max(High, bits);
  }
  void Take(const TBitsRange& other) {
    Low = std::min(Low, other.Low);
    High = std::max(High, other.High);
  }
};

// The Double whose ordered bits are bits.
double FromOrderedBits(uint64_t bits) {
  return BitCast<double>((bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits);
}

// A key as the spreading sort holds it: its depth's ordered bits in the
// depth's place.
TFacetSortKey SpreadKey(const TFacetSortKey& key) {
  return {BitCast<double>(OrderedBits(key.Depth)), key.From};
}
uint64_t SpreadBits(const TFacetSortKey& key) { return BitCast<uint64_t>(key.Depth); }

// Orders the spread keys of a bucket ascending by their bits, in place.
void SortBucket(TFacetSortKey* keys, int64_t count) {
  constexpr int64_t kInsertionMost = 48;
  if (count <= kInsertionMost) {
    for (int64_t k = 1; k < count; ++k) {
      const TFacetSortKey key = keys[k];
      const uint64_t bits = SpreadBits(key);
      int64_t to = k;
      for (; to > 0 && SpreadBits(keys[to - 1]) > bits; --to) keys[to] = keys[to - 1];
      keys[to] = key;
    }
    return;
  }
  std::sort(keys, keys + count, [](const TFacetSortKey& a, const TFacetSortKey& b) {
    return SpreadBits(a) < SpreadBits(b);
  });
}

// Orders many keys ascending by depth, their ordered bits lying in range:
// one pass deals them into buckets by the top bits of their ordered bits'
// distance from the least (each worker a contiguous part of the keys, its
// keys of a bucket behind the earlier parts'), and then the buckets, dealt
// to the workers by their keys, are each sorted in the processor's cache.
// When no two depths are equal the ascending order is the only one, and so
// the quicksort's: the keys then stand in it, and the sort returns true.
// Otherwise it returns false with the keys as they came, for the
// quicksort's own steps to order them.
bool SortSpreadKeys(TFacetSortKeys& keys, TFacetSortKeys& scratch, TBitsRange range,
                    int32_t workers) {
  const auto n = static_cast<int64_t>(keys.size());
  if (range.Low == range.High) return false;  // all of one depth
  // About eight keys a bucket, at most 2^14 buckets, so that a worker's
  // counts stay in its first cache.
  const int bucket_bits =
      std::clamp(static_cast<int>(std::bit_width(static_cast<uint64_t>(n))) - 3, 4, 14);
  const uint64_t spread = range.High - range.Low;
  const int shift = std::max(0, static_cast<int>(std::bit_width(spread)) - bucket_bits);
  const auto buckets = static_cast<int64_t>(spread >> shift) + 1;
  const uint64_t low = range.Low;
  const auto bucket = [low, shift](const TFacetSortKey& key) {
    return static_cast<int64_t>((OrderedBits(key.Depth) - low) >> shift);
  };
  const auto part = [&](int64_t count, int32_t w) { return WorkerPart(count, w, workers); };
  // Each worker's count of each bucket, then its first slot there.
  // new T[n] leaves the counts unwritten, as the workers write them (the
  // web build's C++ library has no std::make_unique_for_overwrite).
  const std::unique_ptr<uint32_t[]> counts(
      new uint32_t[static_cast<std::size_t>(workers) * static_cast<std::size_t>(buckets)]);
  const auto counts_of = [&](int32_t w) { return counts.get() + w * buckets; };
  // Where each bucket begins; the last entry is n.
  const std::unique_ptr<uint32_t[]> starts(new uint32_t[static_cast<std::size_t>(buckets) + 1]);
  std::vector<uint32_t> part_firsts(static_cast<std::size_t>(workers) + 1, 0);
  RunWorkers(workers, [&](int32_t w) {
    uint32_t* const count = counts_of(w);
    std::fill_n(count, buckets, 0u);
    for (int64_t k = part(n, w).Begin; k < part(n, w).End; ++k) ++count[bucket(keys[k])];
  });
  // The slots, on the workers by ranges of buckets: each range's keys, then
  // the ranges' first slots, then each worker's first slot in each bucket.
  RunWorkers(workers, [&](int32_t w) {
    uint32_t sum = 0;
    for (int64_t b = part(buckets, w).Begin; b < part(buckets, w).End; ++b)
      for (int32_t v = 0; v < workers; ++v) sum += counts_of(v)[b];
    part_firsts[static_cast<std::size_t>(w) + 1] = sum;
  });
  for (int32_t w = 0; w < workers; ++w)
    part_firsts[static_cast<std::size_t>(w) + 1] += part_firsts[static_cast<std::size_t>(w)];
  RunWorkers(workers, [&](int32_t w) {
    uint32_t slot = part_firsts[static_cast<std::size_t>(w)];
    for (int64_t b = part(buckets, w).Begin; b < part(buckets, w).End; ++b) {
      starts[b] = slot;
      for (int32_t v = 0; v < workers; ++v) slot += std::exchange(counts_of(v)[b], slot);
    }
  });
  starts[buckets] = static_cast<uint32_t>(n);
  scratch.resize(static_cast<std::size_t>(n));
  RunWorkers(workers, [&](int32_t w) {
    uint32_t* const slot = counts_of(w);
    for (int64_t k = part(n, w).Begin; k < part(n, w).End; ++k)
      scratch[slot[bucket(keys[k])]++] = SpreadKey(keys[k]);
  });
  // Each worker sorts the buckets that begin in its part of the slots and
  // looks for equal depths among their keys; those where two workers' keys
  // meet are looked at after.
  std::vector<int64_t> firsts(static_cast<std::size_t>(workers) + 1);
  std::vector<char> distinct(static_cast<std::size_t>(workers));
  const uint32_t* const starts_begin = starts.get();
  for (int32_t w = 0; w < workers; ++w)
    firsts[static_cast<std::size_t>(w)] =
        std::lower_bound(starts_begin, starts_begin + buckets + 1,
                         static_cast<uint32_t>(part(n, w).Begin)) -
        starts_begin;
  firsts[static_cast<std::size_t>(workers)] = buckets;
  RunWorkers(workers, [&](int32_t w) {
    const int64_t first = firsts[static_cast<std::size_t>(w)];
    const int64_t end = firsts[static_cast<std::size_t>(w) + 1];
    for (int64_t b = first; b < end; ++b)
      SortBucket(scratch.data() + starts[b], starts[b + 1] - starts[b]);
    // The depths again in their place, each compared with the one before.
    bool all_differ = true;
    double before = 0.0;
    for (int64_t k = starts[first]; k < int64_t{starts[end]}; ++k) {
      const double depth = FromOrderedBits(SpreadBits(scratch[k]));
      scratch[k].Depth = depth;
      if (k > int64_t{starts[first]}) all_differ &= before < depth;
      before = depth;
    }
    distinct[static_cast<std::size_t>(w)] = all_differ;
  });
  for (int32_t w = 0; w < workers; ++w) {
    if (!distinct[static_cast<std::size_t>(w)]) return false;
    const int64_t meet = starts[firsts[static_cast<std::size_t>(w)]];
    if (meet > 0 && meet < n && !(scratch[meet - 1].Depth < scratch[meet].Depth)) return false;
  }
  keys.swap(scratch);
  return true;
}

// Moves facet keys[k].From to k for every k: each cycle of the arrangement
// is followed once with one facet held aside, so every facet is copied
// once; a placed key names itself.
template <class TRecord>
void PlaceSorted(TRecord* f, TFacetSortKeys& keys) {
  const int32_t n = static_cast<int32_t>(keys.size());
  for (int32_t start = 0; start < n; ++start) {
    if (keys[start].From == start) continue;
    const TRecord held = f[start];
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

// PlaceSorted for many facets, with the same moves. The cycles are written
// out first, one after the other, as a walk (a cycle's first place as
// ~place): the facet at walk step k takes the one at step k + 1, the last
// of a cycle its first's. The walk is known before the moves, so each step
// asks for the facets of a step a few ahead: the moves wait on memory
// together rather than one after the other, as PlaceSorted's must, which is
// the faster for a store that does not fit in the processor's caches.
template <class TRecord>
void PlaceSortedAhead(TRecord* f, TFacetSortKeys& keys) {
  const int32_t n = static_cast<int32_t>(keys.size());
  // Following a cycle reads one place after another at random: from a
  // quarter of the keys' bytes, more of them in the processor's caches.
  std::vector<int32_t, THugePageAllocator<int32_t>> next(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k) next[static_cast<std::size_t>(k)] = keys[k].From;
  std::vector<int32_t, THugePageAllocator<int32_t>> walk(static_cast<std::size_t>(n));
  int64_t steps = 0;
  for (int32_t start = 0; start < n; ++start) {
    if (next[static_cast<std::size_t>(start)] == start) continue;
    walk[static_cast<std::size_t>(steps++)] = ~start;
    for (int32_t to = next[static_cast<std::size_t>(start)]; to != start;) {
      walk[static_cast<std::size_t>(steps++)] = to;
      to = std::exchange(next[static_cast<std::size_t>(to)], to);
    }
    next[static_cast<std::size_t>(start)] = start;
  }
  const auto place = [&](int64_t k) {
    const int32_t at = walk[static_cast<std::size_t>(k)];
    return at < 0 ? ~at : at;
  };
  constexpr int64_t kAhead = 8;
  TRecord held;
  for (int64_t k = 0; k < steps; ++k) {
    if (k + kAhead < steps) {
      const char* ahead = reinterpret_cast<const char*>(&f[place(k + kAhead)]);
      __builtin_prefetch(ahead, 1);
      __builtin_prefetch(ahead + sizeof(TRecord) - 1, 1);
    }
    TRecord& to = f[place(k)];
    if (walk[static_cast<std::size_t>(k)] < 0) held = to;
    const bool goes_on = k + 1 < steps && walk[static_cast<std::size_t>(k) + 1] >= 0;
    to = goes_on ? f[walk[static_cast<std::size_t>(k) + 1]] : held;
  }
}

// Sorts of this many facets and more run on the threads and leave the
// facets where they stand.
constexpr int32_t kWalkFrom = 16384;

}  // namespace

void TFacetStore::Settle() const {
  if (placed_ == 0) return;
  TFacetSortKeys keys(static_cast<std::size_t>(placed_));
  for (int32_t k = 0; k < placed_; ++k) keys[k] = {0.0, places_[static_cast<std::size_t>(k)]};
  if (placed_ >= kWalkFrom) {
    if (Compact())
      PlaceSortedAhead(records_, keys);
    else
      PlaceSortedAhead(facets_, keys);
  } else if (Compact()) {
    PlaceSorted(records_, keys);
  } else {
    PlaceSorted(facets_, keys);
  }
  decltype(places_)().swap(places_);
  placed_ = 0;
}

void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi, int32_t threads,
                TFacetOrder* made_order) {
  if (lo >= hi) {
    if (made_order && made_order->empty()) made_order->assign(lo == hi ? 1 : 0, 0);
    return;
  }
  TFacetStore::CheckIndex(lo, facets.size_);
  TFacetStore::CheckIndex(hi, facets.size_);
  const int32_t n = hi - lo + 1;
  // A sort of few facets moves them, in the store's order.
  if (n < kWalkFrom) facets.Settle();
  // The comparisons and swaps of the quicksort depend on the depths alone,
  // so running it on (depth, position) keys instead of the 104-byte facets
  // gives the same arrangement: key k names the facet that ends at lo + k.
  // Threads for a sort of many facets; the designed store's sorts run on
  // the calling one.
  const int32_t workers = WorkersFor(n, kWalkFrom, threads);
  auto& keys = facets.sort_keys_;
  // Key m is the facet made m-th: with a made order, the one at place_of[m].
  std::vector<int32_t, THugePageAllocator<int32_t>> place_of;
  if (made_order && !made_order->empty()) {
    place_of.resize(static_cast<std::size_t>(n));
    RunWorkers(workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(n, w, workers);
      for (int64_t k = part.Begin; k < part.End; ++k)
        place_of[static_cast<std::size_t>((*made_order)[static_cast<std::size_t>(k)])] =
            static_cast<int32_t>(k);
    });
  }
  // The ordered bits' range of each worker's keys, for a sort that spreads
  // them into buckets.
  const bool spread = n >= kWalkFrom;
  std::vector<TBitsRange> ranges(static_cast<std::size_t>(workers));
  const auto take_keys = [&] {
    // Both buffers grow together, whichever sort runs, so that the store's
    // memory depends on the largest sort alone.
    auto& scratch = facets.sort_scratch_;
    const TFacetSortKey* const held[] = {keys.data(), scratch.data()};
    keys.resize(static_cast<std::size_t>(n));
    scratch.resize(static_cast<std::size_t>(n));
    // Every worker writes every huge page of them, the scratch's at random.
    const auto fresh = [&](TFacetSortKeys& buffer, const TFacetSortKey* was) {
      return TFreshBlock{buffer.data() == was ? nullptr : buffer.data(),
                         buffer.capacity() * sizeof(TFacetSortKey)};
    };
    FaultInOnWorkers({fresh(keys, held[0]), fresh(scratch, held[1])}, workers);
    RunWorkers(workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(n, w, workers);
      TBitsRange range;
      for (int64_t k = part.Begin; k < part.End; ++k) {
        const auto m = static_cast<int32_t>(k);
        const double depth = facets.DepthOf(lo + (place_of.empty() ? m : place_of[k]));
        keys[k] = {depth, m};
        if (spread) range.Take(OrderedBits(depth));
      }
      ranges[static_cast<std::size_t>(w)] = range;
    });
  };
  take_keys();
  // A few hundred facets and more: linear passes instead of the quicksort's
  // comparisons, whose branches the processor cannot foresee. With a tie,
  // the quicksort itself runs on the keys as they came.
  constexpr int32_t kRadixFrom = 256;
  const bool try_radix = n >= kRadixFrom && !facets.last_sort_had_ties_;
  bool sorted = false;
  if (try_radix && spread) {
    TBitsRange range;
    for (const TBitsRange& r : ranges) range.Take(r);
    sorted = SortSpreadKeys(keys, facets.sort_scratch_, range, workers);
  } else if (try_radix) {
    sorted = SortDistinctKeys(keys, facets.sort_scratch_);
    if (!sorted) take_keys();
  }
  if (sorted) {
    facets.last_sort_had_ties_ = false;
  } else {
    SortKeys(keys.data(), 0, n - 1);
    bool ties = false;
    for (int32_t k = 1; k < n && !ties; ++k) ties = !(keys[k - 1].Depth < keys[k].Depth);
    facets.last_sort_had_ties_ = ties;
  }
  // What is left asks for memory only before it changes the store or the
  // made order, so that memory that is not there leaves both as they were:
  // the facets in their order, and the made order saying so (a kept mesh
  // sorted again later reads it).
  TFacetOrder made;
  if (made_order) made.resize(static_cast<std::size_t>(n));
  const bool places_grow = n >= kWalkFrom && facets.placed_ <= hi;
  // Room for the whole store's places at once, touched only where written.
  if (places_grow) facets.places_.reserve(static_cast<std::size_t>(facets.room_));
  if (made_order) {
    // Each key now names the facet made m-th: where it stands goes to the
    // move, m to the made order.
    RunWorkers(workers, [&](int32_t w) {
      const TWorkerPart part = WorkerPart(n, w, workers);
      for (int64_t k = part.Begin; k < part.End; ++k) {
        const int32_t m = keys[k].From;
        made[static_cast<std::size_t>(k)] = m;
        if (!place_of.empty()) keys[k].From = place_of[static_cast<std::size_t>(m)];
      }
    });
  }
  if (n < kWalkFrom) {
    if (facets.Compact())
      PlaceSorted(facets.records_ + lo, keys);
    else
      PlaceSorted(facets.facets_ + lo, keys);
    if (made_order) made_order->swap(made);
    return;
  }
  // Many facets stay where they stand: facet lo + k becomes the one that
  // stood at lo + keys[k].From, wherever that is in memory.
  RunWorkers(workers, [&](int32_t w) {
    const TWorkerPart part = WorkerPart(n, w, workers);
    for (int64_t k = part.Begin; k < part.End; ++k) keys[k].From = facets.Place(lo + keys[k].From);
  });
  // Within the room reserved: nothing is asked for, and the places beyond
  // placed_ are not read until placed_ takes them in.
  if (places_grow) facets.places_.resize(static_cast<std::size_t>(hi) + 1);
  // The workers write every place or, when the team cannot be had, none.
  RunWorkers(workers, [&](int32_t w) {
    const TWorkerPart part = WorkerPart(n, w, workers);
    for (int64_t k = part.Begin; k < part.End; ++k)
      facets.places_[static_cast<std::size_t>(lo + k)] = keys[k].From;
  });
  if (places_grow) {
    for (int32_t i = facets.placed_; i < lo; ++i) facets.places_[static_cast<std::size_t>(i)] = i;
    facets.placed_ = hi + 1;
  }
  if (made_order) made_order->swap(made);
}

}  // namespace quorvane
