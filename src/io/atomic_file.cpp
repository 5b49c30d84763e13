#include "io/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace quorvane {

namespace {

// Linux gives up on a path after 40 symbolic links; so do we.
constexpr int MaxLinks = 40;

std::string Reason(int err) { return std::strerror(err); }

// --- Temporary files that a signal must take away -------------------------
//
// A signal handler can only reach process-wide state, so the temporary files
// being written are kept in a fixed table: a directory descriptor and a name
// per slot, the name written before the descriptor is published. unlinkat,
// sigaction, sigprocmask and raise are async-signal-safe.

// Every signal whose default action ends the process, but SIGKILL, which
// cannot be caught, and the real-time ones, which are added from SIGRTMIN
// (the C library keeps the first few for itself) to SIGRTMAX.
constexpr int FatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// The set of them, once.
const sigset_t& HandledSignals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for (const int sig : FatalSignals) sigaddset(&s, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&s, sig);
    return s;
  }();
  return set;
}

struct TemporarySlot {
  std::atomic<int> dirfd{-1};
  char name[16] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

TemporarySlot g_slots[16];
struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
std::mutex g_mutex;  // guards installing the handlers and claiming slots
int g_writes = 0;    // writes under way, for installing and restoring

// A fault of the instruction itself (a bad address, a division by zero)
// comes again when the handler returns, to whatever handled it before; any
// other signal has to be sent again.
bool ComesAgain(int sig, const siginfo_t* info) {
  return (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) && info &&
         info->si_code > 0;
}

extern "C" void RemoveTemporaryFiles(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  for (TemporarySlot& slot : g_slots) {
    const int dirfd = slot.dirfd.load(std::memory_order_acquire);
    if (dirfd >= 0) unlinkat(dirfd, slot.name, 0);
  }
  // Then end as the signal would have ended the process without us: the
  // signal is blocked while its handler runs, so it is delivered again, to
  // the earlier action, as soon as this handler returns.
  if (sig > 0 && sig < NSIG) sigaction(sig, &g_previous[sig], nullptr);
  if (!ComesAgain(sig, info)) raise(sig);
  errno = saved_errno;
}

// While at least one write is under way the handler stands before whatever
// was there; a signal that was ignored stays ignored.
void BeginWrite() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_writes++ > 0) return;
  const sigset_t& handled = HandledSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    g_installed[sig] = false;
    if (sigismember(&handled, sig) != 1) continue;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    g_installed[sig] = true;
    g_previous[sig] = old;
    struct sigaction ours {};
    ours.sa_sigaction = RemoveTemporaryFiles;
    ours.sa_mask = handled;
    ours.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(sig, &ours, nullptr);
  }
}

void EndWrite() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (--g_writes > 0) return;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_installed[sig]) continue;
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == RemoveTemporaryFiles)
      sigaction(sig, &g_previous[sig], nullptr);
  }
}

