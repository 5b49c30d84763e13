// The facet store, the axis ribbon, the surface mesh and the depth sort.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
// facets beyond Capacity, in huge pages: its mesh writes the whole room.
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
  // Gives the store room for max(Capacity, facets) facets, all zero; the
  // facets held are lost (Size() becomes 0) when the room changes.
  void SetRoom(int32_t facets);
  TFacetStore(const TFacetStore&) = delete;
  TFacetStore& operator=(const TFacetStore&) = delete;

  // Gives back the sort's buffers when they are large (from a huge page
  // each): a full redraw of a fine grid sorts once, and its painting then
  // has their memory; a build-up's sorts keep them.
  void ReleaseSortBuffers();

  // The number of facets held: where the next one goes.
  int32_t Size() const { return size_; }
  bool Full() const { return size_ >= room_; }
  // Forgets every facet; their memory keeps what it held, in their order.
  void Clear() { size_ = 0; }
  // Forgets every facet and the order a sort left them in: a new mesh is
  // made in the memory as it stands.
  void ClearAnew() {
    size_ = 0;
    ForgetPlaces();
  }
  // Stores the facet behind the last one; the store must not be full.
  void Append(const TFacet& facet) {
    Next() = facet;
    Append();
  }
  // The place behind the last facet, where the next one is made in place;
  // Append() then holds it. The store must not be full.
  TFacet& Next() {
    CheckIndex(size_, room_);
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
  // Facet i of the Size() held.
  TFacet& operator[](int32_t i) {
    CheckIndex(i, size_);
    return facets_[Place(i)];
  }
  const TFacet& operator[](int32_t i) const {
    CheckIndex(i, size_);
    return facets_[Place(i)];
  }
  // Asks for facet i's memory ahead of reading it, when i is held: after a
  // sort that left the facets where they stood, reading them in their order
  // goes about memory at random.
  void Prefetch(int32_t i) const {
    if (i < 0 || i >= size_) return;
    const char* at = reinterpret_cast<const char*>(facets_ + Place(i));
#if defined(__x86_64__)
    // GCC drops a __builtin_prefetch of an address read under a condition.
    asm volatile("prefetcht0 %0" : : "m"(*at));
    asm volatile("prefetcht0 %0" : : "m"(at[sizeof(TFacet) / 2]));
    asm volatile("prefetcht0 %0" : : "m"(at[sizeof(TFacet) - 1]));
#else
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(TFacet) / 2);
    __builtin_prefetch(at + sizeof(TFacet) - 1);
#endif
  }
  // The facets held, in their order: after a sort that left them where they
  // stood, they are first moved to their places (on the calling thread, so
  // never while other threads read the store).
  const TFacet* begin() const {
    Settle();
    return facets_;
  }
  const TFacet* end() const { return begin() + size_; }

 private:
  friend void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi, int32_t threads,
                         TFacetOrder* made_order);
  friend void SetFacetDepths(TFacetStore& facets, const TPoint3D& eye, int32_t threads);
  // Where in memory facet i stands.
  int32_t Place(int32_t i) const { return i < placed_ ? places_[static_cast<std::size_t>(i)] : i; }
  // Moves the facets a sort left where they stood to their places.
  void Settle() const;
  void ForgetPlaces() {
    decltype(places_)().swap(places_);
    placed_ = 0;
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
  TFacet* facets_ = nullptr;  // the block's bytes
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
