#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvane {

namespace {

// The temporary name: hidden, beside the target, unique per process and call.
std::string TemporaryName(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".tmp-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1) + attempt);
}

}  // namespace

bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(FILE* file, std::string& reason)>& write,
                         std::string& error) {
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(path, attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  std::string reason;
  bool ok = write(file, reason);
  if (ok && std::fflush(file) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    error = path + ": " + (reason.empty() ? std::string("write failed") : reason);
  }
  return ok;
}

bool WriteBytesAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteFileAtomically(
      path,
      [bytes](FILE* file, std::string& reason) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
        reason = std::strerror(errno);
        return false;
      },
      error);
}

}  // namespace quorvane
