// Preloaded into a tool by the tests (LD_PRELOAD): when the tool flushes a
// temporary file of a safe replacement (".qv..."), its content written, this
// raises the signal that QV_RAISE_AT_FLUSH names, as if it came from outside
// at that moment. The only way to send a signal at the one instant a write is
// under way, whatever the output.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fflush(FILE* file) {
  using Flush = int (*)(FILE*);
  static const Flush real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fflush"));
  const char* signal = std::getenv("QV_RAISE_AT_FLUSH");
  if (file && signal) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n > 0) {
      path[n] = '\0';
      const char* base = std::strrchr(path, '/');
      if (base && std::strncmp(base + 1, ".qv", 3) == 0) raise(std::atoi(signal));
    }
  }
  return real(file);
}
