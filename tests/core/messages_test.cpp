// The table of the evaluator's messages: every message a formula can make is
// one of its entries, and the table holds nothing the evaluator never says.
#include "core/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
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

// An evaluation's message is an entry of the one table, so the tooltip and
// the help read the very text the evaluator gives.
TEST(MessageMeanings, EveryMessageOfTheEvaluatorIsInTheTable) {
  const std::span<const TMessageMeaning> table = MessageMeanings();
  TCalculForm form;
  std::set<const TMessageMeaning*> seen;
  for (const MeaningRow& row : MeaningRows) {
    SCOPED_TRACE(row.formula);
    form.R = row.r;
    const TEvaluation e = form.Evaluate(row.formula);
    ASSERT_NE(e.Message, nullptr);
    ASSERT_GE(e.Message, table.data());
    ASSERT_LT(e.Message, table.data() + table.size());
    EXPECT_STREQ(e.Message->English, row.english);
    EXPECT_EQ(e.Value, FailureValue);
    seen.insert(e.Message);
  }
  // The tangent's message is in the table although no finite argument has a
  // cosine of exactly 0; all others were made above.
  for (const TMessageMeaning& m : table) {
    if (std::string(m.English) == "undefined tangent") continue;
    EXPECT_EQ(seen.count(&m), 1u) << m.English;
  }
}

// Each name stands for its own entry, and no two entries say the same.
TEST(MessageMeanings, EachIdNamesItsOwnEntry) {
  const std::span<const TMessageMeaning> table = MessageMeanings();
  std::set<std::string> czech, english;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(MessageOf(static_cast<TMessageId>(i)), &table[i]);
    czech.insert(table[i].Czech);
    english.insert(table[i].English);
  }
  EXPECT_EQ(czech.size(), table.size());
  EXPECT_EQ(english.size(), table.size());
  EXPECT_STREQ(MessageOf(TMessageId::DivisionByZero)->Czech, "D\xECleni nulou");
  EXPECT_STREQ(MessageOf(TMessageId::MalformedFormula)->Czech, "Chybn\xFD z\xE1pis vzorce");
}

}  // namespace
}  // namespace quorvane
