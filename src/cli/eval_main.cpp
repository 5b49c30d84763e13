// quorvane-eval: evaluates formulas with the program's own evaluator and
// prints each value with the evaluator's message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "cli/tool_output.h"
#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/out_of_memory.h"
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
results could not be written to standard output; 4 when a formula needs more
memory than is available (reading or evaluating it), after the results before
it.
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

// The exit status when memory ran out.
constexpr int OutOfMemoryStatus = 4;

// A formula that could not be read or evaluated for want of memory; what()
// says which ("on line 3 of FILE", "of argument 2").
class NoMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line of a file, held once: the block grows in place where it can
// (glibc moves a large one by remapping its pages, not by copying it), and
// is converted to Windows-1250 within itself.
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data_); }

  // Throws std::bad_alloc when the line cannot grow.
  void Append(const char* from, const char* to) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (n == 0) return;
    if (n > capacity_ - size_) {
      if (n > Limit() - size_) throw std::bad_alloc();
      const std::size_t wanted = size_ + n;
      const std::size_t grown = std::min(std::max(wanted, capacity_ + capacity_ / 2), Limit());
      void* moved = std::realloc(data_, grown);
      if (!moved) throw std::bad_alloc();
      data_ = static_cast<char*>(moved);
      capacity_ = grown;
    }
    std::memcpy(data_ + size_, from, n);
    size_ += n;
  }
  void Clear() { size_ = 0; }
  bool Empty() const { return size_ == 0; }

  // The line without a carriage return at its end (it belongs to the line
  // end), converted to Windows-1250 where it stands.
  std::string_view Windows1250() {
    if (size_ > 0 && data_[size_ - 1] == '\r') --size_;
    size_ = quorvane::Utf8ToWindows1250InPlace(data_, size_);
    return {data_, size_};
  }

 private:
  // The longest line read: a sixteenth of the machine's memory, so that the
  // line and its recording fit in it. A file without line ends (/dev/zero)
  // stops there, or where an allocation fails first.
  static std::size_t Limit() {
    static const std::size_t limit = [] {
      const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
      if (pages <= 0 || page <= 0) return std::numeric_limits<std::size_t>::max() / 16;
      return static_cast<std::size_t>(pages) / 16 * static_cast<std::size_t>(page);
    }();
    return limit;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

class Evaluator {
 public:
  Evaluator(quorvane::TCalculForm& form, quorvane::cli::StandardOutput& out)
      : form_(form), out_(out) {}

  // Evaluates a formula (Windows-1250); where names it for a message.
  void Evaluate(std::string_view formula, const std::string& where) {
    try {
      const quorvane::TEvaluation e = form_.Evaluate(formula);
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
    } catch (const std::bad_alloc&) {
      throw NoMemory(where);
    }
    out_.Write(line_);
  }

  // Every line read from fd as a formula; false with errno when reading
  // failed. A line may be as long as memory allows; the last one needs no
  // line end.
  bool EvaluateLines(int fd, const std::string& name) {
    LineBuffer line;
    std::size_t number = 1;
    auto where = [&] { return "on line " + std::to_string(number) + " of " + name; };
    auto evaluate = [&] {
      Evaluate(line.Windows1250(), where());
      line.Clear();
      ++number;
    };
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      const char* p = chunk;
      const char* const end = chunk + n;
      try {
        while (const char* eol =
                   static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) {
          line.Append(p, eol);
          evaluate();
          p = eol + 1;
        }
        line.Append(p, end);
      } catch (const std::bad_alloc&) {
        throw NoMemory(where());
      }
    }
    if (!line.Empty()) evaluate();
    return true;
  }

  bool Faulted() const { return faulted_; }

 private:
  quorvane::TCalculForm& form_;
  quorvane::cli::StandardOutput& out_;
  std::string line_;
  bool faulted_ = false;
};

// What the options ask for.
struct EvalOptions {
  std::string r_text = "0", s_text = "0";
  std::vector<std::string> files;
  bool help = false, version = false;
};

EvalOptions ReadOptions(const quorvane::cli::ParsedArgs& args) {
  EvalOptions o;
  for (const quorvane::cli::ParsedOption& opt : args.options) {
    if (opt.name == "--r")
      o.r_text = opt.value;
    else if (opt.name == "--s")
      o.s_text = opt.value;
    else if (opt.name == "--file")
      o.files.push_back(opt.value);
    else if (opt.name == "--help")
      o.help = true;
    else if (opt.name == "--version")
      o.version = true;
  }
  return o;
}

