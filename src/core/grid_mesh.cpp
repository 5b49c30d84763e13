#include "core/grid_mesh.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/evaluator/calcul.h"
#include "core/facets.h"
#include "core/parallel.h"
#include "core/portable.h"

namespace quorvane {

namespace {

// Every step of the mesh has a place in BuildMesh's order: facet n's steps
// are n * kSteps + 0 to 17 (see FacetStep), and the step of r between two
// strips is the last place before the next strip's first facet.
constexpr int64_t kSteps = 32;
enum FacetStep : int64_t {
  kCorner0 = 0,  // corner 0's x, y, z: 0, 1, 2
  kDepth = 3,
  kS1 = 4,
  kCorner1 = 5,
  kR1 = 8,
  kCorner2 = 9,
  kS2 = 12,
  kCorner3 = 13,
  kRBack = 16,  // the strip's r back by a step; the facet is counted before it
  kSNext = 17,
};
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Where a facet begins: the R and S it is made from.
struct TFacetStart {
  double R, S;
};

// The parameter steps of the whole mesh, without evaluating anything: where
// each facet begins, where each strip begins, and the first step that
// faults, if one does. Every strip runs s through the same steps from S1, so
// facet i of each begins at the same s; along a strip r goes through
// (r + dr) - dr at every facet, which soon gives back the r it was given and
// from then on only that: a strip keeps its r's until they repeat. So the
// plan holds a few numbers a strip and one a facet of a strip, not two for
// every facet of the mesh.
struct TMeshPlan {
  std::vector<double> S;             // facet i of every strip begins at s = S[i]
  std::vector<double> R;             // the r's of strip j from R[RFirsts[j]] on
  std::vector<int32_t> RFirsts;      // for each strip, and R's size behind the last
  std::vector<int32_t> StripFirsts;  // each strip's first facet's index
  int64_t Facets = 0;                // how many facets the plan makes
  int64_t StripLength = 0;           // the facets of every strip but a cut last one
  int64_t FaultAt = kNever;
  std::exception_ptr Fault;
  double EndR = 0.0, EndS = 0.0;  // R and S when the mesh is done, or at its fault
  bool Filled = false;            // whether the store's room cut a strip short

