// The facet store, the axis ribbon, the surface mesh and the depth sort.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked.h"
#include "core/draw_stats.h"
#include "core/evaluator/calcul.h"
#include "core/geometry.h"
#include "core/messages.h"
#include "core/page_block.h"

namespace quorvane {

class TDraw3D;

// One four-cornered facet and its sort key, the squared distance from the
// eye to corner 0.
struct TFacet {
  std::array<TPoint3D, 4> Corners;
  double Depth = 0.0;
};

// A facet of a store that holds each of its corners once: its depth and
// where its four corners stand among the store's points.
struct TFacetCorners {
  double Depth;
  std::array<int32_t, 4> Corner;
};

// What the depth sort orders: a facet's depth and where the facet stood.
struct TFacetSortKey {
  double Depth;
  int32_t From;
};

// The sort's keys: the store keeps them, in huge pages, for its next sort.
using TFacetSortKeys = std::vector<TFacetSortKey, THugePageAllocator<TFacetSortKey>>;

// The order a sort of many facets makes (SortFacets' made order): its items
// are left unwritten as it grows, for the sort's workers to write.
using TFacetOrder = std::vector<int32_t, THugePageAllocator<int32_t>>;

// The store every drawing fills again from index 0, and the count of the
// facets in it. Its 5 MB come zeroed from calloc (an all-zero TFacet is a
// default one), so a program that draws a few thousand facets never touches
// the rest of it. A finer grid than the designed one makes room for its own
// facets beyond Capacity, in huge pages, and holds them compact: each facet
// as its depth and the places of its four corners among the store's points
// (24 bytes), a grid corner that facets share held once. Points are taken
// in turn and never taken again until the store is cleared anew, so facets
// may move in memory, and facets held again after Clear() keep theirs.
// Such a store is read by Read(), Facet(), DepthOf(), begin() and end(),
// and written by Append() and the grid's mesh; operator[], Next() and
// Memory() are the designed store's alone.
// A sort of many facets leaves them where they stand in memory and notes
// where each stands instead: every facet read or written by its index is
// the one the sort put there, and the store's bytes (begin(), end()) are
// put in that order when next asked for.
// In the sanitizer and fuzz builds an index outside the facets held, or an
// append to a full store, ends the program at once.
class TFacetStore {
 public:
  // The designed store's size, and the least room it ever has.
  static constexpr int32_t Capacity = 50001;
  TFacetStore();
  // How many facets fit: where a drawing finds the store full.
  int32_t Room() const { return room_; }
  // Gives the store room for max(Capacity, facets) facets, all zero, held
  // compact or as the designed store holds them (always compact beyond
  // Capacity); the facets held are lost (Size() becomes 0) when the room
  // changes.
  void SetRoom(int32_t facets, bool compact);
  void SetRoom(int32_t facets) { SetRoom(facets, facets > Capacity); }
  TFacetStore(const TFacetStore&) = delete;
  TFacetStore& operator=(const TFacetStore&) = delete;

  // Gives back the sort's buffers when they are large (from a huge page
  // each): a full redraw of a fine grid sorts once, and its painting then
  // has their memory; a build-up's sorts keep them.
  void ReleaseSortBuffers();

