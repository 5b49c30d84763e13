// The mesh of a grid evaluated on several threads with exactly the result
// of BuildMesh on one: the same facets in the same places, the same first
// message of each formula, the same count, strips and first fault.
#pragma once

#include <cstdint>

#include "core/draw_stats.h"

namespace quorvane {

class TDraw3D;
class TCalculForm;
class TFacetStore;
class TSurfaceFormulas;

// What BuildMesh does, from the store's last facet on: sets R to R1 and
// appends strips of the steps RStep and SStep until r passes R2, or after a
// strip in which r did not grow, or when the store is full; counts the
// strips in stats and keeps each formula's first message in its report. A
// fault propagates after everything before it in BuildMesh's order is done
// and nothing after it. form lends its variables to every thread and is left
// with the R and S of the run's end.
// A fault within a strip is placed in making the mesh.
void BuildGridMesh(TFacetStore& store, const TDraw3D& v, TCalculForm& form,
                   TSurfaceFormulas& formulas, TDrawStats& stats, int32_t threads);
// What a build-up's frame does with AddStrip, on several threads: from
// form.R = from, a strip and a step of r at a time until r passes last or
// does not grow, each strip counted in stats, each formula's first message
// kept. A fault within a strip is placed in making the mesh, one in the step
// of r between strips is not placed. Returns false, having done nothing, when
// the store would fill up (AddStrip's strips on a full store are counted
// without facets: the caller makes those itself).
bool BuildGridStrips(TFacetStore& store, const TDraw3D& v, TCalculForm& form,
                     TSurfaceFormulas& formulas, TDrawStats& stats, int32_t threads, double from,
                     double last);

}  // namespace quorvane
