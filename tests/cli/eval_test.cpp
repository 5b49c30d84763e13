// quorvane-eval: values, messages in UTF-8, faults and usage.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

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

class EvalInputTest : public ScratchDirTest {};

// Formulas one a line from files and standard input: every line a formula,
// the results in the order of the sources and their lines.
TEST_F(EvalInputTest, FormulasFromFilesAndStandardInput) {
  // A formula longer than one command-line argument may be (128 KiB): a sum
  // of 40,000 ones, 79,999 characters, twice over.
  std::string ones = "1";
  for (int k = 1; k < 80000; ++k) ones += "+1";
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    std::optional<std::string> input;
    std::vector<std::string> args;
    std::string out;
    int status = 0;
  };
  const std::vector<Case> cases = {
      {"standard input, the last line without a line end",
       {},
       "r*2\n1/0\ns",
       {"--r", "3", "-"},
       "6\t\n1e+20\tDěleni nulou\n0\t\n"},
      {"a file with CRLF line ends and an empty formula",
       {{"f.txt", "2^3^2\r\n\r\n0.1+0.2\r\n"}},
       {},
       {"--file", "f.txt"},
       "64\t\n1e-20\t\n0.30000000000000004\t\n"},
      {"files in turn, then the arguments, standard input where '-' stands",
       {{"a.txt", "1\n2\n"}, {"b.txt", "3\n"}},
       "4\n5\n",
       {"--file", "a.txt", "--file", "b.txt", "6", "-", "7"},
       "1\t\n2\t\n3\t\n6\t\n4\t\n5\t\n7\t\n"},
      {"--file - is standard input", {}, "r\n", {"--r", "8", "--file", "-"}, "8\t\n"},
      {"a fault stops only its own line",
       {},
       "EXP(1000)\n1+1\n",
       {"-"},
       "fault: Floating point overflow\n2\t\n",
       1},
      {"UTF-8 lines are converted as arguments are",
       {},
       "SčN(1)\nLN(0)\n",
       {"-"},
       "0.8414709848078965\t\n1e+20\tZáporný argument logaritmu\n"},
      {"a formula longer than an argument may be",
       {{"long.txt", ones + "\n" + ones}},
       {},
       {"--file", "long.txt"},
       "80000\t\n80000\t\n"},
      {"an empty input has no formulas", {}, "", {"-"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, content] : c.files)
      std::ofstream(Path(name), std::ios::binary) << content;
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      for (const auto& file : c.files)
        if (a == file.first) a = Path(a);
    ToolSetup setup;
    setup.input = c.input;
    const ToolRun run = RunTool(Eval, args, setup);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(EvalInputTest, AnInputThatCannotBeReadIsStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--file", Path("absent.txt"), "1"}, Path("absent.txt") + ": No such file or directory"},
      {{"--file", Path("")}, Path("") + ": Is a directory"},
      // A directory opens like a file; its first results were printed before
      // its read failed.
      {{"--file", Path("one.txt"), "--file", Path("")}, Path("") + ": Is a directory"},
  };
  std::ofstream(Path("one.txt")) << "1\n2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolRun run = RunTool(Eval, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-eval: " + c.err + "\n");
    // A missing file or a directory is found before anything is evaluated.
    EXPECT_EQ(run.out, "");
  }
}

// An allocation that fails (within a limit of the address space) is said in
// words, with its own status, after the results before it: a file without a
// line end is read only while memory allows, and a line that can be read may
// still be too long to record.
TEST_F(EvalInputTest, AFormulaBeyondTheMemoryIsStatus4) {
  if (!MemoryLimitsWork) GTEST_SKIP() << "a sanitizer build needs all the address space";
  ToolSetup setup;
  setup.memory_limit = 64 << 20;
  const ToolRun zero = RunTool(Eval, {"--file", "/dev/zero"}, setup);
  EXPECT_EQ(zero.status, 4);
  EXPECT_EQ(zero.out, "");
  EXPECT_EQ(zero.err,
            "quorvane-eval: the formula on line 1 of /dev/zero needs more memory than is "
            "available\n");

  std::string lines = "1\n";
  for (int k = 0; k < 4 << 20; ++k) lines += "r+";
  lines += "s\n2\n";
  setup.input = lines;
  const ToolRun long_line = RunTool(Eval, {"-"}, setup);
  EXPECT_EQ(long_line.status, 4);
  EXPECT_EQ(long_line.out, "1\t\n");
  EXPECT_EQ(long_line.err,
            "quorvane-eval: the formula on line 2 of standard input needs more memory than is "
            "available\n");
}

// Windows-1250 is only looked up for texts that are not plain ASCII: the
// dynamic loader reports each library it loads, and iconv's converter is one.
TEST(EvalTool, IconvIsLoadedOnlyForTextsBeyondAscii) {
  ToolSetup trace;
  trace.env = {"LD_DEBUG=files"};
  const ToolRun ascii = RunTool(Eval, {"--r", "1", "sin(r)"}, trace);
  EXPECT_EQ(ascii.out, "0.8414709848078965\t\n");
  EXPECT_EQ(ascii.err.find("gconv"), std::string::npos) << ascii.err;
  const ToolRun czech = RunTool(Eval, {"--r", "1", "SčN(r)"}, trace);
  EXPECT_EQ(czech.out, "0.8414709848078965\t\n");
  EXPECT_NE(czech.err.find("gconv"), std::string::npos) << czech.err;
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
      {{"--file"}, 2, "", "quorvane-eval: option --file needs a value"},
      {{"--file", ""}, 2, "", "quorvane-eval: --file needs a file name"},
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
