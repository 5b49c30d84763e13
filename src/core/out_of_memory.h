// The words for an allocation that failed (std::bad_alloc), which the tools
// and the program say instead of ending: what could not be done, and why.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// "WHAT needs more memory than is available", e.g. for what "the formula on
// line 3 of FILE" or "The drawing".
inline std::string NeedsMoreMemory(std::string_view what) {
  return std::string(what) + " needs more memory than is available";
}

}  // namespace quorvane
