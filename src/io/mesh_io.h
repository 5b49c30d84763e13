// The facets of a drawing as a mesh file: Wavefront OBJ with one quad per
// facet, corners in the facet's order, or binary STL with the two triangles
// of each facet as the painter fills them, (K0, K1, K2) and (K2, K3, K0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/facets.h"

namespace quorvane {

enum class MeshFormat { Obj, Stl, Unknown };

// The format that a path's extension names (case-insensitive .obj, .stl).
MeshFormat MeshFormatFromPath(const std::string& path);

// The facets of a drawing that a mesh holds, in store order, and what was
// left out.
struct TMeshFacets {
  std::vector<TFacet> Facets;
  int32_t Ribbon = 0;  // ribbon facets left out
  int32_t Failed = 0;  // facets left out for a corner at FailureValue
};

// The facets of a drawing's store, as the drawing left them (sorted, or
// unsorted after a fault). The ribbon is left out unless
// with_ribbon; a facet with any coordinate equal to FailureValue always is.
// A ribbon facet is one that IsAxisRibbonFacet recognises.
TMeshFacets SelectMeshFacets(const TFacetStore& facets, bool with_ribbon);

// Writes the facets through WriteFileAtomically, like the pictures (notice
// as there). STL holds single floats: a facet with a coordinate beyond their
// range is left out and counted in out_of_range (always 0 for OBJ, which
// keeps every double exactly).
bool WriteMesh(const std::vector<TFacet>& facets, const std::string& path, MeshFormat format,
               int32_t& out_of_range, std::string& error, std::string* notice = nullptr);

}  // namespace quorvane
