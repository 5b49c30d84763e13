// The command line of the tools: long options (some with a short form), each
// either a switch or followed by exactly one value.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct OptionSpec {
  std::string_view name;        // "--output"
  std::string_view short_name;  // "-o", or empty
  bool takes_value = false;
};

struct ParsedOption {
  std::string_view name;  // the long name, whichever form was typed
  std::string value;      // empty for a switch
};

struct ParsedArgs {
  std::vector<ParsedOption> options;  // in the order given
  std::vector<std::string> operands;  // everything after the options
};

// A command line the tool cannot run with; what() is the short message.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses argv[1..]. An option's value is the next argument exactly as given,
// even when it is empty or begins with a minus sign. "--" ends the options;
// so does the first argument that is not an option. Unknown options and a
// missing value are usage errors; so are operands when none are allowed.
ParsedArgs ParseArgs(int argc, const char* const* argv, std::span<const OptionSpec> specs,
                     bool operands_allowed);

// The message of a usage error followed by the help, for standard error.
std::string UsageMessage(std::string_view tool, std::string_view message, std::string_view help);

}  // namespace quorvane::cli
