// The ribbon, the mesh with its chain of stored sums, the facet counts, the
// bounds on every loop, and the exact order of the depth sort.
#include "core/facets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/draw3d.h"
#include "core/settings.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

using test::Fixture;

void ExpectCorner(const TPoint3D& p, double x, double y, double z, double tol = 5e-7) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// What the ribbon and the mesh are made from: the panel's view state and
// camera, the steps derived, no facet made yet.
struct MeshParts {
  explicit MeshParts(const TPanelTexts& panel = {}) {
    TViewAngles angles;
    ReadSettings(panel, v, formulas, angles);
    v.Eye = v.SetCamera(angles.Alfa, angles.Beta, v.CenterDist);
    v.RStep = (v.R2 - v.R1) / 80;
    v.SStep = (v.S2 - v.S1) / 20;
  }
  void Ribbon() { AddAxisRibbon(facets, v.Eye); }
  void Strip() { AddStrip(facets, v, form, formulas, stats); }
  void Mesh() { BuildMesh(facets, v, form, formulas, stats); }
  TDraw3D v;
  TCalculForm form;
  TSurfaceFormulas formulas;
  TFacetStore facets;
  TDrawStats stats;
};

TEST(Ribbon, CornersAndDepths) {
  MeshParts m;
  m.Ribbon();
  ASSERT_EQ(m.facets.Size(), RibbonFacets);
  const auto& first = m.facets[0].Corners;
  ExpectCorner(first[0], 0.05, -0.05, -7, 0);
  ExpectCorner(first[1], 0.05, 0.05, -7, 0);
  ExpectCorner(first[2], 0.05, -0.05, -6.5, 0);
  ExpectCorner(first[3], 0.05, 0.05, -6.5, 0);
  EXPECT_EQ(m.facets[20].Corners[0].z, 3);
  EXPECT_EQ(m.facets[20].Corners[3].z, 3.5);
  EXPECT_NEAR(m.facets[0].Depth, 1884.3443, 5e-5);
  EXPECT_NEAR(m.facets[20].Depth, 1506.2497, 5e-5);
  m.Ribbon();
  EXPECT_EQ(m.facets.Size(), RibbonFacets) << "the ribbon starts the store again";
}

TEST(Mesh, StepsAndTheFirstFacet) {
  MeshParts parts;
  EXPECT_EQ(parts.v.RStep, 0.175);
  EXPECT_EQ(parts.v.SStep, 0.31399999999994177);
  parts.Ribbon();
  parts.form.R = parts.v.R1;
  ASSERT_EQ(parts.facets.Size(), 21);
  parts.Strip();
  EXPECT_EQ(parts.facets.Size(), 42);
  EXPECT_EQ(parts.stats.Strips, 1);
  const TFacet& m = parts.facets[21];
  ExpectCorner(m.Corners[0], -0.656987, 0.753902, -3.6);
  ExpectCorner(m.Corners[1], -0.863280, 0.990628, -2.982269);
  ExpectCorner(m.Corners[2], -0.677619, 1.125801, -2.842269);
  ExpectCorner(m.Corners[3], -0.515692, 0.856774, -3.46);
  EXPECT_NEAR(m.Depth, 1749.5961, 5e-5);
}

TEST(Mesh, TheLastStripStartsAtTheChainOfStoredSums) {
  TPanelTexts panel;
  panel.EditRovX = "r";  // corner 0's x is then the r of its facet
  MeshParts m(panel);
  m.Ribbon();
  m.Mesh();
  EXPECT_EQ(m.facets.Size(), 1722);
  EXPECT_EQ(m.stats.Strips, 81);
  EXPECT_EQ(m.facets[21].Corners[0].x, -7);
  EXPECT_EQ(m.facets[1721 - 20].Corners[0].x, 6.999999999999991)
      << "the sums of -7 and eighty steps of 0.175, not 7";
  EXPECT_EQ(m.facets[1721].Corners[0].x, 6.999999999999991);
  EXPECT_NEAR(m.form.R, 7.175, 1e-9) << "the mesh ends one step beyond R2";
  EXPECT_NEAR(m.form.S, 6.594, 1e-9) << "and one step beyond S2";
}

struct CountCase {
  const char *r1, *r2, *s1, *s2;
  int32_t facets;
  const char* why;
};

