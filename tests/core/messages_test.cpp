// The English meanings of the evaluator's messages: every message a formula
// can make has one, and the table holds nothing the evaluator never says.
#include "core/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/evaluator/calcul.h"

namespace quorvane {
namespace {

struct MeaningRow {
  const char* formula;
  double r;
  const char* english;
};

// One formula for each message the evaluator gives for a finite r.
constexpr MeaningRow MeaningRows[] = {
    {"LN(R)", -1, "negative argument of the logarithm"},
    {"SQRT(R)", -1, "negative argument of the square root"},
    {"ARCSIN(R)", 2, "argument of arcsin out of range"},
    {"ARCCOS(R)", -2, "argument of arccos out of range"},
    {"F!(R)", 0.5, "argument of the factorial not allowed"},
    {"1/R", 0, "division by zero"},
    {"(R", 0, "malformed formula"},
    {"sin r", 1, "malformed formula"},
};

TEST(MessageMeanings, EveryMessageOfTheEvaluatorHasOne) {
  TCalculForm form;
  std::set<std::string> seen;
  for (const MeaningRow& row : MeaningRows) {
    SCOPED_TRACE(row.formula);
    form.R = row.r;
    double value = 0;
    std::string message;
    form.Evaluate(row.formula, value, message);
    ASSERT_FALSE(message.empty());
    const char* english = EnglishMeaning(message);
    ASSERT_NE(english, nullptr);
    EXPECT_STREQ(english, row.english);
    seen.insert(message);
  }
  // The tangent's message is in the table although no finite argument has a
  // cosine of exactly 0; all others were made above.
  for (const TMessageMeaning& m : MessageMeanings()) {
    if (std::string(m.English) == "undefined tangent") continue;
    EXPECT_EQ(seen.count(m.Czech), 1u) << m.English;
  }
}

TEST(MessageMeanings, OtherTextsHaveNone) {
  for (const char* text :
       {"", "Floating point overflow", "Chybny zapis vzorce", "D\xECleni nulou "})
    EXPECT_EQ(EnglishMeaning(text), nullptr) << text;
}

}  // namespace
}  // namespace quorvane