  // Where facet i of strip j begins: at the strip's i-th r or, once they
  // repeat, its last.
  TFacetStart Start(int64_t j, int64_t i) const {
    const int64_t first = RFirsts[static_cast<std::size_t>(j)];
    const int64_t count = RFirsts[static_cast<std::size_t>(j) + 1] - first;
    return {R[static_cast<std::size_t>(first + std::min(i, count - 1))],
            S[static_cast<std::size_t>(i)]};
  }
};

// The strips a mesh makes: from r = From a step at a time until r passes
// Last or does not grow; with StopWhenFull, also once the store is full.
struct TStripRange {
  double From, Last;
  bool StopWhenFull;
};

TMeshPlan PlanMesh(const TDraw3D& v, int32_t first, int32_t room, const TStripRange& range) {
  TMeshPlan plan;
  const double dr = v.RStep, ds = v.SStep;
  double r = range.From, s = v.S1;
  // The evaluator's R and S as BuildMesh's steps leave them: a step that
  // faults leaves them as the step before did.
  double form_r = r, form_s = s;
  int64_t at = 0;
  const auto same = [](double a, double b) { return BitCast<uint64_t>(a) == BitCast<uint64_t>(b); };
  int32_t n = first;
  try {
    for (;;) {
      const double r_before = r;
      plan.StripFirsts.push_back(n);
      plan.RFirsts.push_back(static_cast<int32_t>(plan.R.size()));
      if (plan.StripFirsts.size() == 1) {
        // The first strip: every step, the s's kept.
        bool r_repeats = false;
        s = form_s = v.S1;
        while (n < room) {
          const double s_before = s;
          plan.S.push_back(s);
          if (!r_repeats) {
            r_repeats = plan.R.size() > static_cast<std::size_t>(plan.RFirsts.back()) &&
                        same(plan.R.back(), r);
            if (!r_repeats) plan.R.push_back(r);
          }
          const int64_t base = n * kSteps;
          at = base + kS1;
          const double s1 = form_s = FAdd(s, ds);
          at = base + kR1;
          const double r1 = form_r = FAdd(r, dr);
          at = base + kS2;
          const double s2 = form_s = FSub(s1, ds);
          at = base + kRBack;
          r = form_r = FSub(r1, dr);
          at = base + kSNext;
          s = form_s = FAdd(s2, ds);
          ++n;
          if (s > v.S2 || !(s > s_before)) break;
        }
        plan.S.push_back(s);  // where the strip leaves s
        plan.StripLength = n - first;
      } else {
        // A later strip steps s as the first did, from the same s's: those
        // steps give what they gave there, without a fault, and the strip
        // ends where the first ended. Only r's steps are new, until r
        // repeats; from then on they too give what they gave.
        const int64_t length = plan.StripLength;
        int64_t i = 0;
        while (n < room && i < length) {
          if (i > 0 && same(plan.R.back(), r)) {
            const int64_t rest = std::min<int64_t>(length - i, room - n);
            n += static_cast<int32_t>(rest);
            i += rest;
            break;
          }
          plan.R.push_back(r);
          const int64_t base = n * kSteps;
          const double s1 = plan.S[static_cast<std::size_t>(i)] + ds;
          form_s = s1;
          at = base + kR1;
          const double r1 = form_r = FAdd(r, dr);
          form_s = s1 - ds;
          at = base + kRBack;
          r = form_r = FSub(r1, dr);
          ++n;
          ++i;
        }
        s = form_s = plan.S[static_cast<std::size_t>(i)];
      }
      plan.Filled = plan.Filled || n >= room;
      at = n * kSteps - 1;
      r = form_r = FAdd(r, dr);
      if (r > range.Last || !(r > r_before) || (range.StopWhenFull && n >= room)) break;
    }
  } catch (const FloatFault&) {
    plan.FaultAt = at;
    plan.Fault = std::current_exception();
  }
  plan.RFirsts.push_back(static_cast<int32_t>(plan.R.size()));
  // A fault within a facet's steps leaves that facet planned: its steps
  // before the fault are made.
  plan.Facets = n - first + (plan.Fault && at >= n * kSteps ? 1 : 0);
  if (plan.StripFirsts.size() == 1) plan.StripLength = std::max<int64_t>(plan.Facets, 1);
  plan.EndR = form_r;
  plan.EndS = form_s;
  return plan;
}

// The first message of a formula that one worker met, and where.
struct TPlacedReport {
  int64_t At = kNever;
  TFormulaReport Report;
};

// One worker's share of the mesh: facets of the plan, evaluated with its own
// variables and recordings, stopping at its first fault or at stop.
class TMeshWorker {
 public:
  // In a compact store, facet k of the plan's corner 2 stands at point
  // corner_twos + k.
  TMeshWorker(const TDraw3D& v, const TCalculForm& form, const TSurfaceFormulas& formulas,
              TFacetStore& store, int32_t corner_twos)
      : v_(v), form_(form), store_(store), corner_twos_(corner_twos) {
    for (std::size_t i = 0; i < 3; ++i) {
      formulas_[i].KeepPartsOnS();
      formulas_[i].SetText(formulas.Text(i));
    }
  }

  void Make(const TMeshPlan& plan, int32_t first, int64_t begin, int64_t end) {
    begin_ = begin;
    // The facets of a strip: every strip but a last one the store cut short
    // makes as many, for each runs s through the same steps.
    strip_ = plan.StripFirsts.size() > 1 ? static_cast<int32_t>(plan.StripLength) : 0;
    // Room for the facets of a strip and this one: the facet one strip
    // before is still there when this one is made.
    made_.resize(static_cast<std::size_t>(std::max(strip_, 1)) + 1);
    try {
      // Facet k is facet i of strip j.
      int64_t j = begin / plan.StripLength, i = begin - j * plan.StripLength;
      for (int64_t k = begin; k < end; ++k) {
        MakeFacet(plan, first, k, j, i);
        if (++i == plan.StripLength) i = 0, ++j;
      }
    } catch (const FloatFault&) {
      fault_ = std::current_exception();
    }
  }