TEST(Mesh, FacetCountsOfAFullRedraw) {
  const CountCase cases[] = {
      {"-7", "7", "0", "6.28", 1722, "defaults: 81 strips of 21"},
      {"0", "1", "0", "1", 1641, "81 strips of 20"},
      {"-3", "3", "-3", "3", 1701, "80 strips of 21"},
      {"7", "-7", "0", "6.28", 42, "R2 < R1: one strip"},
      {"-7", "7", "6.28", "0", 102, "S2 < S1: one facet a strip"},
      {"-7", "7", "2", "2", 102, "S1 = S2: one facet a strip"},
      {"3", "3", "0", "6.28", 42, "R1 = R2: one strip"},
      {"3", "3", "2", "2", 22, "both steps zero: one facet"},
      {"-7", "7", "1e15", "1000000000000001", 102, "a step that rounding absorbs"},
      {"1e15", "1000000000000001", "0", "6.28", 42, "an r step that rounding absorbs"},
  };
  for (const auto& c : cases) {
    TPanelTexts panel;
    panel.EditRovX = "r";
    panel.EditRovY = "s";
    panel.EditRovZ = "r*s/10";
    panel.EditR1 = c.r1;
    panel.EditR2 = c.r2;
    panel.EditS1 = c.s1;
    panel.EditS2 = c.s2;
    Fixture f;
    f.Redraw(panel);
    EXPECT_EQ(f.drawing.Facets().Size(), c.facets) << c.why;
  }
}

// Random limits, equal, reversed and huge among them: every drawing ends and
// stays inside the store.
TEST(Mesh, AnyLimitsEndInsideTheStore) {
  std::mt19937_64 rng(20261220);
  const char* specials[] = {"0", "1", "-1", "1e15", "-1e15", "1e37", "-1e37", "1e-30", "7"};
  std::uniform_real_distribution<double> any(-100, 100);
  for (int k = 0; k < 300; ++k) {
    auto pick = [&]() -> std::string {
      if (rng() % 3 == 0) return specials[rng() % std::size(specials)];
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", any(rng));
      return buf;
    };
    TPanelTexts panel;
    panel.EditRovX = "r";
    panel.EditRovY = "s";
    panel.EditRovZ = "1";
    panel.EditR1 = pick();
    panel.EditR2 = rng() % 4 == 0 ? panel.EditR1 : pick();
    panel.EditS1 = pick();
    panel.EditS2 = rng() % 4 == 0 ? panel.EditS1 : pick();
    for (bool build_up : {false, true}) {
      Fixture f;
      std::string fault = test::FaultOf([&] { build_up ? f.BuildUp(panel) : f.Redraw(panel); });
      SCOPED_TRACE(panel.EditR1 + " " + panel.EditR2 + " " + panel.EditS1 + " " + panel.EditS2);
      EXPECT_LE(f.drawing.Facets().Size(), TFacetStore::Capacity);
      (void)fault;  // huge coordinates may fault in the projection; that is fine
    }
  }
}

// The depth adds the squared differences as (x + y) + z. Each case's terms
// are 9 and two halves of 9's last bit: added in another order, the halves
// either round away one by one or make a whole last bit together.
// A formula's first message in words: the Czech message as the evaluator
// gives it (Windows-1250), its meaning, and the corner with the shortest
// digits that read back; and a drawing's report of ln(r), first given at
// the first corner.
TEST(FormulaReport, InWords) {
  const TFormulaReport report{MessageOf(TMessageId::NegativeSquareRoot), -6.825,
                              0.31399999999994177};
  EXPECT_TRUE(report.Failed());
  EXPECT_EQ(FormulaReportWords(report),
            "Z\xe1porn\xfd"
            " argument odmocniny: negative argument of the square root "
            "(at r = -6.825, s = 0.31399999999994177)");
  EXPECT_FALSE(TFormulaReport{}.Failed());
  Fixture f;
  TPanelTexts panel;
  panel.EditRovZ = "ln(r)";
  f.Redraw(panel);
  EXPECT_EQ(FormulaReportWords(f.drawing.Reports()[2]),
            "Z\xe1porn\xfd"
            " argument logaritmu: negative argument of the logarithm (at r = -7, s = 0)");
  EXPECT_FALSE(f.drawing.Reports()[0].Failed());
}

