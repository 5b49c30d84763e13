/*
 * Turns option texts into the fields of a TFineOptions and values back into their names, and
 * answers whether a set of options still describes the designed drawing. Each parser returns
 * nothing on success and otherwise the words of the error, and it writes its result only after the
 * whole text has passed, so a refused text leaves the old value standing. The name tables serve
 * both directions: parsing, the list of choices in an error, and the name given back for a value.
 */
#include "core/fine_options.h"

#include <charconv>
#include <utility>

#include "core/parallel.h"

namespace quorvane {

// Front, Back and Background count by being set at all, whatever colour they hold. Palette,
// Threads, Road and Axis are not compared, so changing one of them alone leaves the answer as it
// was.
bool IsDesignedDrawing(const TFineOptions& options) {
  return options.GridR == DesignedGridR && options.GridS == DesignedGridS &&
         options.Depth == TDepthMode::Sort && options.Shading == TShading::Flat &&
         options.ColourBy == TColourBy::Sides && !options.Front && !options.Back &&
         !options.Background;
}

// The axis is asked for only here: TakesDesignedRoad() goes by IsDesignedDrawing(), so a drawing
// without its axis can still take the designed road.
bool IsDesignedPicture(const TFineOptions& options) {
  return IsDesignedDrawing(options) && options.Axis;
}

// An explicit Designed wins over every other option; ByOptions lets the drawing decide, and any
// other choice gives false.
bool TakesDesignedRoad(const TFineOptions& options) {
  return options.Road == TRoadChoice::Designed ||
         (options.Road == TRoadChoice::ByOptions && IsDesignedDrawing(options));
}

int64_t GridFacets(int32_t grid_r, int32_t grid_s) {
  // Widened before the 1 is added, so neither the sum nor the product can overflow 32 bits. A grid
  // of 1000,250 gives 1001 x 251 = 251251 facets.
  return (int64_t{grid_r} + 1) * (int64_t{grid_s} + 1);
}

int32_t DrawingThreads(const TFineOptions& options) {
  return options.Threads > 0 ? options.Threads : AvailableProcessors();
}

namespace {

// A whole number, digits only, the whole text.
std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // The empty test must stand before front(), which needs a character. from_chars takes a minus
  // sign itself, so "-0" would pass as 0 without the sign test; p != end refuses "12x", and ec a
  // number too large for 64 bits.
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || p != end)
    return std::nullopt;
  return value;
}

// The value whose name is the text, among the names of a table.
template <typename T, std::size_t N>
std::optional<T> ValueOfName(const std::array<std::pair<T, std::string_view>, N>& names,
                             std::string_view text) {
  for (const auto& [value, name] : names)
    if (name == text) return value;
  return std::nullopt;
}

// Gives an empty view for a value without a row. The views point at string literals, so they stay
// valid for the whole run.
template <typename T, std::size_t N>
std::string_view NameOfValue(const std::array<std::pair<T, std::string_view>, N>& names, T value) {
  for (const auto& [v, name] : names)
    if (v == value) return name;
  return {};
}

// "a, b or c", the names of a table.
template <typename T, std::size_t N>
std::string NameList(const std::array<std::pair<T, std::string_view>, N>& names) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    // The last name is joined by " or ", the others by commas: four names give "sides, z, r or s",
    // two give "flat or smooth".
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += names[i].second;
  }
  return list;
}

// Reads a name of the table into value, or says what the option wants.
template <typename T, std::size_t N>
std::optional<std::string> ParseName(const std::array<std::pair<T, std::string_view>, N>& names,
                                     std::string_view option, std::string_view text, T& value) {
  if (const std::optional<T> v = ValueOfName(names, text)) {
    value = *v;
    return std::nullopt;
  }
  return std::string(option) + " wants " + NameList(names) + ", not \"" + std::string(text) + "\"";
}

// The array's size must match its rows: a larger one would add a row with an empty name, which an
// empty text would then match.
constexpr std::array<std::pair<TShading, std::string_view>, 2> ShadingNames = {{
    {TShading::Flat, "flat"},
    {TShading::Smooth, "smooth"},
}};

constexpr std::array<std::pair<TColourBy, std::string_view>, 4> ColourByNames = {{
    {TColourBy::Sides, "sides"},
    {TColourBy::Z, "z"},
    {TColourBy::R, "r"},
    {TColourBy::S, "s"},
}};

constexpr std::array<std::pair<TPalette, std::string_view>, 6> PaletteNames = {{
    {TPalette::Viridis, "viridis"},
    {TPalette::Cividis, "cividis"},
    {TPalette::Plasma, "plasma"},
    {TPalette::Inferno, "inferno"},
    {TPalette::Magma, "magma"},
    {TPalette::Grey, "grey"},
}};