  // Whether the facets are held as depths and corner places.
  bool Compact() const { return records_ != nullptr; }
  // How many points a compact store's facets have taken since it was last
  // cleared anew: its facets' distinct corners.
  int64_t Points() const { return points_used_.load(std::memory_order_relaxed); }
  // The number of facets held: where the next one goes.
  int32_t Size() const { return size_; }
  bool Full() const { return size_ >= room_; }
  // Forgets every facet; their memory keeps what it held, in their order
  // (facets held again by Resize() are those it held).
  void Clear() { size_ = 0; }
  // Forgets every facet and the order a sort left them in: a new mesh is
  // made in the memory as it stands, a compact store's points taken from
  // the first again.
  void ClearAnew() {
    size_ = 0;
    points_used_.store(0, std::memory_order_relaxed);
    ForgetPlaces();
  }
  // Stores the facet behind the last one; the store must not be full.
  void Append(const TFacet& facet) {
    CheckIndex(size_, room_);
    if (Compact())
      PutOwnCorners(Place(size_), facet);
    else
      facets_[Place(size_)] = facet;
    ++size_;
  }
  // The designed store's place behind the last facet, where the next one is
  // made in place; Append() then holds it. The store must not be full.
  TFacet& Next() {
    CheckIndex(size_, room_);
    CheckFull();
    return facets_[Place(size_)];
  }
  void Append() {
    CheckIndex(size_, room_);
    ++size_;
  }
  // Holds the first size facets (at most Room()): those it newly holds keep
  // what their memory held, for the caller to write.
  void Resize(int32_t size) {
    if (size > 0) CheckIndex(size - 1, room_);
    size_ = size;
  }
  // Facet i of the Size() held, in the designed store.
  TFacet& operator[](int32_t i) {
    CheckIndex(i, size_);
    CheckFull();
    return facets_[Place(i)];
  }
  const TFacet& operator[](int32_t i) const {
    CheckIndex(i, size_);
    CheckFull();
    return facets_[Place(i)];
  }
  // Facet i of the Size() held, in either store.
  TFacet Facet(int32_t i) const {
    CheckIndex(i, size_);
    return FacetAt(Place(i));
  }
  // Facet i of the Size() held: in the designed store where it stands, in
  // a compact one put together in aside.
  const TFacet& Read(int32_t i, TFacet& aside) const {
    CheckIndex(i, size_);
    const int32_t m = Place(i);
    if (Compact()) [[unlikely]] {
      PutTogether(m, aside);
      return aside;
    }
    return facets_[m];
  }
  // Facet i's depth.
  double DepthOf(int32_t i) const {
    CheckIndex(i, size_);
    return DepthAt(Place(i));
  }
  // Asks for facet i's memory ahead of reading it, when i is held: after a
  // sort that left the facets where they stood, reading them in their order
  // goes about memory at random. A compact facet's corners are asked for by
  // PrefetchCorners(i), once its own memory has come.
  void Prefetch(int32_t i) const {
    if (i < 0 || i >= size_) return;
    if (Compact()) {
      PrefetchBytes(records_ + Place(i), sizeof(TFacetCorners));
      return;
    }
    PrefetchBytes(facets_ + Place(i), sizeof(TFacet));
  }
  void PrefetchCorners(int32_t i) const {
    if (!Compact() || i < 0 || i >= size_) return;
    for (const int32_t c : records_[Place(i)].Corner) PrefetchBytes(points_ + c, sizeof(TPoint3D));
  }

  // The facets held, in their order, as values: after a sort that left them
  // where they stood, they are first moved to their places (on the calling
  // thread, so never while other threads read the store).
  class TIterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TFacet;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TFacet;
    TIterator(const TFacetStore* store, int32_t at) : store_(store), at_(at) {}
    TFacet operator*() const { return store_->FacetAt(at_); }
    TIterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const TIterator& other) const { return at_ == other.at_; }
    bool operator!=(const TIterator& other) const { return at_ != other.at_; }

