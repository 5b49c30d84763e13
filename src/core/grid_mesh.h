// The mesh of a grid evaluated on several threads with exactly the result
// of BuildMesh on one: the same facets in the same places, the same first
// message of each formula, the same count, strips and first fault.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/drawing.h"

namespace quorvane {

class TDraw3D;
class TCalculForm;
class TFacetStore;

// What BuildMesh does, from facet `count` of the store on: sets R to R1 and
// appends strips of the steps RStep and SStep until r passes R2, or after a
// strip in which r did not grow, or when the store is full; counts the
// facets in count and the strips in stats. A fault propagates after
// everything before it in BuildMesh's order is done and nothing after it.
// The formulas' texts are x, y and z; form lends its variables to every
// thread and is left with the R and S of the run's end.
void BuildGridMesh(const TDraw3D& v, TCalculForm& form,
                   const std::array<std::string_view, 3>& texts, TFacetStore& store, int32_t& count,
                   TDrawStats& stats, std::array<TFormulaReport, 3>& reports, int32_t threads);

}  // namespace quorvane