  int64_t FaultAt() const { return fault_ ? at_ : kNever; }
  // The evaluator's R and S where the worker's fault arose.
  double FaultR() const { return form_.R; }
  double FaultS() const { return form_.S; }
  const std::exception_ptr& Fault() const { return fault_; }
  const std::array<TPlacedReport, 3>& Reports() const { return reports_; }

 private:
  int32_t CornerTwo(int64_t k) const { return corner_twos_ + static_cast<int32_t>(k); }

  // Whether the step at place `at` comes before the plan's fault, noting
  // where the worker is.
  bool Reach(const TMeshPlan& plan, int64_t at) {
    at_ = at;
    return at < plan.FaultAt;
  }

  double EvaluateAt(std::size_t i) {
    const TEvaluation e = EvaluatePlaced(formulas_[i], i, form_);
    TPlacedReport& placed = reports_[i];
    if (e.Message != nullptr && placed.At == kNever) [[unlikely]] {
      placed.At = at_;
      placed.Report = {e.Message, form_.R, form_.S};
    }
    return e.Value;
  }

  // Corner `corner` at the places from `at` on; false when the plan's fault
  // comes first.
  bool EvaluateCorner(const TMeshPlan& plan, int64_t at, TPoint3D& corner) {
    if (!Reach(plan, at)) return false;
    corner.x = EvaluateAt(0);
    if (!Reach(plan, at + 1)) return false;
    corner.y = EvaluateAt(1);
    if (!Reach(plan, at + 2)) return false;
    corner.z = EvaluateAt(2);
    return true;
  }

  // AddMeshFacet's steps for facet n from its start. A corner at the same R
  // and S as one this worker has made already takes that corner's values:
  // the formulas read only R and S, so they would give the same values, and
  // the first message each gave is held from that corner's place, which
  // comes first. Facet n's corner 0 is usually the facet before's corner 1,
  // its corner 3 that facet's corner 2, its corners 0 and 1 the corners 3
  // and 2 of the facet one strip before, so most facets evaluate one corner.
  // Facet k of the plan, facet i of strip j. The facet is made aside and
  // written to the store once all its steps are done: a facet that faults
  // is not held.
  // In a compact store a corner at the R and S of the facet before's corner
  // 2, or of the facet one strip before's, is that point, whichever worker
  // makes it (that facet is made, and its point written, before the store
  // holds this one); a corner 0 taken from the facet before or the one a
  // strip before, made by this worker, stands where that corner stands;
  // every other corner is the facet's own.
  void MakeFacet(const TMeshPlan& plan, int32_t first, int64_t k, int64_t j, int64_t i) {
    const int32_t n = first + static_cast<int32_t>(k);
    const int64_t base = n * kSteps;
    const bool has_before = k > begin_, has_up = strip_ > 0 && k - strip_ >= begin_;
    // The facet before's keys are those of the last facet made.
    const TCornerKeys before = has_before ? keys_ : TCornerKeys{};
    keys_ = CornerKeys(plan.Start(j, i));
    const TCornerKeys& keys = keys_;
    const TCornerKeys up = has_up ? CornerKeys(plan.Start(j - 1, i)) : TCornerKeys{};
    // The facets this worker made last, a strip of them and one more.
    const auto ring = static_cast<int64_t>(made_.size());
    const TMade* before_facet =
        has_before ? &made_[static_cast<std::size_t>((k - 1) % ring)] : nullptr;
    const TMade* up_facet =
        has_up ? &made_[static_cast<std::size_t>((k - strip_) % ring)] : nullptr;
    TMade& made = made_[static_cast<std::size_t>(k % ring)];
    TFacet& f = made.Facet;
    std::array<int32_t, 4>& at = made.At;
    unsigned own = 0;
    // Corner c of this facet from corner c_before of the facet before or
    // c_up of the facet one strip before, when either stands at its R and S.
    const auto corner = [&](int c, int c_before, int c_up, int64_t at_step) {
      if (c_before >= 0 && has_before && keys.Same(c, before, c_before)) {
        if (!Reach(plan, at_step + 2)) return false;
        f.Corners[c] = before_facet->Facet.Corners[c_before];
        at[c] = before_facet->At[c_before];
        return true;
      }
      if (c_up >= 0 && has_up && keys.Same(c, up, c_up)) {
        if (!Reach(plan, at_step + 2)) return false;
        f.Corners[c] = up_facet->Facet.Corners[c_up];
        at[c] = up_facet->At[c_up];
        return true;
      }
      form_.R = keys.R[c];
      form_.S = keys.S[c];
      at[c] = -1;
      return EvaluateCorner(plan, at_step, f.Corners[c]);
    };
    if (!corner(0, 1, 3, base + kCorner0)) return;
    if (!Reach(plan, base + kDepth)) return;
    form_.R = keys.R[0];  // where a fault of the depth leaves them
    form_.S = keys.S[0];
    f.Depth = FacetDepth(v_.Eye, f.Corners[0]);
    if (!Reach(plan, base + kS1)) return;
    if (!corner(1, -1, 2, base + kCorner1)) return;
    if (!Reach(plan, base + kR1)) return;
    if (!corner(2, -1, -1, base + kCorner2)) return;
    if (!Reach(plan, base + kS2)) return;
    if (!corner(3, 2, -1, base + kCorner3)) return;
    if (store_.Compact()) {
      at[2] = CornerTwo(k);
      own = 1U << 2;
      // Corners 1 and 3 at the R and S of another facet's corner 2, made by
      // another worker or by this one.
      if (at[1] < 0 && k >= strip_ && strip_ > 0 &&
          keys.Same(1, CornerKeys(plan.Start(j - 1, i)), 2))
        at[1] = CornerTwo(k - strip_);
      if (at[3] < 0 && k > 0) {
        const TCornerKeys facet_before =
            has_before ? before
                       : CornerKeys(i > 0 ? plan.Start(j, i - 1)
                                          : plan.Start(j - 1, plan.StripLength - 1));
        if (keys.Same(3, facet_before, 2)) at[3] = CornerTwo(k - 1);
      }
      for (int c : {0, 1, 3})
        if (at[static_cast<std::size_t>(c)] < 0) {
          at[static_cast<std::size_t>(c)] = store_.TakePoints(1);
          own |= 1U << c;
        }
    }
    store_.PutGridFacet(n, f, at, own);
  }

