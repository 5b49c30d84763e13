// The facets a store holds, compared as the tests and fuzz targets compare
// them: a compact store puts each facet together from its points, so its
// memory is not the facets themselves.
#pragma once

#include <cstring>
#include <vector>

#include "core/facets.h"

namespace quorvane::test {

// The facets a store holds, in their order.
inline std::vector<TFacet> HeldFacets(const TFacetStore& store) {
  std::vector<TFacet> held;
  for (const TFacet& f : store) held.push_back(f);
  return held;
}

// Whether two stores hold the same facets, byte for byte, in their order.
inline bool SameFacets(const TFacetStore& a, const TFacetStore& b) {
  const std::vector<TFacet> x = HeldFacets(a), y = HeldFacets(b);
  return x.size() == y.size() &&
         (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(TFacet)) == 0);
}

}  // namespace quorvane::test
