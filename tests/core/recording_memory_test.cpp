// A recording whose allocation fails: the failure reaches the caller as
// std::bad_alloc, and the form or the drawing's formula that was recording
// goes on evaluating every text exactly as a fresh one would. This file
// replaces operator new (so that the n-th allocation from now on can be made
// to fail), and is therefore an executable of its own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/evaluator/calcul.h"
#include "support/failing_new.h"
#include "support/reference_evaluator.h"

namespace {

// The allocations still allowed before one fails; negative: none fails.
long long allowed_allocations = -1;
// The allocations made, and those made to fail.
long long made_allocations = 0, failed_allocations = 0;

}  // namespace

bool AllocationFails(std::size_t) {
  if (allowed_allocations == 0) {
    ++failed_allocations;
    return true;
  }
  if (allowed_allocations > 0) --allowed_allocations;
  ++made_allocations;
  return false;
}

namespace quorvane {
namespace {

using test::EvalOutcome;
using test::RunEvaluator;
using test::SameOutcome;

// The empty text first, which a program that lost its recording half-way may
// seem to hold, then texts that use every list of a recording: numbers with
// a code and without, constant parts, a failing constant part, names, an
// unbalanced text.
const std::vector<std::string> kTexts = {
    "",
    "sin(r)*(1+s)+0.8*r+3.14159265358979*2^3+cos(s)^2",
    std::string(300, '(') + "r*2+s/7-ln(0.9999999^512)" + std::string(300, ')'),
    "sqrt(-2)+r",
    "((r+s",
};

// Every allocation of recording text, in turn, is made to fail; then the
// same evaluator evaluates the texts, each of which must give what a fresh
// evaluator gives.
template <class Evaluator>
void EveryFailureLeavesAWorkingEvaluator(const std::string& text) {
  for (long long failing = 0;; ++failing) {
    Evaluator evaluator;
    RunEvaluator(evaluator, "r*s", 0.7, 0.3);  // a recording made before, kept or made again
    allowed_allocations = failing;
    bool failed = false;
    try {
      evaluator.Evaluate(text);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    allowed_allocations = -1;
    if (!failed) {
      // The recording needs no more allocations than these, and every one
      // of them has failed once.
      EXPECT_GT(failing, 3) << "\"" << text << "\"";
      return;
    }
    // The empty text, then the text that failed (which the program may
    // seem to hold too), then the others.
    std::vector<std::string> texts = kTexts;
    texts.insert(texts.begin() + 1, text);
    for (const std::string& again : texts) {
      Evaluator fresh;
      const EvalOutcome got = RunEvaluator(evaluator, again, -1.25, 4.0);
      const EvalOutcome want = RunEvaluator(fresh, again, -1.25, 4.0);
      ASSERT_TRUE(SameOutcome(got, want))
          << "after allocation " << failing << " of \"" << text << "\" failed, \"" << again
          << "\" gave " << got.value << " \"" << got.message << "\", a fresh one " << want.value
          << " \"" << want.message << "\"";
    }
  }
}

// The form evaluates any text, and keeps the recordings of the last few.
struct FormEvaluator {
  double R = 0.0, S = 0.0;
  TCalculForm form;
  TEvaluation Evaluate(std::string_view text) {
    form.R = R, form.S = S;
    return form.Evaluate(text);
  }
};

TEST(RecordingOutOfMemory, TheFormGoesOnAsAFreshOne) {
  for (const std::string& text : kTexts) EveryFailureLeavesAWorkingEvaluator<FormEvaluator>(text);
}

TEST(RecordingOutOfMemory, TheDrawingsFormulaGoesOnAsAFreshOne) {
  for (const std::string& text : kTexts)
    EveryFailureLeavesAWorkingEvaluator<test::FormulaOfADrawing>(text);
}

// A mesh worker's formula keeps what its parts on S alone gave at each S it
// meets, in memory it asks for when it records its text, after the
// recording's own: without that memory it records the text and evaluates
// every corner of a few strips as a drawing's formula does (the same bits
// and messages; these texts do not fault), asking for nothing more.
TEST(RecordingOutOfMemory, AMeshFormulaWithoutRoomForItsSsEvaluatesAsWithout) {
  for (const char* text : {"sin(r)*(1+s)", "(6+2.5*cos(s))*cos(r)", "0.8*r+2*sin(s)+2+ln(s)"}) {
    TFormula plain, mesh;
    made_allocations = 0;
    plain.SetText(text);
    const long long recording = made_allocations;
    mesh.KeepPartsOnS();
    failed_allocations = 0;
    allowed_allocations = recording;
    mesh.SetText(text);
    allowed_allocations = -1;
    EXPECT_GT(failed_allocations, 0) << text;  // it did ask
    TCalculForm form;
    std::vector<TEvaluation> want, got;
    want.reserve(1200);
    got.reserve(1200);
    const auto strips = [&](TFormula& formula, std::vector<TEvaluation>& out) {
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 300; ++i) {
          form.R = 0.5 * j, form.S = 0.01 * i;
          out.push_back(formula.Evaluate(form));
        }
    };
    strips(plain, want);
    allowed_allocations = 0;
    strips(mesh, got);
    allowed_allocations = -1;
    for (std::size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(std::bit_cast<uint64_t>(got[k].Value), std::bit_cast<uint64_t>(want[k].Value))
          << text << " at evaluation " << k;
      ASSERT_EQ(got[k].Message, want[k].Message) << text << " at evaluation " << k;
    }
  }
}

}  // namespace
}  // namespace quorvane