// Holds the handled signals back in this thread for a few system calls, so
// that a file is never created or renamed unknown to the table.
class SignalsHeld {
 public:
  SignalsHeld() { pthread_sigmask(SIG_BLOCK, &HandledSignals(), &old_); }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

int ClaimSlot(int dirfd, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (std::size_t k = 0; k < std::size(g_slots); ++k) {
    TemporarySlot& slot = g_slots[k];
    if (slot.dirfd.load(std::memory_order_relaxed) >= 0) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.dirfd.store(dirfd, std::memory_order_release);
    return static_cast<int>(k);
  }
  return -1;  // more writes at once than slots: this one goes unguarded
}

void ReleaseSlot(int k) {
  if (k >= 0) g_slots[k].dirfd.store(-1, std::memory_order_release);
}

// --- Names ----------------------------------------------------------------

// ".qv" and eight letters or digits: short, so that any name the target may
// have leaves room for it, and hidden. The letters mix the process, a counter
// and the clock (splitmix64), so names rarely collide; O_EXCL settles it.
std::string TemporaryName() {
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = (uint64_t(getpid()) << 40) ^ (counter.fetch_add(1) << 20) ^ uint64_t(now.tv_nsec) ^
               (uint64_t(now.tv_sec) << 30);
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".qv";
  for (int k = 0; k < 8; ++k, x /= 36) name += Digits[x % 36];
  return name;
}

struct SplitPath {
  std::string dir, base;
};

SplitPath Split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// --- Writing --------------------------------------------------------------

bool WriteAll(int fd, const char* data, std::size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Lets write fill file, then flushes and closes it; reason is the first
// failure's.
bool FillAndClose(FILE* file, const std::function<bool(FILE*, std::string&)>& write,
                  std::string& reason) {
  bool ok = write(file, reason);
  // A writer that gave no reason for its failure: the stream's, if it has one.
  if (!ok && reason.empty() && std::ferror(file)) reason = Reason(errno);
  if (ok && std::fflush(file) != 0) {
    reason = Reason(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    reason = Reason(errno);
    ok = false;
  }
  if (!ok && reason.empty()) reason = "write failed";
  return ok;
}

// A device or a FIFO: the content goes straight into it.
bool WriteInto(const std::string& target, const std::function<bool(FILE*, std::string&)>& write,
               std::string& reason) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = Reason(errno);
    return false;
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    reason = Reason(errno);
    close(fd);
    return false;
  }
  return FillAndClose(file, write, reason);
}

// The directory is closed to us but the file is not: make the whole content
// first, so that the old file is only touched once nothing can fail but the
// writing itself.
bool OverwriteInPlace(int dirfd, const std::string& base,
                      const std::function<bool(FILE*, std::string&)>& write, std::string& reason) {
  char* data = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (!memory) {
    reason = Reason(errno);
    return false;
  }
  const bool made = FillAndClose(memory, write, reason);
  struct Freed {
    char*& p;
    ~Freed() { std::free(p); }
  } freed{data};
  if (!made) return false;
  const int fd = openat(dirfd, base.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = Reason(errno);
    return false;
  }
  int err = 0;
  bool ok = WriteAll(fd, data, size, err) && ftruncate(fd, static_cast<off_t>(size)) == 0;
  if (!ok && err == 0) err = errno;
  if (close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok)
    reason = Reason(err) + " (while overwriting the file in place: it may now be incomplete)";
  return ok;
}

// Replaces base in dirfd's directory by a new file; old is the existing
// file's status, or null for a new file. dir_closed tells that the temporary
// file could not be made for want of permission.
bool ReplaceInDirectory(int dirfd, const std::string& base, const struct stat* old,
                        const std::function<bool(FILE*, std::string&)>& write, std::string& reason,
                        bool& dir_closed) {
  std::string temp;
  int fd = -1, slot = -1, err = 0;
  {
    const SignalsHeld held;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = TemporaryName();
      slot = ClaimSlot(dirfd, temp);
      // Private while it is written; the old file's mode is given at the end.
      fd = openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
      if (fd >= 0) break;
      err = errno;
      ReleaseSlot(slot);
      slot = -1;
      if (err != EEXIST) break;
    }
  }
  if (fd < 0) {
    dir_closed = err == EACCES || err == EPERM;
    reason = Reason(err);
    return false;
  }
  bool ok = false;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    reason = Reason(errno);
    close(fd);
  } else {
    if (old) {
      // The owner first: changing it may clear the set-user-ID bits, which
      // the mode then sets again. Someone else's owner can only be given by
      // a privileged process; a group of our own still can.
      if (fchown(fd, old->st_uid, old->st_gid) != 0) (void)!fchown(fd, uid_t(-1), old->st_gid);
      if (fchmod(fd, old->st_mode & 07777) != 0) {
        reason = Reason(errno);
        std::fclose(file);
        file = nullptr;
      }
    }
    if (file) ok = FillAndClose(file, write, reason);
  }
  const SignalsHeld held;
  if (ok && renameat(dirfd, temp.c_str(), dirfd, base.c_str()) != 0) {
    reason = Reason(errno);
    ok = false;
  }
  if (!ok) unlinkat(dirfd, temp.c_str(), 0);
  ReleaseSlot(slot);
  return ok;
}

