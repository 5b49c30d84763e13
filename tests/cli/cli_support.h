// What the command-line tests share: running a tool as a process, a scratch
// directory per test, and the core's own drawing to compare a tool against.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/picture.h"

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
  // (RLIMIT_FSIZE) and of its address space (RLIMIT_AS). With either, the
  // tool dumps no core.
  std::optional<rlim_t> file_size_limit, memory_limit;
};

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

// A fresh directory for one test, removed afterwards.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// One drawing, made as the program makes it, and what it left.
struct CoreDrawing {
  TDrawing drawing;
  std::optional<std::string> error;  // the fault's message, if one ended it
  std::vector<TPicture> repainted;   // the picture at every repaint
};

// Draws with the core directly: the full redraw, or the build-up without the
// pause, after SetY2 for a client area when one is given. The window keeps a
// copy of the picture at every repaint.
std::unique_ptr<CoreDrawing> DrawWithCore(const TPanelTexts& panel, bool build_up = false,
                                          std::optional<std::pair<int, int>> sync_y2 = {});

// Pictures equal byte for byte; on failure, says where they first differ.
::testing::AssertionResult SamePicture(const TPicture& expected, const TPicture& actual);

TPicture ReadBack(const std::string& path);

}  // namespace quorvane::testing
