// TFineOptions: the settings of a drawing beyond the control panel (the
// grid, the axis ribbon, how depth is decided, the threads), with the
// designed drawing as their defaults, and the reading of their texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// How the picture decides what is in front.
enum class TDepthMode {
  Sort,   // the designed painting: whole facets sorted far to near
  Pixel,  // a depth per pixel: the nearest surface at every pixel
};

// The designed grid: r in 80 steps, s in 20.
inline constexpr int32_t DesignedGridR = 80;
inline constexpr int32_t DesignedGridS = 20;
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
};

// Whether the options draw the designed drawing (the designed grid, sorted),
// which runs on one thread, every step as designed.
bool IsDesignedDrawing(const TFineOptions& options);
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

}  // namespace quorvane