TEST(FacetDepth, AddsTheXAndYTermsThenTheZTerm) {
  const double half_bit = std::ldexp(1.0, -25);  // squared: half the last bit of 9
  const struct {
    TPoint3D eye;
    const char* why;
  } cases[] = {
      {{3, half_bit, half_bit}, "9 first: each half rounds away"},
      {{half_bit, half_bit, 3}, "9 last: the halves make a bit"},
  };
  for (const auto& c : cases) {
    const double x = c.eye.x * c.eye.x, y = c.eye.y * c.eye.y, z = c.eye.z * c.eye.z;
    ASSERT_NE((x + y) + z, x + (y + z)) << c.why;
    EXPECT_EQ(FacetDepth(c.eye, TPoint3D{}), (x + y) + z) << c.why;
  }
}

#ifdef QUORVANE_CHECKED_INDEX
// In the sanitizer and fuzz builds an index outside the facets held ends the
// program, and so does an append to a full store.
TEST(FacetStoreDeathTest, AnIndexOutsideTheFacetsHeldEndsTheProgram) {
  TFacetStore store;
  EXPECT_DEATH(store[0], "index 0 outside 0..-1");
  store.Append(TFacet{});
  EXPECT_EQ(store[0].Depth, 0.0);
  EXPECT_DEATH(store[1], "index 1 outside 0..0");
  EXPECT_DEATH(store[-1], "index -1 outside 0..0");
  const TFacetStore& read = store;
  EXPECT_DEATH(read[1], "index 1 outside 0..0");
  EXPECT_DEATH(SortFacets(store, 0, 1), "index 1 outside 0..0");
  while (!store.Full()) store.Append(TFacet{});
  EXPECT_DEATH(store.Append(TFacet{}), "index 50001 outside 0..50000");
  store.Clear();
  EXPECT_DEATH(store[0], "index 0 outside 0..-1");
}
#endif

std::vector<int> SortedPositions(const std::vector<double>& depths) {
  TFacetStore store;
  for (std::size_t i = 0; i < depths.size(); ++i) {
    TFacet f;
    f.Depth = depths[i];
    f.Corners[0].x = static_cast<double>(i);  // the former position
    store.Append(f);
  }
  SortFacets(store, 0, static_cast<int32_t>(depths.size()) - 1);
  std::vector<int> out;
  for (std::size_t i = 0; i < depths.size(); ++i)
    out.push_back(static_cast<int>(store[static_cast<int32_t>(i)].Corners[0].x));
  return out;
}