// The value of one hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a colour for the option, which names it in the error's text.
std::optional<std::string> ParseOptionColour(std::string_view option, std::string_view text,
                                             std::optional<TRgb>& colour) {
  // ParseColour's error begins with "a colour as", so it completes the sentence started here.
  if (std::optional<std::string> error = ParseColour(text, colour))
    return std::string(option) + " wants " + *error;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseGrid(std::string_view text, TFineOptions& options) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::size_t comma = text.find(',');
  const std::optional<int64_t> r =
      comma == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(0, comma));
  // Without a comma, comma + 1 would wrap round to 0 and the whole text would be read as NS. A
  // second comma lands in this part and fails as a non-digit.
  const std::optional<int64_t> s =
      comma == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(comma + 1));
  if (!r || !s || *r < 1 || *s < 1)
    return "--grid wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not " +
           quoted;
  // Each count is bounded before the casts, and || keeps that order: 4294967297 would otherwise
  // narrow to 1 and pass as a small grid.
  if (*r > MaxGridFacets || *s > MaxGridFacets ||
      GridFacets(static_cast<int32_t>(*r), static_cast<int32_t>(*s)) > MaxGridFacets)
    return "--grid " + std::string(text) + " makes more than " + std::to_string(MaxGridFacets) +
           " facets ((NR + 1) x (NS + 1) at most " + std::to_string(MaxGridFacets) + ")";
  options.GridR = static_cast<int32_t>(*r);
  options.GridS = static_cast<int32_t>(*s);
  return std::nullopt;
}

std::optional<std::string> ParseDepthMode(std::string_view text, TFineOptions& options) {
  if (text == "sort")
    options.Depth = TDepthMode::Sort;
  else if (text == "pixel")
    options.Depth = TDepthMode::Pixel;
  else
    return "--depth wants sort or pixel, not \"" + std::string(text) + "\"";
  return std::nullopt;
}

std::optional<std::string> ParseThreads(std::string_view text, TFineOptions& options) {
  const std::optional<int64_t> n = WholeNumber(text);
  // Zero is refused here, though in DrawingThreads() a count of 0 stands for the available
  // processors.
  if (!n || *n < 1 || *n > MaxThreads)
    return "--threads wants a whole number from 1 to " + std::to_string(MaxThreads) + ", not \"" +
           std::string(text) + "\"";
  options.Threads = static_cast<int32_t>(*n);
  return std::nullopt;
}

std::optional<std::string> ParseShading(std::string_view text, TFineOptions& options) {
  return ParseName(ShadingNames, "--shading", text, options.Shading);
}

std::optional<std::string> ParseColourBy(std::string_view text, TFineOptions& options) {
  return ParseName(ColourByNames, "--colour", text, options.ColourBy);
}

std::optional<std::string> ParsePalette(std::string_view text, TFineOptions& options) {
  return ParseName(PaletteNames, "--palette", text, options.Palette);
}

std::optional<std::string> ParseColour(std::string_view text, std::optional<TRgb>& colour) {
  int digits[6] = {};
  bool ok = text.size() == 7 && text[0] == '#';
  // Testing ok first keeps a text of the wrong length from being indexed, and ends the loop at the
  // first bad digit, so no -1 reaches channel().
  for (std::size_t i = 0; ok && i < 6; ++i) ok = (digits[i] = HexDigit(text[i + 1])) >= 0;
  if (!ok)
    return "a colour as #RRGGBB, six hexadecimal digits such as #3366cc, not \"" +
           std::string(text) + "\"";
  // Takes the place of a channel's high digit. For #3366cc the digits 3,3 6,6 12,12 give 51, 102
  // and 204; the largest, 15 * 16 + 15 = 255, just fits.
  const auto channel = [&](int i) { return static_cast<uint8_t>(digits[i] * 16 + digits[i + 1]); };
  colour = TRgb{channel(0), channel(2), channel(4)};
  return std::nullopt;
}

std::optional<std::string> ParseFront(std::string_view text, TFineOptions& options) {
  return ParseOptionColour("--front", text, options.Front);
}

std::optional<std::string> ParseBack(std::string_view text, TFineOptions& options) {
  return ParseOptionColour("--back", text, options.Back);
}

std::optional<std::string> ParseBackground(std::string_view text, TFineOptions& options) {
  return ParseOptionColour("--background", text, options.Background);
}

std::string_view ShadingName(TShading shading) { return NameOfValue(ShadingNames, shading); }

std::string_view ColourByName(TColourBy colour_by) { return NameOfValue(ColourByNames, colour_by); }

std::string_view PaletteName(TPalette palette) { return NameOfValue(PaletteNames, palette); }

// Writes the form ParseColour() reads, always in lower case: 204 splits into 12 and 12, giving
// "cc", so #3366CC comes back as #3366cc.
std::string ColourText(TRgb colour) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text = "#";
  for (const uint8_t c : {colour.red, colour.green, colour.blue}) {
    text += Hex[c >> 4];
    text += Hex[c & 15];
  }
  return text;
}

}  // namespace quorvane
