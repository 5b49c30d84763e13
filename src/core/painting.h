// Flat shading of a facet and the painting of the sorted store.
#pragma once

#include <cstdint>

#include "picture.h"

namespace quorvane {

class TDraw3D;
struct TDrawing;
struct TFacet;

inline constexpr TRgb FrontFaceColor{143, 235, 255};
inline constexpr TRgb BackFaceColor{255, 188, 112};

// Sets FaceRed, FaceGreen and FaceBlue of draw3d for the facet: the front or
// back colour by the side the eye sees, scaled by the light's cosine when the
// light falls on that side, black otherwise.
void ShadeFacet(TDraw3D& draw3d, const TFacet& facet);
// Shades and paints facets last down to 0, each as the triangles
// (K0, K1, K2) and (K2, K3, K0).
void PaintFacets(TDrawing& d, int32_t last);

}  // namespace quorvane
