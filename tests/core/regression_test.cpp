// What the fuzz targets found, one row a finding, each replayed through the
// public operations it went through: the input, and what it must give now
// that the cause is fixed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "test_support.h"

namespace quorvane {
namespace {

// The outcome of a conversion as text: the value in hexadecimal, exact, or
// the fault's message.
std::string Outcome(const std::function<double()>& f) {
  try {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", f());
    return buf;
  } catch (const FloatFault& e) {
    return e.what();
  }
}

struct Finding {
  const char* what;  // the report, and where the cause was
  std::function<std::string()> replay;
  const char* expected;
};

TEST(FuzzFindings, EachStaysFixed) {
  const Finding findings[] = {
      {"fuzz_numbers: the 40-bit rounding compared the magnitude with 2^-128 before rounding, "
       "so a value just below it that rounds up to 2^-128 gave 0 (runtime.cpp)",
       [] { return Outcome([] { return RoundTo40Bits(TextToReal("2.9387358770556352e-39")); }); },
       "0x1p-128"},
  };
  for (const auto& f : findings) EXPECT_EQ(f.replay(), f.expected) << f.what;
}

}  // namespace
}  // namespace quorvane
