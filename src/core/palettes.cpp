/*
 * Turns a place from 0 to 1 into a colour by mixing two neighbouring entries of the table that the
 * palette's numeric value picks.
 */
#include "core/palettes.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The tables in TPalette's order.
constexpr std::array<std::array<float, 3>, PaletteEntries> Tables[] = {
#include "core/palette_tables.inc"
};
static_assert(std::size(Tables) == Palettes.size());

}  // namespace

std::span<const std::array<float, 3>, PaletteEntries> PaletteTable(TPalette palette) {
  return Tables[static_cast<int>(palette)];
}

TLevels PaletteColour(TPalette palette, double t) {
  const auto& table = Tables[static_cast<int>(palette)];
  // !(t > 0) also takes NaN to the first entry.
  const double place = !(t > 0.0) ? 0.0 : std::min(t, 1.0) * (PaletteEntries - 1);
  // At t = 1 place is 255; holding below to 254 keeps below + 1 inside the table, and f = 1 then
  // mixes to the last entry.
  const int below = std::min(static_cast<int>(place), PaletteEntries - 2);
  const float f = static_cast<float>(place - below);
  const auto& a = table[below];
  const auto& b = table[below + 1];
  const auto mix = [&](int c) { return 255.0F * (a[c] + f * (b[c] - a[c])); };
  return TLevels{mix(0), mix(1), mix(2)};
}

}  // namespace quorvane