   private:
    const TFacetStore* store_;
    int32_t at_;
  };
  TIterator begin() const {
    Settle();
    return {this, 0};
  }
  TIterator end() const { return {this, size_}; }
  // The designed store's memory, its facets settled in their order: behind
  // the last held stands the one a fault ended halfway.
  const TFacet* Memory() const {
    CheckFull();
    Settle();
    return facets_;
  }

  // For the grid's mesh of a compact store: count points, from the returned
  // place on. Safe on several threads. Between two ClearAnew()s a store's
  // facets may take four points each of its room: more ends the program,
  // a fault of its caller.
  int32_t TakePoints(int32_t count) {
    const int64_t first = points_used_.fetch_add(count, std::memory_order_relaxed);
    if (first + count > point_room_) [[unlikely]] {
      std::fprintf(stderr, "facet store: no points left\n");
      std::abort();
    }
    return static_cast<int32_t>(first);
  }
  // For the grid's mesh: writes facet n, its corner c standing at point
  // at[c], written here when bit c of own is set (another facet writes a
  // shared one). The designed store takes the facet whole.
  void PutGridFacet(int32_t n, const TFacet& facet, const std::array<int32_t, 4>& at,
                    unsigned own) {
    PutAt(Place(n), facet, at, own);
  }

 private:
  friend void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi, int32_t threads,
                         TFacetOrder* made_order);
  friend void SetFacetDepths(TFacetStore& facets, const TPoint3D& eye, int32_t threads);
  // Where in memory facet i stands.
  int32_t Place(int32_t i) const { return i < placed_ ? places_[static_cast<std::size_t>(i)] : i; }
  TFacet FacetAt(int32_t m) const {
    if (!Compact()) return facets_[m];
    TFacet f;
    PutTogether(m, f);
    return f;
  }
  // The compact facet at memory place m, written whole into f.
  void PutTogether(int32_t m, TFacet& f) const {
    const TFacetCorners& r = records_[m];
    for (std::size_t c = 0; c < 4; ++c) f.Corners[c] = points_[r.Corner[c]];
    f.Depth = r.Depth;
  }
  double DepthAt(int32_t m) const { return Compact() ? records_[m].Depth : facets_[m].Depth; }
  void PutAt(int32_t m, const TFacet& facet, const std::array<int32_t, 4>& at, unsigned own) {
    if (!Compact()) {
      facets_[m] = facet;
      return;
    }
    TFacetCorners& r = records_[m];
    r.Depth = facet.Depth;
    r.Corner = at;
    for (std::size_t c = 0; c < 4; ++c)
      if ((own >> c) & 1U) points_[at[c]] = facet.Corners[c];
  }
  // Writes facet at memory place m with four points of its own.
  void PutOwnCorners(int32_t m, const TFacet& facet) {
    const int32_t p = TakePoints(4);
    PutAt(m, facet, {p, p + 1, p + 2, p + 3}, 0xFU);
  }
  static void PrefetchBytes(const void* p, std::size_t size) {
    const char* at = static_cast<const char*>(p);
#if defined(__x86_64__)
    // GCC drops a __builtin_prefetch of an address read under a condition.
    asm volatile("prefetcht0 %0" : : "m"(*at));
    asm volatile("prefetcht0 %0" : : "m"(at[size / 2]));
    asm volatile("prefetcht0 %0" : : "m"(at[size - 1]));
#else
    __builtin_prefetch(at);
    __builtin_prefetch(at + size / 2);
    __builtin_prefetch(at + size - 1);
#endif
  }
  // Moves the facets a sort left where they stood to their places.
  void Settle() const;
  void ForgetPlaces() {
    decltype(places_)().swap(places_);
    placed_ = 0;
  }
  void CheckFull() const {
#ifdef QUORVANE_CHECKED_INDEX
    if (Compact()) [[unlikely]] {
      std::fprintf(stderr, "facet store: a compact store read as the designed one\n");
      std::abort();
    }
#endif
  }
  static void CheckIndex([[maybe_unused]] int32_t i, [[maybe_unused]] int32_t bound) {
#ifdef QUORVANE_CHECKED_INDEX
    if (i < 0 || i >= bound) [[unlikely]] {
      std::fprintf(stderr, "facet store: index %d outside 0..%d\n", i, bound - 1);
      std::abort();
    }
#endif
  }
  TPageBlock block_;
  TFacet* facets_ = nullptr;  // the block's bytes, in the designed store
  // A compact store's facets and their points.
  TPageBlock point_block_;
  TFacetCorners* records_ = nullptr;
  TPoint3D* points_ = nullptr;
  int64_t point_room_ = 0;
  std::atomic<int64_t> points_used_{0};
  int32_t room_ = Capacity;
  int32_t size_ = 0;
  // The sort's keys and their second buffer, kept so that the sorts of a
  // build-up allocate once.
  TFacetSortKeys sort_keys_, sort_scratch_;
  // Where facets 0 to placed_ - 1 stand in memory, when a sort left them
  // where they stood (a facet beyond stands at its index). Settling them is
  // a change of their memory, not of the facets held.
  mutable std::vector<int32_t, THugePageAllocator<int32_t>> places_;
  mutable int32_t placed_ = 0;
  // Whether the last sort met two facets of equal depth. A build-up makes
  // the strip at each frame's start again, so every sort of it meets ties,
  // and trying the radix sort first would only add to the quicksort.
  bool last_sort_had_ties_ = false;
};

// Squared distance from the eye to k: the x term plus the y term, then the z
// term.
double FacetDepth(const TPoint3D& eye, const TPoint3D& k);
// The number of facets of the ribbon.
inline constexpr int32_t RibbonFacets = 21;
// The corners of ribbon facet i (0 to 20): a strip 0.1 wide in the plane
// x = 0.05 from z = -7 + 0.5 i to z = -6.5 + 0.5 i, corner 2 beside corner 0.
std::array<TPoint3D, 4> AxisRibbonCorners(int32_t i);
// Whether the facet's corners are exactly those of one of the ribbon's
// facets: how a store that the sort has mixed tells the ribbon from the mesh.
bool IsAxisRibbonFacet(const TFacet& facet);