TEST(SortFacets, TheExactOrderOfEqualDepths) {
  EXPECT_EQ(SortedPositions({2, 1, 2, 1}), (std::vector<int>{3, 1, 0, 2}));
  EXPECT_EQ(SortedPositions({5, 5, 5}), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(SortedPositions({1, 2, 3, 4, 5}), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(SortedPositions({7}), (std::vector<int>{0}));
}

// The loop-and-recurse form must give the order of the plain two-call
// quicksort on every input; compare with that reference on random depths
// with many ties.
void ReferenceSort(std::vector<std::pair<double, int>>& a, int lo, int hi) {
  const double pivot = a[static_cast<std::size_t>((lo + hi) / 2)].first;
  int i = lo, j = hi;
  do {
    while (a[static_cast<std::size_t>(i)].first < pivot) ++i;
    while (a[static_cast<std::size_t>(j)].first > pivot) --j;
    if (i <= j) {
      std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) ReferenceSort(a, lo, j);
  if (i < hi) ReferenceSort(a, i, hi);
}

// Where the reference puts each former position.
std::vector<int> ReferencePositions(const std::vector<double>& depths) {
  std::vector<std::pair<double, int>> ref;
  for (std::size_t i = 0; i < depths.size(); ++i) ref.push_back({depths[i], static_cast<int>(i)});
  ReferenceSort(ref, 0, static_cast<int>(depths.size()) - 1);
  std::vector<int> positions;
  for (const auto& p : ref) positions.push_back(p.second);
  return positions;
}

TEST(SortFacets, SameOrderAsTheTwoCallQuicksort) {
  std::mt19937 rng(7);
  for (int n : {2, 3, 10, 100, 1722, 3402}) {
    std::vector<double> depths(static_cast<std::size_t>(n));
    for (auto& d : depths) d = static_cast<double>(rng() % 17);
    EXPECT_EQ(SortedPositions(depths), ReferencePositions(depths)) << n;
  }
  // Depths that differ, as a drawing's mostly do, of both signs and many
  // magnitudes; then the same with one tie, with +0 beside -0, and with a
  // run of equal depths.
  for (int n : {255, 256, 257, 1722, 5000}) {
    std::vector<double> depths(static_cast<std::size_t>(n));
    for (auto& d : depths)
      d = std::ldexp(static_cast<double>(rng()) - 2147483648.0, static_cast<int>(rng() % 60) - 30);
    const auto at = [&](uint32_t r) -> double& { return depths[r % static_cast<uint32_t>(n)]; };
    std::vector<std::vector<double>> variants = {depths, depths, depths, depths};
    variants[1][rng() % static_cast<uint32_t>(n)] = at(rng());
    variants[2][3] = 0.0;
    variants[2][n - 5] = -0.0;
    for (int k = 0; k < 40; ++k) variants[3][rng() % static_cast<uint32_t>(n)] = 1.5;
    for (const auto& v : variants) EXPECT_EQ(SortedPositions(v), ReferencePositions(v)) << n;
    // One store sorted again and again, as a build-up sorts it: a sort
    // after one that met ties, and after one that did not.
    TFacetStore store;
    for (const std::size_t pick : {1u, 0u, 3u, 3u, 0u, 0u, 2u}) {
      store.Clear();
      for (int i = 0; i < n; ++i) {
        TFacet f;
        f.Depth = variants[pick][static_cast<std::size_t>(i)];
        f.Corners[0].x = static_cast<double>(i);
        store.Append(f);
      }
      SortFacets(store, 0, n - 1);
      std::vector<int> positions;
      for (int i = 0; i < n; ++i) positions.push_back(static_cast<int>(store[i].Corners[0].x));
      EXPECT_EQ(positions, ReferencePositions(variants[pick])) << n << " variant " << pick;
    }
  }
  // Every record travels whole: its corners go with its depth.
  {
    const int n = 500;
    std::vector<TFacet> before(n);
    TFacetStore moved;
    std::vector<std::pair<double, int>> ref;
    for (int i = 0; i < n; ++i) {
      TFacet& f = before[static_cast<std::size_t>(i)];
      f.Depth = static_cast<double>(rng() % 23);
      for (auto& c : f.Corners) c = TPoint3D{double(rng() % 1000), double(rng()), -double(i)};
      moved.Append(f);
      ref.push_back({f.Depth, i});
    }
    ReferenceSort(ref, 0, n - 1);
    TFacetOrder order;
    SortFacets(moved, 0, n - 1, 1, &order);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      const TFacet& want =
          before[static_cast<std::size_t>(ref[static_cast<std::size_t>(k)].second)];
      ASSERT_EQ(std::memcmp(&moved[k], &want, sizeof(TFacet)), 0) << "position " << k;
      // The order names where each facet stood.
      ASSERT_EQ(order[static_cast<std::size_t>(k)], ref[static_cast<std::size_t>(k)].second);
    }
  }
  // A part of the store: the facets before lo and after hi stay where they
  // are, those between are ordered as the reference orders them alone.
  for (const auto& [lo, hi] : {std::pair{1, 2}, std::pair{5, 9}, std::pair{37, 400}}) {
    const int n = 450;
    std::vector<TFacet> before(n);
    TFacetStore part;
    for (int i = 0; i < n; ++i) {
      TFacet& f = before[static_cast<std::size_t>(i)];
      f.Depth = static_cast<double>(rng() % 11);
      f.Corners[1].y = static_cast<double>(i);
      part.Append(f);
    }
    std::vector<std::pair<double, int>> ref;
    for (int i = lo; i <= hi; ++i) ref.push_back({before[static_cast<std::size_t>(i)].Depth, i});
    ReferenceSort(ref, 0, hi - lo);
    TFacetOrder order;
    SortFacets(part, lo, hi, 1, &order);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(hi - lo + 1));
    for (int k = 0; k < n; ++k) {
      const int want = k < lo || k > hi ? k : ref[static_cast<std::size_t>(k - lo)].second;
      ASSERT_EQ(std::memcmp(&part[k], &before[static_cast<std::size_t>(want)], sizeof(TFacet)), 0)
          << lo << ".." << hi << " position " << k;
      if (k >= lo && k <= hi) {
        ASSERT_EQ(lo + order[static_cast<std::size_t>(k - lo)], want);
      }
    }
  }
  // A sorted run of the whole store: deep for a naive recursion.
  TFacetStore store;
  for (int32_t i = 0; i < TFacetStore::Capacity; ++i) {
    TFacet f;
    f.Depth = i % 3 == 0 ? 1.0 : 2.0;
    store.Append(f);
  }
  ASSERT_TRUE(store.Full());
  SortFacets(store, 0, TFacetStore::Capacity - 1);
  for (int32_t i = 1; i < TFacetStore::Capacity; ++i) ASSERT_LE(store[i - 1].Depth, store[i].Depth);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// A sort of many facets on several threads leaves every byte of the store
// as the sort on one thread does, and that as the plain quicksort orders
// them: distinct depths (dealt into buckets by their top bits, each bucket
// then sorted), depths with ties (the quicksort), a tie among distinct
// depths that only the buckets' sorting meets, +0 beside -0, all of one
// depth, one depth far beyond the rest (nearly all in one bucket), a few
// tight clusters, a part of the store, and arrangements of long cycles,
// short ones and none.
TEST(SortFacets, OnAnyThreadsAsOnOne) {
  std::mt19937_64 rng(22);
  const auto fill = [](TFacetStore& store, const std::vector<double>& depths) {
    store.SetRoom(static_cast<int32_t>(depths.size()));
    store.Clear();
    for (std::size_t i = 0; i < depths.size(); ++i) {
      TFacet f;
      f.Depth = depths[i];
      f.Corners[0] = {static_cast<double>(i), -1.0, 2.0};
      f.Corners[3].z = static_cast<double>(i) * 0.5;
      store.Append(f);
    }
  };
  const int32_t n = 70000;
  std::vector<std::pair<std::string, std::vector<double>>> cases;
  std::vector<double> distinct(n), ties(n), reversed(n), sorted(n), swapped(n), far(n), clusters(n);
  for (int32_t i = 0; i < n; ++i) {
    distinct[i] = std::ldexp(static_cast<double>(rng() >> 11) + 1.0, static_cast<int>(rng() % 40));
    ties[i] = static_cast<double>(rng() % 5000);
    reversed[i] = -static_cast<double>(i);
    sorted[i] = static_cast<double>(i);
    swapped[i] = static_cast<double>(i ^ 1);  // cycles of two
    far[i] = 1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52);
    clusters[i] = std::ldexp(static_cast<double>(rng() % 3) + 1.0, 20) + std::ldexp(i, -30);
  }
  far[n / 2] = 1e300;
  std::vector<double> late_tie = distinct, zeros = distinct;
  late_tie[n - 3] = late_tie[5];
  zeros[100] = 0.0;
  zeros[n - 200] = -0.0;
  // Half the depths below zero, half above, from -M to M with M the Double
  // just below 2: the buckets then part between -0 and +0, and so do two
  // workers' keys, -0 the last of the first worker's.
  const double m = std::nextafter(2.0, 0.0);
  std::vector<double> zeros_apart(n);
  for (int32_t i = 0; i < n / 2 - 1; ++i) {
    zeros_apart[2 * i] = -m * (1.0 - std::ldexp(static_cast<double>(i), -20));
    zeros_apart[2 * i + 1] = m * (1.0 - std::ldexp(static_cast<double>(i), -20));
  }
  zeros_apart[n - 2] = -0.0;
  zeros_apart[n - 1] = 0.0;
  cases = {{"distinct", distinct},
           {"ties", ties},
           {"reversed", reversed},
           {"sorted", sorted},
           {"swapped", swapped},
           {"late tie", late_tie},
           {"+0 and -0", zeros},
           {"+0 and -0 apart", zeros_apart},
           {"all of one depth", std::vector<double>(n, 3.0)},
           {"one far", far},
           {"clusters", clusters}};
  for (const auto& [name, depths] : cases)
    for (const auto& [lo, hi] : {std::pair{0, n - 1}, std::pair{17, n - 40}}) {
      TFacetStore one;
      fill(one, depths);
      SortFacets(one, lo, hi, 1);
      // One thread as the plain quicksort orders the facets.
      const std::vector<int> expected =
          ReferencePositions(std::vector<double>(depths.begin() + lo, depths.begin() + hi + 1));
      std::vector<int> positions;
      for (int32_t k = lo; k <= hi; ++k)
        positions.push_back(static_cast<int>(one.Facet(k).Corners[0].x) - lo);
      ASSERT_EQ(positions, expected) << name << " " << lo << ".." << hi << " on one thread";
      for (const int32_t threads : {2, 3, 7, 15}) {
        TFacetStore many;
        fill(many, depths);
        SortFacets(many, lo, hi, threads);
        const std::vector<TFacet> one_held = test::HeldFacets(one),
                                  many_held = test::HeldFacets(many);
        ASSERT_EQ(std::memcmp(one_held.data(), many_held.data(), sizeof(TFacet) * n), 0)
            << name << " " << lo << ".." << hi << " on " << threads << " threads";
      }
    }
}

// A sort of many facets leaves them where they stand in memory: the store
// read by index, appended to, cleared and held again, sorted again whole or
// in part (many facets or few) and read as bytes, is at every step the store
// whose facets moved, as the plain quicksort orders them.
TEST(SortFacets, FacetsLeftWhereTheyStandReadAsMoved) {
  std::mt19937_64 rng(23);
  TFacetStore store;
  store.SetRoom(90000);
  std::vector<TFacet> moved;  // the reference: facets that move
  const auto append = [&](int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      TFacet f;
      f.Depth = std::ldexp(static_cast<double>(rng() >> 11) + 1.0, -40);
      f.Corners[0] = {static_cast<double>(moved.size()), 1.0, -2.0};
      f.Corners[3].y = f.Depth * 3.0;
      store.Append(f);
      moved.push_back(f);
    }
  };
  const auto sort = [&](int32_t lo, int32_t hi, int32_t threads) {
    std::vector<double> depths;
    for (int32_t k = lo; k <= hi; ++k) depths.push_back(moved[static_cast<std::size_t>(k)].Depth);
    const std::vector<int> positions = ReferencePositions(depths);
    const std::vector<TFacet> before(moved.begin() + lo, moved.begin() + hi + 1);
    for (std::size_t k = 0; k < positions.size(); ++k)
      moved[static_cast<std::size_t>(lo) + k] = before[static_cast<std::size_t>(positions[k])];
    SortFacets(store, lo, hi, threads);
  };
  const auto same = [&](const std::string& step) {
    ASSERT_EQ(store.Size(), static_cast<int32_t>(moved.size())) << step;
    for (int32_t k = 0; k < store.Size(); ++k) {
      const TFacet f = store.Facet(k);
      ASSERT_EQ(std::memcmp(&f, &moved[static_cast<std::size_t>(k)], sizeof(TFacet)), 0)
          << step << ": facet " << k;
    }
  };
  append(30000);
  sort(0, 29999, 3);
  same("a sort of many");
  append(20000);  // behind the facets that stand elsewhere
  same("appended");
  sort(0, 49999, 2);
  same("sorted again with the appended");
  sort(1000, 45000, 7);
  same("a part sorted");
  store.Clear();
  store.Resize(50000);
  same("cleared and held again");
  store.Resize(48000);  // the last facets made again, as a build-up makes them
  moved.resize(48000);
  append(2000);
  sort(0, 49999, 1);
  same("made again and sorted on one thread");
  sort(10, 500, 1);
  same("a part of few facets sorted after");
  sort(0, 49999, 4);
  ASSERT_EQ(
      std::memcmp(test::HeldFacets(store).data(), moved.data(), sizeof(TFacet) * moved.size()), 0)
      << "the bytes in their order";
  same("after the bytes were asked for");
  sort(0, 49999, 15);
  store.ClearAnew();
  store.Resize(50000);
  std::vector<double> stand;
  for (int32_t k = 0; k < 50000; ++k) stand.push_back(store.DepthOf(k));
  std::sort(stand.begin(), stand.end());
  std::vector<double> all;
  for (const TFacet& f : moved) all.push_back(f.Depth);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(stand, all) << "cleared anew: the facets as they stand in memory";
}

}  // namespace
}  // namespace quorvane
