// quorvane-eval: values, messages in UTF-8, faults and usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"

namespace quorvane::testing {
namespace {

const std::string Eval = QV_EVAL_TOOL;

TEST(EvalTool, PrintsValueTabMessagePerFormula) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const std::vector<Case> cases = {
      // The Czech messages come back as UTF-8.
      {{"LN(0)"}, "1e+20\tZáporný argument logaritmu\n", 0},
      {{"ARCSIN(1.0000001)"}, "1e+20\tNepřípustný argument arcsin\n", 0},
      {{"1/0"}, "1e+20\tDěleni nulou\n", 0},
      // Shortest decimals that read back to the same double.
      {{"--r", "1", "sin(r)"}, "0.8414709848078965\t\n", 0},
      {{"0.1+0.2"}, "0.30000000000000004\t\n", 0},
      {{"2^3^2"}, "64\t\n", 0},
      // R and S by the number-text conversion; several formulas, one line each.
      {{"--s", " 2.5", "--r", "-3", "s*2", "r+s"}, "5\t\n-0.5\t\n", 0},
      // "--" lets a formula begin with a minus sign.
      {{"--r", "4", "--", "-r+1"}, "-3\t\n", 0},
      // A fault stops only its own formula.
      {{"EXP(1000)", "1+1"}, "fault: Floating point overflow\n2\t\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ToolRun run = RunTool(Eval, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Formula text typed in UTF-8 reaches the evaluator as Windows-1250, where
// "č" is one byte: the sine is recognised by its first and third characters,
// so "SčN" is a sine only when "č" takes one place.
TEST(EvalTool, FormulasAreConvertedToWindows1250) {
  const ToolRun run = RunTool(Eval, {"SčN(1)"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0.8414709848078965\t\n");
}

TEST(EvalTool, UsageHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start, err_start;
  };
  const std::vector<Case> cases = {
      {{}, 2, "", "quorvane-eval: give at least one formula"},
      {{"--r"}, 2, "", "quorvane-eval: option --r needs a value"},
      {{"-r"}, 2, "", "quorvane-eval: unknown option -r"},
      {{"--help"}, 0, "Usage: quorvane-eval", ""},
      {{"--version"}, 0, std::string("quorvane-eval ") + QUORVANE_VERSION + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const ToolRun run = RunTool(Eval, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.rfind(c.out_start, 0), 0u) << run.out;
    EXPECT_EQ(run.err.rfind(c.err_start, 0), 0u) << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("Usage: quorvane-eval"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
