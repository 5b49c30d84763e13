// The palettes a colour by z, r or s reads: their published tables, and the
// colour at any place between a table's first and last entry.
#pragma once

#include <array>
#include <span>

#include "core/fine_options.h"

namespace quorvane {

// A colour of a palette or the light's product of one: each channel from 0
// to 255, before the truncation to whole levels.
struct TLevels {
  float Red = 0.0F, Green = 0.0F, Blue = 0.0F;
};

// Entries of each palette's table.
inline constexpr int PaletteEntries = 256;

// The palette's table, red, green, blue from 0 to 1, least value first.
std::span<const std::array<float, 3>, PaletteEntries> PaletteTable(TPalette palette);

// The palette's colour at place t from 0 (the table's first entry) to 1 (its
// last), interpolated linearly between the two entries around it; a place
// outside 0 to 1, or not a number, is held to the nearer end (0 for NaN).
TLevels PaletteColour(TPalette palette, double t);

}  // namespace quorvane