  // The R and S of a facet's four corners, from its start as MakeMeshFacet
  // steps them: (r, s), (r, s + ds), (r + dr, s + ds), (r + dr, (s + ds) - ds).
  // Unchecked: where the plan's steps fault, the facet stops at that step
  // before it uses a key that overflowed.
  struct TCornerKeys {
    std::array<double, 4> R{}, S{};
    bool Same(int c, const TCornerKeys& other, int other_c) const {
      return BitCast<uint64_t>(R[c]) == BitCast<uint64_t>(other.R[other_c]) &&
             BitCast<uint64_t>(S[c]) == BitCast<uint64_t>(other.S[other_c]);
    }
  };
  TCornerKeys CornerKeys(const TFacetStart& start) const {
    TCornerKeys k;
    const double s1 = start.S + v_.SStep, r1 = start.R + v_.RStep;
    k.R = {start.R, start.R, r1, r1};
    k.S = {start.S, s1, s1, s1 - v_.SStep};
    return k;
  }

  const TDraw3D& v_;
  TCalculForm form_;
  std::array<TFormula, 3> formulas_;
  TFacetStore& store_;
  const int32_t corner_twos_;
  int64_t at_ = 0;
  int64_t begin_ = 0;  // the first facet of the plan this worker makes
  TCornerKeys keys_;   // the last facet's
  int32_t strip_ = 0;
  // A facet made, and where its corners stand in a compact store.
  struct TMade {
    TFacet Facet;
    std::array<int32_t, 4> At{};
  };
  std::vector<TMade> made_;
  std::exception_ptr fault_;
  std::array<TPlacedReport, 3> reports_;
};

}  // namespace

namespace {

// The strips of range evaluated on the threads; false, with nothing done,
// when the range does not stop at a full store and the store would fill.
bool MakeStrips(TFacetStore& store, const TDraw3D& v, TCalculForm& form, TSurfaceFormulas& formulas,
                TDrawStats& stats, int32_t threads, const TStripRange& range) {
  const int32_t first = store.Size();
  const TMeshPlan plan = PlanMesh(v, first, store.Room(), range);
  if (plan.Filled && !range.StopWhenFull) return false;
  const int64_t facets = plan.Facets;
  // The workers write the planned facets in place; the store holds those
  // counted when the mesh is done.
  store.Resize(first + static_cast<int32_t>(facets));
  const int32_t workers = WorkersFor(facets, 1024, threads);
  // A compact store's points for the facets' corners 2, one after the other.
  const int32_t corner_twos = store.Compact() ? store.TakePoints(static_cast<int32_t>(facets)) : 0;
  std::vector<std::unique_ptr<TMeshWorker>> parts;
  for (int32_t w = 0; w < workers; ++w)
    parts.push_back(std::make_unique<TMeshWorker>(v, form, formulas, store, corner_twos));
  // The facets in a few more pieces than workers, each worker taking the
  // next piece not yet taken until none is left or it meets a fault: a
  // worker held up by the machine then leaves its pieces to the others. A
  // worker takes its pieces in their order, so its first message of each
  // formula, and its fault, come before anything else it makes; with each
  // formula's first message and the first fault taken over all workers, what
  // the mesh gives does not depend on which worker made which piece.
  constexpr int64_t kPiecesPerWorker = 4, kLeastPiece = 2048;
  const int64_t pieces =
      workers == 1
          ? 1
          : std::max<int64_t>(workers, std::min(workers * kPiecesPerWorker, facets / kLeastPiece));
  std::atomic<int64_t> next_piece{0};
  RunWorkers(workers, [&](int32_t w) {
    TMeshWorker& worker = *parts[static_cast<std::size_t>(w)];
    for (int64_t piece = next_piece.fetch_add(1, std::memory_order_relaxed);
         piece < pieces && worker.FaultAt() == kNever;
         piece = next_piece.fetch_add(1, std::memory_order_relaxed))
      worker.Make(plan, first, facets * piece / pieces, facets * (piece + 1) / pieces);
  });

  // The first fault in BuildMesh's order: the plan's or a worker's.
  int64_t fault_at = plan.FaultAt;
  std::exception_ptr fault = plan.Fault;
  double end_r = plan.EndR, end_s = plan.EndS;
  for (const auto& p : parts)
    if (p->FaultAt() < fault_at) {
      fault_at = p->FaultAt();
      fault = p->Fault();
      end_r = p->FaultR();
      end_s = p->FaultS();
    }
  // Each formula's first message before the fault.
  for (std::size_t i = 0; i < 3; ++i) {
    int64_t at = fault_at;
    const TFormulaReport* report = nullptr;
    for (const auto& p : parts)
      if (p->Reports()[i].At < at) {
        at = p->Reports()[i].At;
        report = &p->Reports()[i].Report;
      }
    if (report) formulas.KeepFirstReport(i, *report);
  }
  if (fault) {
    // Facet n is counted after its corners, before the step of r back.
    const int64_t n = fault_at / kSteps, step = fault_at % kSteps;
    store.Resize(static_cast<int32_t>(n + (step >= kRBack ? 1 : 0)));
  }
  for (const int32_t strip_first : plan.StripFirsts)
    if (strip_first * kSteps <= fault_at) ++stats.Strips;
  form.R = end_r;
  form.S = end_s;
  if (!fault) return true;
  // A fault within a strip is one in making the mesh; one in the step of r
  // between strips is placed by the caller, as AddStrip's callers place it.
  if (fault_at % kSteps == kSteps - 1) std::rethrow_exception(fault);
  InFaultStep(TFaultStep::MakingMesh, [&] { std::rethrow_exception(fault); });
  return false;  // not reached
}

}  // namespace

void BuildGridMesh(TFacetStore& store, const TDraw3D& v, TCalculForm& form,
                   TSurfaceFormulas& formulas, TDrawStats& stats, int32_t threads) {
  MakeStrips(store, v, form, formulas, stats, threads, {v.R1, v.R2, true});
}

bool BuildGridStrips(TFacetStore& store, const TDraw3D& v, TCalculForm& form,
                     TSurfaceFormulas& formulas, TDrawStats& stats, int32_t threads, double from,
                     double last) {
  return MakeStrips(store, v, form, formulas, stats, threads, {from, last, false});
}

}  // namespace quorvane
