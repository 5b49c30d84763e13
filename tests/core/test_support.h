// Shared helpers of the core tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime.h"

namespace quorvane::test {

// The message of the fault that f raises, or "" when it raises none.
inline std::string FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FloatFault& e) {
    return e.what();
  }
  return "";
}

inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kDivZero = "Floating point division by zero";
inline constexpr const char* kInvalid = "Invalid floating point operation";

}  // namespace quorvane::test