// The first domain error that a formula met at a corner in one drawing.
struct TFormulaReport {
  const TMessageMeaning* Message = nullptr;  // an entry of MessageMeanings(); none yet
  double R = 0.0, S = 0.0;
  // Whether the formula gave a message.
  bool Failed() const { return Message != nullptr; }
};
// A failed report in words (Windows-1250), as the formula's tooltip gives it:
// "message: meaning (at r = R, s = S)", the evaluator's Czech message, what it
// means in English, and the corner where it was first given.
std::string FormulaReportWords(const TFormulaReport& report);

// The surface's formulas for x, y and z as the mesh evaluates them: their
// texts, their recordings, and for each the first message it gave.
class TSurfaceFormulas {
 public:
  // The texts (Windows-1250) as the panel gave them; they are recorded when
  // a strip next needs them.
  void SetTexts(std::string_view x, std::string_view y, std::string_view z);
  // Formula i's text: 0 for x, 1 for y, 2 for z.
  const std::string& Text(std::size_t i) const { return texts_[i]; }
  // For x, y and z: the first message each formula gave since the reports
  // were last forgotten, if any.
  const std::array<TFormulaReport, 3>& Reports() const { return reports_; }
  void ForgetReports() { reports_ = {}; }
  // Keeps report as formula i's first message, unless it has one already.
  void KeepFirstReport(std::size_t i, const TFormulaReport& report) {
    if (!reports_[i].Failed()) reports_[i] = report;
  }

  // Brings each recording up to date with its text; every strip does this
  // before it evaluates.
  void Record();
  // Formula i at the form's R and S, keeping the first message it gives in
  // its report.
  double Evaluate(std::size_t i, const TCalculForm& form);

 private:
  std::array<std::string, 3> texts_;
  std::array<TFormula, 3> formulas_;
  std::array<TFormulaReport, 3> reports_;
};

// Where a fault in formula i (0 for x, 1 for y, 2 for z) at the form's R and
// S arose.
TFaultPlace FormulaFaultPlace(std::size_t i, const TCalculForm& form);

// Formula i's evaluation at the form's R and S; a fault it raises is placed
// there. Costs nothing when nothing faults.
template <class Formula>
[[gnu::always_inline]] inline TEvaluation EvaluatePlaced(Formula& formula, std::size_t i,
                                                         const TCalculForm& form) {
  try {
    return formula.Evaluate(form);
  } catch (FloatFault& fault) {
    fault.SetPlace(FormulaFaultPlace(i, form));
    throw;
  }
}

// Sets every held facet's depth from the eye, on up to threads threads; a
// fault propagates, the depths then partly set.
void SetFacetDepths(TFacetStore& facets, const TPoint3D& eye, int32_t threads);
// Clears the store and writes the 21 ribbon facets beside the z axis, their
// depths from the eye.
void AddAxisRibbon(TFacetStore& facets, const TPoint3D& eye);
// Appends one strip at the r in form.R, with draw3d's S1, S2, steps and eye,
// and counts it in stats. Ends after a facet that took s beyond S2, or in
// which s did not grow, and makes nothing once the store is full. A fault
// leaves the store with the facets made before the one it arose in.
void AddStrip(TFacetStore& facets, const TDraw3D& draw3d, TCalculForm& form,
              TSurfaceFormulas& formulas, TDrawStats& stats);
// Sets form.R to R1 and appends strips until r passes R2, or after a strip in
// which r did not grow, or once the store is full.
void BuildMesh(TFacetStore& facets, const TDraw3D& draw3d, TCalculForm& form,
               TSurfaceFormulas& formulas, TDrawStats& stats);
// Sorts facets lo to hi (of those held) ascending by depth, with the exact steps of the
// quicksort the painting order depends on. Stack depth is logarithmic.
// The order is computed on (depth, position) keys; each facet then moves
// once, or, in a sort of many facets, stays where it stands in memory with
// its new place noted in the store. A sort of many facets shares its work
// among up to threads threads, with the same order. With made_order, the facets are sorted as if
// they stood in the order they were made: (*made_order)[k] says which facet made (from lo on)
// stands at lo + k, an empty one that they stand so; after the sort it says so for the sorted
// facets. Sorting a sorted store again for a new eye so gives the order of sorting the store as
// made, ties included.
void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi, int32_t threads = 1,
                TFacetOrder* made_order = nullptr);

}  // namespace quorvane
