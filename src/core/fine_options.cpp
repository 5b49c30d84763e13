#include "core/fine_options.h"

#include <charconv>

#include "core/parallel.h"

namespace quorvane {

bool IsDesignedDrawing(const TFineOptions& options) {
  return options.GridR == DesignedGridR && options.GridS == DesignedGridS &&
         options.Depth == TDepthMode::Sort;
}

bool TakesDesignedRoad(const TFineOptions& options) {
  return options.Road == TRoadChoice::Designed ||
         (options.Road == TRoadChoice::ByOptions && IsDesignedDrawing(options));
}

int64_t GridFacets(int32_t grid_r, int32_t grid_s) {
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
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || p != end)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ParseGrid(std::string_view text, TFineOptions& options) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::size_t comma = text.find(',');
  const std::optional<int64_t> r =
      comma == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(0, comma));
  const std::optional<int64_t> s =
      comma == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(comma + 1));
  if (!r || !s || *r < 1 || *s < 1)
    return "--grid wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not " +
           quoted;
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
  if (!n || *n < 1 || *n > MaxThreads)
    return "--threads wants a whole number from 1 to " + std::to_string(MaxThreads) + ", not \"" +
           std::string(text) + "\"";
  options.Threads = static_cast<int32_t>(*n);
  return std::nullopt;
}

}  // namespace quorvane
