// TFineOptions: the settings of a drawing beyond the control panel (the
// grid, the axis ribbon, how depth is decided, the threads, the shading and
// the colours), with the designed drawing as their defaults, and the reading
// and writing of their texts, which the command line, the scene file and the
// menus share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/picture.h"  // TRgb, the colour whose text is "#RRGGBB"

namespace quorvane {

// How the picture decides what is in front.
enum class TDepthMode {
  Sort,   // the designed painting: whole facets sorted far to near
  Pixel,  // a depth per pixel: the nearest surface at every pixel
};

// The designed grid: r in 80 steps, s in 20.
inline constexpr int32_t DesignedGridR = 80;
inline constexpr int32_t DesignedGridS = 20;
// The grids a menu offers, the designed one first; any other within the
// bound may be typed.
struct TGridPreset {
  int32_t R, S;
};
inline constexpr TGridPreset GridPresets[] = {
    {DesignedGridR, DesignedGridS}, {160, 40}, {200, 50}, {400, 100}, {1000, 250}};
// The most facets a grid may make, (NR + 1) x (NS + 1): 2^22, a little over
// 4 million. The store grows with the grid, so the bound costs nothing below it.
inline constexpr int64_t MaxGridFacets = int64_t{1} << 22;
// The most threads a drawing takes.
inline constexpr int32_t MaxThreads = 256;

// Which road draws: the designed one (sorted, on one thread, every step as
// designed) or the general one (any grid, either depth, on the threads).
enum class TRoadChoice {
  ByOptions,  // the designed road for the designed drawing, else the general
  Designed,   // the designed road at any grid (it sorts)
  General,    // the general road even for the designed drawing
};

// How a facet's colour varies across it.
enum class TShading {
  Flat,    // the designed shading: one colour a facet
  Smooth,  // a colour at each grid corner, blended across the facet
};

// What picks a facet's colour before the light.
enum class TColourBy {
  Sides,  // the designed front and back colours
  Z,      // the palette, by z between its least and greatest on the surface
  R,      // the palette, by the parameter r
  S,      // the palette, by the parameter s
};

// The palettes a colour by z, r or s reads.
enum class TPalette { Viridis, Cividis, Plasma, Inferno, Magma, Grey };
// The palettes in the order a menu lists them.
inline constexpr std::array<TPalette, 6> Palettes = {TPalette::Viridis, TPalette::Cividis,
                                                     TPalette::Plasma,  TPalette::Inferno,
                                                     TPalette::Magma,   TPalette::Grey};

struct TFineOptions {
  int32_t GridR = DesignedGridR;  // steps of r between its limits
  int32_t GridS = DesignedGridS;  // steps of s between its limits
  bool Axis = true;               // the ribbon beside the z axis
  TDepthMode Depth = TDepthMode::Sort;
  // Threads for a drawing that is not the designed one; 0: every processor
  // this process may use.
  int32_t Threads = 0;
  // The road; the tests hold the two against each other.
  TRoadChoice Road = TRoadChoice::ByOptions;
  TShading Shading = TShading::Flat;
  TColourBy ColourBy = TColourBy::Sides;
  TPalette Palette = TPalette::Viridis;  // read only when ColourBy is not Sides
  // Unset: the designed colours.
  std::optional<TRgb> Front;
  std::optional<TRgb> Back;
  std::optional<TRgb> Background;

  friend bool operator==(const TFineOptions&, const TFineOptions&) = default;
};

// Whether the options draw the designed drawing (the designed grid, sorted,
// the designed shading and colours), which runs on one thread, every step as
// designed.
bool IsDesignedDrawing(const TFineOptions& options);
// Whether the options draw the designed picture: the designed drawing with
// its ribbon. Without the ribbon the designed road still draws, but what it
// draws, and a fault's report, go beyond the designed program.
bool IsDesignedPicture(const TFineOptions& options);
// Whether the designed road draws.
bool TakesDesignedRoad(const TFineOptions& options);
// The facets the grid makes when each strip and each facet takes one step:
// (NR + 1) x (NS + 1).
int64_t GridFacets(int32_t grid_r, int32_t grid_s);
// The threads a drawing with these options runs on: Threads, or every
// processor this process may use when it is 0.
int32_t DrawingThreads(const TFineOptions& options);

// "NR,NS": two whole numbers from 1 on whose grid makes at most
// MaxGridFacets facets. Returns the error's text for anything else.
std::optional<std::string> ParseGrid(std::string_view text, TFineOptions& options);
// "sort" or "pixel".
std::optional<std::string> ParseDepthMode(std::string_view text, TFineOptions& options);
// A whole number from 1 to MaxThreads.
std::optional<std::string> ParseThreads(std::string_view text, TFineOptions& options);
// "flat" or "smooth".
std::optional<std::string> ParseShading(std::string_view text, TFineOptions& options);
// "sides", "z", "r" or "s".
std::optional<std::string> ParseColourBy(std::string_view text, TFineOptions& options);
// One of the palettes' names: "viridis", "cividis", "plasma", "inferno",
// "magma", "grey".
std::optional<std::string> ParsePalette(std::string_view text, TFineOptions& options);
// "#RRGGBB", six hexadecimal digits in either case. The error's text does not
// name the option; ParseFront, ParseBack and ParseBackground say theirs.
std::optional<std::string> ParseColour(std::string_view text, std::optional<TRgb>& colour);
std::optional<std::string> ParseFront(std::string_view text, TFineOptions& options);
std::optional<std::string> ParseBack(std::string_view text, TFineOptions& options);
std::optional<std::string> ParseBackground(std::string_view text, TFineOptions& options);

// The texts the readers above read.
std::string_view ShadingName(TShading shading);
std::string_view ColourByName(TColourBy colour_by);
std::string_view PaletteName(TPalette palette);
// "#rrggbb", lower case.
std::string ColourText(TRgb colour);

}  // namespace quorvane
