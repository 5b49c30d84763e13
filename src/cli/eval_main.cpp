// quorvane-eval: evaluates formulas with the program's own evaluator and
// prints each value with the evaluator's message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "cli/tool_output.h"
#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_encoding.h"

namespace {

using quorvane::cli::OptionSpec;
using quorvane::cli::UsageError;

constexpr std::string_view Tool = "quorvane-eval";

constexpr std::string_view Help =
    R"(Usage: quorvane-eval [--r NUMBER] [--s NUMBER] [--file FILE]... [--] [FORMULA | -]...

Evaluates each formula for the given r and s (default 0) with the evaluator of
the program and prints one line per formula: the value (the shortest decimal
that reads back to the same double), a tab, and the evaluator's message, empty
when there is none. A failed formula has the value 1e+20 and a message. A
floating-point fault prints "fault: " and its message instead.

Formulas come from the command line, or one a line from files and standard
input, for formulas of any length: first those of every --file in turn, then
the arguments in order, where "-" reads standard input. An empty line is the
empty formula; a carriage return before a line's end is not part of it. The
results come in the same order.

  --r NUMBER, --s NUMBER  the variables R and S, read as the program reads a
                          number field
  --file FILE             formulas from FILE, one a line ("-": standard input)
  --                      ends the options (a formula may begin with "-")
  -h, --help              this help
  --version               the version

Exit status: 0 when every formula was evaluated; 1 when a floating-point fault
stopped one; 2 for a usage error or an input that cannot be read; 3 when the
results could not be written to standard output.
)";

constexpr OptionSpec Specs[] = {
    {"--r", "", true},       {"--s", "", true},        {"--file", "", true},
    {"--help", "-h", false}, {"--version", "", false},
};

// A source of formulas: one from the command line, or the lines of a file.
struct Source {
  std::string formula;  // when fd < 0
  int fd = -1;
  std::string name;  // for messages
};

class Evaluator {
 public:
  Evaluator(quorvane::TCalculForm& form, quorvane::cli::StandardOutput& out)
      : form_(form), out_(out) {}

  void Evaluate(std::string_view utf8) {
    try {
      const quorvane::TEvaluation e = form_.Evaluate(quorvane::Utf8ToWindows1250(utf8));
      char buf[64];
      const auto result = std::to_chars(buf, buf + sizeof buf, e.Value);
      line_.assign(buf, result.ptr);
      line_ += '\t';
      if (e.Message != nullptr) line_ += quorvane::Windows1250ToUtf8(e.Message->Czech);
      line_ += '\n';
    } catch (const quorvane::FloatFault& f) {
      line_ = "fault: ";
      line_ += f.what();
      line_ += '\n';
      faulted_ = true;
    }
    out_.Write(line_);
  }

  // Every line read from fd as a formula; false with errno when reading
  // failed. A line may be of any length; the last one needs no line end.
  bool EvaluateLines(int fd) {
    std::string line;
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      const char* p = chunk;
      const char* const end = chunk + n;
      while (const char* eol =
                 static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) {
        line.append(p, eol);
        EvaluateLine(line);
        line.clear();
        p = eol + 1;
      }
      line.append(p, end);
    }
    if (!line.empty()) EvaluateLine(line);
    return true;
  }

  bool Faulted() const { return faulted_; }

 private:
  // A carriage return before the line end belongs to the line end.
  void EvaluateLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Evaluate(line);
  }

  quorvane::TCalculForm& form_;
  quorvane::cli::StandardOutput& out_;
  std::string line_;
  bool faulted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  quorvane::cli::StandardOutput out;
  auto usage = [&](std::string_view message) {
    quorvane::cli::PrintToStandardError(quorvane::cli::UsageMessage(Tool, message, Help));
    return quorvane::cli::FinishOutput(out, Tool, 2);
  };
  quorvane::cli::ParsedArgs args;
  try {
    args = quorvane::cli::ParseArgs(argc, argv, Specs, true);
  } catch (const UsageError& e) {
    return usage(e.what());
  }
  std::string r_text = "0", s_text = "0";
  std::vector<std::string> files;
  bool help = false, version = false;
  for (const quorvane::cli::ParsedOption& opt : args.options) {
    if (opt.name == "--r")
      r_text = opt.value;
    else if (opt.name == "--s")
      s_text = opt.value;
    else if (opt.name == "--file")
      files.push_back(opt.value);
    else if (opt.name == "--help")
      help = true;
    else if (opt.name == "--version")
      version = true;
  }
  if (help) {
    out.Write(Help);
    return quorvane::cli::FinishOutput(out, Tool, 0);
  }
  if (version) {
    out.Write(std::string(Tool) + " " + QUORVANE_VERSION + "\n");
    return quorvane::cli::FinishOutput(out, Tool, 0);
  }
  if (args.operands.empty() && files.empty()) return usage("give at least one formula");
  for (const std::string& name : files)
    if (name.empty()) return usage("--file needs a file name");

  // Every file is opened, and checked to be no directory (which opens but
  // cannot be read), before anything is evaluated, so that a bad one stops
  // the tool before it has printed half of the results.
  // (The descriptors are closed when the tool exits.)
  std::vector<Source> sources;
  for (const std::string& name : files) {
    const int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
    if (fd < 0 || S_ISDIR(st.st_mode)) {
      quorvane::cli::PrintError(Tool, name + ": " + std::strerror(errno));
      return quorvane::cli::FinishOutput(out, Tool, 2);
    }
    sources.push_back({{}, fd, name == "-" ? "standard input" : name});
  }
  for (const std::string& operand : args.operands) {
    if (operand == "-")
      sources.push_back({{}, 0, "standard input"});
    else
      sources.push_back({operand, -1, {}});
  }

  quorvane::TCalculForm form;
  try {
    form.R = quorvane::TextToReal(quorvane::Utf8ToWindows1250(r_text));
    form.S = quorvane::TextToReal(quorvane::Utf8ToWindows1250(s_text));
  } catch (const quorvane::FloatFault& f) {
    quorvane::cli::PrintError(Tool, std::string("--r or --s: ") + f.what());
    return quorvane::cli::FinishOutput(out, Tool, 1);
  }

  Evaluator evaluator(form, out);
  for (const Source& source : sources) {
    if (source.fd < 0) {
      evaluator.Evaluate(source.formula);
    } else if (!evaluator.EvaluateLines(source.fd)) {
      quorvane::cli::PrintError(Tool, source.name + ": " + std::strerror(errno));
      return quorvane::cli::FinishOutput(out, Tool, 2);
    }
  }
  return quorvane::cli::FinishOutput(out, Tool, evaluator.Faulted() ? 1 : 0);
}
