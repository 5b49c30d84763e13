// What the command-line tools write: standard output checked to the end, and
// messages on standard error.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// Standard output written with write(2) from a buffer. A tool's results are
// its work: when they did not all arrive (a full disk, a closed descriptor,
// a failed close) the tool must fail, not exit 0.
class StandardOutput {
 public:
  // Standard input, output and error that the tool was started without are
  // held open on /dev/null first (output read-only, so that writing to it
  // still fails): otherwise the next file the tool opens would take the
  // number and receive what was meant for them.
  StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Buffers text; the buffer goes out whenever it holds 64 KiB. After the
  // first failure nothing more is written.
  void Write(std::string_view text);

  // Writes what is left and closes the descriptor. False, with the system's
  // reason, when any byte was lost.
  bool Close(std::string& reason);

 private:
  void Flush();
  int fd_ = 1;
  std::string buffer_;
  int error_ = 0;
};

// "tool: message" and a line end on standard error.
void PrintError(std::string_view tool, std::string_view message);

// The text as it is, on standard error.
void PrintToStandardError(std::string_view text);

// Closes out; when that fails, says so on standard error and returns the
// status 3, else status.
int FinishOutput(StandardOutput& out, std::string_view tool, int status);

}  // namespace quorvane::cli
