// What the fuzz targets found, one row a finding, each replayed through the
// public operations it went through: the input, and what it must give now
// that the cause is fixed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/number_text.h"
#include "core/test_support.h"
#include "core/text_encoding.h"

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

// The outcome of an evaluation as text: the value in hexadecimal, exact, and
// the message (UTF-8) if there is one, or the fault's message.
std::string Evaluation(const std::string& formula, double r, double s) {
  TCalculForm form;
  form.R = r;
  form.S = s;
  TEvaluation e{};
  try {
    e = form.Evaluate(formula);
  } catch (const FloatFault& fault) {
    return fault.what();
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", e.Value);
  return e.Message == nullptr ? buf : std::string(buf) + " " + Windows1250ToUtf8(e.Message->Czech);
}

// Blocks S^(b+1) N^b for b from top down to 1, then A: every scan of the
// function pass leaves one more S to be coded by the next.
std::string FallingNameBlocks(int top) {
  std::string text;
  for (int b = top; b >= 1; --b) text += std::string(b + 1, 'S') + std::string(b, 'N');
  return text + "A";
}

struct Finding {
  const char* what;  // the report, and where the cause was
  std::function<std::string()> replay;
  const char* expected;
};

TEST(FuzzFindings, EachStaysFixed) {
  const Finding findings[] = {
      {"fuzz_numbers: the 40-bit rounding compared the magnitude with 2^-128 before rounding, "
       "so a value just below it that rounds up to 2^-128 gave 0 (number_text.cpp)",
       [] { return Outcome([] { return RoundTo40Bits(TextToReal("2.9387358770556352e-39")); }); },
       "0x1p-128"},
      {"fuzz_evaluate at max_len 100000: an unclosed \"(\" run followed by a tail of blanks "
       "cost time quadratic in the text (195 ms an evaluation at 16,000 of each): every reduction "
       "scanned back over the tail to its \"(\" and moved the tail (calcul.cpp)",
       [] { return Evaluation(std::string(16000, '(') + "r" + std::string(16000, ' '), 0.7, 0.3); },
       "0x1.6666666666666p-1"},
      {"fuzz_evaluate at max_len 100000: blocks of S and N runs of falling lengths followed by A "
       "made the function pass scan the 30,276 characters 174 times (calcul.cpp)",
       [] { return Evaluation(FallingNameBlocks(173), 0.7, 0.3); },
       "0x1.5af1d78b58c4p+66 Chybný zápis vzorce"},
  };
  for (const auto& f : findings) EXPECT_EQ(f.replay(), f.expected) << f.what;
}

}  // namespace
}  // namespace quorvane
