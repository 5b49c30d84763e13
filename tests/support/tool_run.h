// Running a program as a process, as the tests of the tools and of the files
// do: its arguments exactly as given, its standard streams caught, and the
// user it runs as.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::testing {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not exit normally
  int signal = 0;   // the signal that ended the tool, or 0
  std::string out, err;
};

// How a tool's process is set up beyond its arguments.
struct ToolSetup {
  std::optional<std::string> input;  // standard input's bytes (else inherited)
  std::string output_to;             // standard output to this file (then out stays empty)
  bool output_closed = false;        // standard output not open at all
  std::vector<std::string> env;      // NAME=VALUE added to the environment
  bool unprivileged = false;         // run as Unprivileged() when the tests run as root
  // Limits of the process (setrlimit) in bytes: of a file it writes
  // (RLIMIT_FSIZE), of its address space (RLIMIT_AS) and of its stack
  // (RLIMIT_STACK, which sets its threads' stacks too). With any, the tool
  // dumps no core.
  std::optional<rlim_t> file_size_limit, memory_limit, stack_limit;
};

// Whether the tools run within a memory_limit: not in a sanitizer build,
// whose shadow memory takes a vast address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MemoryLimitsWork = false;
#else
inline constexpr bool MemoryLimitsWork = true;
#endif

// Runs the executable with the arguments exactly as given (no shell).
ToolRun RunTool(const std::string& executable, const std::vector<std::string>& args,
                const ToolSetup& setup = {});

// The user and group a test runs unprivileged work as: nobody when the tests
// run as root (whom no permission stops), else the tests' own.
struct Ids {
  uid_t uid;
  gid_t gid;
};
Ids Unprivileged();

// In a child process: gives up root for Unprivileged(); false on failure.
bool DropPrivileges();

}  // namespace quorvane::testing