// The files' lines first, then the operands, the last first_operand on of
// the arguments. Every file is opened, and checked to be no directory (which
// opens but cannot be read), before anything is evaluated, so that a bad one
// stops the tool before it has printed half of the results: false, with the
// reason printed. (The descriptors are closed when the tool exits.)
bool OpenSources(const std::vector<std::string>& files, const std::vector<std::string>& operands,
                 int first_operand, std::vector<Source>& sources) {
  for (const std::string& name : files) {
    const int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
    if (fd < 0 || S_ISDIR(st.st_mode)) {
      quorvane::cli::PrintError(Tool, name + ": " + std::strerror(errno));
      return false;
    }
    sources.push_back({{}, fd, name == "-" ? "standard input" : name});
  }
  // A formula's name is its place among the arguments.
  int argument = first_operand;
  for (const std::string& operand : operands) {
    if (operand == "-")
      sources.push_back({{}, 0, "standard input"});
    else
      sources.push_back({operand, -1, "given as argument " + std::to_string(argument)});
    ++argument;
  }
  return true;
}

// R and S read as the program reads a number field; false, with the fault
// printed, when one cannot be.
bool ReadVariables(const EvalOptions& o, quorvane::TCalculForm& form) {
  try {
    form.R = quorvane::TextToReal(quorvane::Utf8ToWindows1250(o.r_text));
    form.S = quorvane::TextToReal(quorvane::Utf8ToWindows1250(o.s_text));
  } catch (const quorvane::FloatFault& f) {
    quorvane::cli::PrintError(Tool, std::string("--r or --s: ") + f.what());
    return false;
  }
  return true;
}

// Every formula of every source in turn; false, with the reason printed, when
// a file could not be read.
bool EvaluateAll(Evaluator& evaluator, const std::vector<Source>& sources) {
  for (const Source& source : sources) {
    if (source.fd < 0) {
      std::string formula;
      try {
        formula = quorvane::Utf8ToWindows1250(source.formula);
      } catch (const std::bad_alloc&) {
        throw NoMemory(source.name);
      }
      evaluator.Evaluate(formula, source.name);
    } else if (!evaluator.EvaluateLines(source.fd, source.name)) {
      quorvane::cli::PrintError(Tool, source.name + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

}  // namespace

int Run(int argc, char** argv, quorvane::cli::StandardOutput& out) {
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
  const EvalOptions o = ReadOptions(args);
  if (o.help) {
    out.Write(Help);
    return quorvane::cli::FinishOutput(out, Tool, 0);
  }
  if (o.version) {
    out.Write(std::string(Tool) + " " + QUORVANE_VERSION + "\n");
    return quorvane::cli::FinishOutput(out, Tool, 0);
  }
  if (args.operands.empty() && o.files.empty()) return usage("give at least one formula");
  for (const std::string& name : o.files)
    if (name.empty()) return usage("--file needs a file name");

  // The operands are the last arguments.
  const int first_operand = argc - static_cast<int>(args.operands.size());
  std::vector<Source> sources;
  if (!OpenSources(o.files, args.operands, first_operand, sources))
    return quorvane::cli::FinishOutput(out, Tool, 2);
  quorvane::TCalculForm form;
  if (!ReadVariables(o, form)) return quorvane::cli::FinishOutput(out, Tool, 1);
  Evaluator evaluator(form, out);
  if (!EvaluateAll(evaluator, sources)) return quorvane::cli::FinishOutput(out, Tool, 2);
  return quorvane::cli::FinishOutput(out, Tool, evaluator.Faulted() ? 1 : 0);
}

int main(int argc, char** argv) {
  quorvane::cli::StandardOutput out;
  try {
    return Run(argc, argv, out);
  } catch (const NoMemory& e) {
    quorvane::cli::PrintError(Tool,
                              quorvane::NeedsMoreMemory("the formula " + std::string(e.what())));
  } catch (const std::bad_alloc&) {
    quorvane::cli::PrintError(Tool, quorvane::NeedsMoreMemory("the evaluation"));
  }
  return quorvane::cli::FinishOutput(out, Tool, OutOfMemoryStatus);
}
