// quorvane-eval: evaluates formulas with the program's own evaluator and
// prints each value with the evaluator's message.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "calcul.h"
#include "cli_args.h"
#include "runtime.h"

namespace {

using quorvane::cli::OptionSpec;
using quorvane::cli::UsageError;

constexpr std::string_view Tool = "quorvane-eval";

constexpr std::string_view Help = R"(Usage: quorvane-eval [--r NUMBER] [--s NUMBER] [--] FORMULA...

Evaluates each formula for the given r and s (default 0) with the evaluator of
the program and prints one line per formula: the value (the shortest decimal
that reads back to the same double), a tab, and the evaluator's message, empty
when there is none. A failed formula has the value 1e+20 and a message. A
floating-point fault prints "fault: " and its message instead.

  --r NUMBER, --s NUMBER  the variables R and S, read as the program reads a
                          number field
  --                      ends the options (a formula may begin with "-")
  -h, --help              this help
  --version               the version

Exit status: 0 when every formula was evaluated; 1 when a floating-point fault
stopped one; 2 for a usage error.
)";

constexpr OptionSpec Specs[] = {
    {"--r", "", true},
    {"--s", "", true},
    {"--help", "-h", false},
    {"--version", "", false},
};

std::string ShortestDecimal(double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::cli::ParsedArgs args;
  try {
    args = quorvane::cli::ParseArgs(argc, argv, Specs, true);
  } catch (const UsageError& e) {
    std::cerr << quorvane::cli::UsageMessage(Tool, e.what(), Help);
    return 2;
  }
  std::string r_text = "0", s_text = "0";
  bool help = false, version = false;
  for (const quorvane::cli::ParsedOption& opt : args.options) {
    if (opt.name == "--r")
      r_text = opt.value;
    else if (opt.name == "--s")
      s_text = opt.value;
    else if (opt.name == "--help")
      help = true;
    else if (opt.name == "--version")
      version = true;
  }
  if (help) {
    std::cout << Help;
    return 0;
  }
  if (version) {
    std::cout << Tool << " " << QUORVANE_VERSION << "\n";
    return 0;
  }
  if (args.operands.empty()) {
    std::cerr << quorvane::cli::UsageMessage(Tool, "give at least one formula", Help);
    return 2;
  }

  quorvane::TCalculForm form;
  try {
    form.R = quorvane::TextToReal(quorvane::Utf8ToWindows1250(r_text));
    form.S = quorvane::TextToReal(quorvane::Utf8ToWindows1250(s_text));
  } catch (const quorvane::FloatFault& f) {
    std::cerr << Tool << ": --r or --s: " << f.what() << "\n";
    return 1;
  }

  int status = 0;
  std::string message;
  for (const std::string& formula : args.operands) {
    double value = 0.0;
    try {
      form.Evaluate(quorvane::Utf8ToWindows1250(formula), value, message);
      std::cout << ShortestDecimal(value) << '\t' << quorvane::Windows1250ToUtf8(message) << '\n';
    } catch (const quorvane::FloatFault& f) {
      std::cout << "fault: " << f.what() << '\n';
      status = 1;
    }
  }
  return status;
}
