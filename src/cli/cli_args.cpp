/*
 * Splits the arguments in two passes over one index: options are matched against the specs until
 * something ends them, then the rest are copied as operands.
 */
#include "cli/cli_args.h"

namespace quorvane::cli {

ParsedArgs ParseArgs(int argc, const char* const* argv, std::span<const OptionSpec> specs,
                     bool operands_allowed) {
  ParsedArgs parsed;
  int k = 1;
  for (; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--") {
      ++k;
      break;
    }
    // A lone "-" is shorter than two characters, so it ends the options and becomes an operand.
    if (arg.size() < 2 || arg[0] != '-') break;
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (arg == s.name || (!s.short_name.empty() && arg == s.short_name)) spec = &s;
    if (!spec) throw UsageError("unknown option " + std::string(arg));
    // The name is a view of the spec's characters, which must outlive the result; the value is a
    // copy.
    ParsedOption option{spec->name, {}};
    if (spec->takes_value) {
      if (k + 1 >= argc) throw UsageError("option " + std::string(arg) + " needs a value");
      option.value = argv[++k];
    }
    parsed.options.push_back(std::move(option));
  }
  for (; k < argc; ++k) parsed.operands.emplace_back(argv[k]);
  if (!operands_allowed && !parsed.operands.empty())
    throw UsageError("unexpected argument " + parsed.operands.front());
  return parsed;
}

std::string UsageMessage(std::string_view tool, std::string_view message, std::string_view help) {
  std::string text(tool);
  text += ": ";
  text += message;
  text += "\n\n";
  text += help;
  return text;
}

}  // namespace quorvane::cli
