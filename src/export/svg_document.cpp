#include "export/svg_document.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvane {

namespace {

// cairo holds a point in 24.8 fixed point: a corner is drawn where the
// nearest 1/256 of a pixel lies.
constexpr double FixedPerPixel = 256.0;
// The raster's pixel (i, j) is the point (i, j) of the picture, while a
// vector reader's pixel (i, j) covers the square from (i, j) to (i + 1,
// j + 1): half a pixel of shift lines the two up.
constexpr double PixelCentre = 0.5;

// A corner's coordinate, shifted by half a pixel, as the shortest text of at
// most three decimals nearest to the 1/256 of a pixel that cairo would make
// of it (rounded as cairo rounds, ties to even). Three decimals are within
// 1/2000 of that point, so a reader built on cairo finds the same one. A
// corner far outside the picture is held inside the range of the text. A
// blank goes before it unless it is first or its minus sign separates it.
void AppendCoordinate(std::string& out, double pixels, bool first) {
  double fixed = std::nearbyint((pixels + PixelCentre) * FixedPerPixel);
  if (!(fixed > -1e9)) fixed = -1e9;
  if (!(fixed < 1e9)) fixed = 1e9;
  // Thousandths: fixed * 1000 / 256, exact in a double before rounding.
  int64_t milli = std::llround(fixed * 125.0 / 32.0);
  if (milli < 0) {
    out += '-';
    milli = -milli;
  } else if (!first) {
    out += ' ';
  }
  out += std::to_string(milli / 1000);
  int64_t fraction = milli % 1000;
  if (fraction == 0) return;
  int digits = 3;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  const std::string text = std::to_string(fraction);
  out += '.';
  out.append(static_cast<std::size_t>(digits) - text.size(), '0');
  out += text;
}

std::string Hex(TRgb colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return buffer;
}

}  // namespace

std::string SvgDocument(const TTrianglePicture& picture, bool background) {
  const std::string width = std::to_string(picture.Width);
  const std::string height = std::to_string(picture.Height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "px\" height=\"" + height +
         "px\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  if (background)
    out += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height +
           "\" stroke=\"none\" fill=\"" + Hex(picture.Background) + "\"/>\n";
  out += "<g stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  bool in_group = false;
  TRgb group_colour{};
  for (const TPaintedTriangle& t : picture.Triangles) {
    if (!t.Filled) continue;
    if (!in_group || !(t.Colour == group_colour)) {
      if (in_group) out += "</g>\n";
      const std::string colour = Hex(t.Colour);
      out += "<g fill=\"" + colour + "\" stroke=\"" + colour + "\">";
      in_group = true;
      group_colour = t.Colour;
    }
    // The pairs after the first are lines to them.
    out += "<path d=\"M";
    for (int k = 0; k < 3; ++k) {
      AppendCoordinate(out, t.Corners[k].x, k == 0);
      AppendCoordinate(out, t.Corners[k].y, false);
    }
    out += "Z\"/>";
  }
  if (in_group) out += "</g>\n";
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace quorvane
