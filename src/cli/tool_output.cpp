/*
 * Buffers a tool's results for descriptor 1 and turns a failed write or close into exit status 3.
 * Text gathers in buffer_, leaves through WriteAll, and the first errno stays in error_, which
 * stops later writes. FinishOutput comes last, because it closes the descriptor.
 */
#include "cli/tool_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane::cli {

namespace {

constexpr std::size_t FlushSize = 64 * 1024;

// Every byte, across short writes and interrupted calls; the errno of the
// failure, or 0.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

StandardOutput::StandardOutput() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Ascending order matters: open returns the lowest free number, so a missing 1 normally lands
    // in place once 0 is filled, without dup2.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void StandardOutput::Write(std::string_view text) {
  if (error_ != 0) return;
  buffer_ += text;
  if (buffer_.size() >= FlushSize) Flush();
}

void StandardOutput::Flush() {
  if (error_ == 0 && !buffer_.empty()) {
    error_ = WriteAll(fd_, buffer_);
  }
  // Cleared after a failure too: unsent text is dropped, not retried.
  buffer_.clear();
}

bool StandardOutput::Close(std::string& reason) {
  Flush();
  // An earlier write error keeps its errno as the reported reason.
  if (close(fd_) != 0 && error_ == 0) error_ = errno;
  if (error_ == 0) return true;
  reason = std::strerror(error_);
  return false;
}

void PrintError(std::string_view tool, std::string_view message) {
  std::string line(tool);
  line += ": ";
  line += message;
  line += '\n';
  WriteAll(2, line);
}

void PrintToStandardError(std::string_view text) { WriteAll(2, text); }

int FinishOutput(StandardOutput& out, std::string_view tool, int status) {
  std::string reason;
  if (out.Close(reason)) return status;
  PrintError(tool, "standard output: " + reason);
  return 3;
}

}  // namespace quorvane::cli
