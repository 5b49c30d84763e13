// The painted triangles as a compact SVG document, written without cairo.
#pragma once

#include <string>

#include "core/triangle_sink.h"

namespace quorvane {

// The background and the filled triangles in painting order, each filled and
// outlined a pixel wide in its own colour with round joins, as the cairo
// drawing of the other exports paints them: one style for the whole picture,
// one group giving the colour of each run of triangles of that colour, and
// the coordinates to the precision that cairo keeps of a point. Without the
// background, what the triangles leave is transparent (the icon).
std::string SvgDocument(const TTrianglePicture& picture, bool background = true);

}  // namespace quorvane