// Where a chain of symbolic links ends: the file that receives the content.
struct LinkEnd {
  std::string path;
  struct stat st {};  // when it exists
  bool exists = false;
};

// Follows path's symbolic links to their end; false, with the reason, when a
// link cannot be read or there are too many.
bool FindLinkEnd(const std::string& path, LinkEnd& end, std::string& reason) {
  end.path = path;
  for (int links = 0;; ++links) {
    if (lstat(end.path.c_str(), &end.st) != 0) {
      if (errno != ENOENT) {
        reason = Reason(errno);
        return false;
      }
      return true;  // a new file, also where a dangling link points
    }
    if (!S_ISLNK(end.st.st_mode)) {
      end.exists = true;
      return true;
    }
    if (links == MaxLinks) {
      reason = Reason(ELOOP);
      return false;
    }
    std::error_code ec;
    const std::string link = std::filesystem::read_symlink(end.path, ec).string();
    if (ec) {
      reason = ec.message();
      return false;
    }
    end.path = !link.empty() && link[0] == '/' ? link : Split(end.path).dir + "/" + link;
  }
}

// Puts the content in place of the regular file at end (or makes it): a new
// file renamed over the old, or, when only the directory forbids that, the
// old file overwritten in place (in_place).
bool ReplaceFile(const LinkEnd& end, const std::function<bool(FILE*, std::string&)>& write,
                 std::string& reason, bool& in_place) {
  const SplitPath split = Split(end.path);
  if (split.base.empty()) {
    reason = Reason(EISDIR);
    return false;
  }
  const int dirfd = open(split.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) {
    reason = Reason(errno);
    return false;
  }
  struct ClosedAtEnd {
    int fd;
    ~ClosedAtEnd() { close(fd); }
  } closed{dirfd};

  // Replacing a file we may not write would let the rename do what the
  // file's permissions forbid.
  if (end.exists && faccessat(dirfd, split.base.c_str(), W_OK, AT_EACCESS) != 0) {
    reason = Reason(errno);
    return false;
  }
  BeginWrite();
  bool dir_closed = false;
  const bool ok = ReplaceInDirectory(dirfd, split.base, end.exists ? &end.st : nullptr, write,
                                     reason, dir_closed);
  EndWrite();
  if (ok) return true;
  if (!(end.exists && dir_closed)) return false;
  in_place = true;
  return OverwriteInPlace(dirfd, split.base, write, reason);
}

}  // namespace

bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(FILE* file, std::string& reason)>& write,
                         std::string& error, std::string* notice) {
  if (notice) notice->clear();
  auto fail = [&](const std::string& reason) {
    error = path + ": " + reason;
    return false;
  };
  if (path.empty()) return fail(Reason(ENOENT));
  LinkEnd end;
  std::string reason;
  if (!FindLinkEnd(path, end, reason)) return fail(reason);
  if (end.exists && S_ISDIR(end.st.st_mode)) return fail(Reason(EISDIR));
  if (end.exists && !S_ISREG(end.st.st_mode))
    return WriteInto(end.path, write, reason) || fail(reason);
  bool in_place = false;
  if (!ReplaceFile(end, write, reason, in_place)) return fail(reason);
  if (in_place && notice)
    *notice = path +
              ": the directory cannot be written, so the file was overwritten in place, "
              "not atomically";
  return true;
}

bool WriteBytesAtomically(const std::string& path, std::string_view bytes, std::string& error,
                          std::string* notice) {
  return WriteFileAtomically(
      path,
      [bytes](FILE* file, std::string& reason) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
        reason = std::strerror(errno);
        return false;
      },
      error, notice);
}

}  // namespace quorvane
