// Replacing files: every case of what may stand at the target's name, who
// may write there, and what can happen during the write, in one table. Each
// write runs in a child process, so that a row may give up root or be ended
// by a signal, and the parent then looks at what was left on disk.
#include "io/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

// What the writer does once it has written half of the content.
enum class Then { Finish, Fail, Signal, IgnoredSignal, BadAddress };

// What the parent learns about one child. A child that ends by a signal sets only the signal
// field. The defaults describe a failure, so a run that never started (status -1, ok false) fails
// the status check of the rows that expect an exit.
struct Outcome {
  int signal = 0;   // the signal that ended the child, or 0
  int status = -1;  // its exit status when it exited
  bool ok = false;
  std::string error, notice;
};

// The letters step by 7 modulo 26: a, h, o, v, c and so on. As 7 and 26 share no factor, all 26
// letters come before the pattern repeats. The second half starts at byte 102400, on 'g' and not
// 'a', so writing the first half twice would be noticed.
std::string Content() {
  std::string bytes(200 * 1024, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + k * 7 % 26);
  return bytes;
}

// Runs one write in a forked child and returns what became of it. The child sends back '1' or '0',
// the error text, a NUL and the notice through a pipe; a child killed on the way sends nothing.
Outcome WriteInChild(const std::string& path, Then then, int sig, bool unprivileged) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const rlimit no_core{0, 0};  // the rows that end by a signal leave no core behind
    setrlimit(RLIMIT_CORE, &no_core);
    // Giving up root happens only in the child, so the parent can still set up and inspect later
    // rows. Exit status 126 makes the row's check for status 0 fail.
    if (unprivileged && !DropPrivileges()) _exit(126);
    if (then == Then::IgnoredSignal) std::signal(sig, SIG_IGN);
    const std::string content = Content();
    std::string error, notice;
    const bool ok = WriteFileAtomically(
        path,
        [&](FILE* file, std::string& reason) {
          const std::size_t half = content.size() / 2;
          std::fwrite(content.data(), 1, half, file);
          std::fflush(file);  // so that the half is on disk, not in a buffer
          // The reason set here has to come out again in the writer's error text, where the row
          // for a failed write looks for it.
          if (then == Then::Fail) {
            reason = "stopped by the test";
            return false;
          }
          // An ignored signal lets raise return, and the second half is then written as usual. If
          // raise came back in a Signal row too, the child would reach its normal exit and the
          // Killed check would fail.
          if (then == Then::Signal || then == Then::IgnoredSignal) raise(sig);
          // A fault of the writer itself, which the kernel signals.
          if (then == Then::BadAddress) {
            // Volatile keeps the compiler from seeing a constant bad address and dropping or
            // changing the store.
            volatile uintptr_t address = 8;
            *reinterpret_cast<volatile int*>(address) = 1;
          }
          return std::fwrite(content.data() + half, 1, content.size() - half, file) ==
                 content.size() - half;
        },
        error, &notice);
    // The report holds at least two bytes, the digit and the NUL, so an empty one means the child
    // never got this far.
    const std::string report = std::string(ok ? "1" : "0") + error + '\0' + notice;
    (void)!write(fds[1], report.data(), report.size());
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent. The
    // status is 0 even for a refused write: it says only that the child reached its end, while the
    // result travels in the report.
    _exit(0);
  }
  // The parent must close its own writing end, or the read loop below would never see the end of
  // the pipe and would hang.
  close(fds[1]);
  std::string report;
  char buf[4096];
  // Read to the end before waiting: a child whose report did not fit in the pipe would block while
  // the parent waited for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
  close(fds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome outcome;
  if (WIFSIGNALED(wstatus)) {
    outcome.signal = WTERMSIG(wstatus);
    return outcome;
  }
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  // The first NUL ends the error text. The digit stands before it, so the position is at least 1:
  // for "0x: y" and a NUL it is 5, and the error is the 4 characters from index 1.
  const std::size_t nul = report.find('\0');
  if (report.empty() || nul == std::string::npos) return outcome;
  outcome.ok = report[0] == '1';
  outcome.error = report.substr(1, nul - 1);
  outcome.notice = report.substr(nul + 1);
  return outcome;
}

// Files and directories the rows set up, owned by whoever the row writes as.
class Files {
 public:
  Files(std::string dir, bool unprivileged) : dir_(std::move(dir)), unprivileged_(unprivileged) {}
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream closes at the end of its statement, so the bytes are written before the
  // mode is set and even a 0444 file can be filled. The explicit chmod gives the exact mode
  // whatever the umask is.
  void File(const std::string& name, mode_t mode, const std::string& bytes = "old content") {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    Own(name);
    chmod(Path(name).c_str(), mode);
  }
  void Dir(const std::string& name, mode_t mode = 0755) {
    fs::create_directories(Path(name));
    Own(name);
    chmod(Path(name).c_str(), mode);
  }
  // The text of the link is stored as given, so a relative one is resolved from the directory that
  // holds the link.
  void Link(const std::string& name, const std::string& to) { fs::create_symlink(to, Path(name)); }

 private:
  // Does nothing for rows that write as the user running the test, whose files already belong to
  // that user.
  void Own(const std::string& name) {
    if (!unprivileged_) return;
    const Ids ids = Unprivileged();
    (void)!chown(Path(name).c_str(), ids.uid, ids.gid);
  }
  std::string dir_;
  bool unprivileged_;
};

// Replaced and InPlace both demand the full new content and differ in the notice: empty for the
// first, a warning for the second. Refused and Killed both demand that the receiver is left as it
// was.
enum class Expect { Replaced, InPlace, Refused, Killed };

// Rows are filled in by position. A row may stop after its last needed field, but one with a check
// must spell out the fields before it.
struct Row {
  std::string what;
  std::function<void(Files&)> setup;
  std::string target;    // the name given to the writer
  std::string receiver;  // the file that should hold the content (target when empty)
  Expect expect;
  std::string reason = {};  // part of the error of a refused write
  Then then = Then::Finish;
  int sig = 0;
  bool unprivileged = false;  // write as nobody (when root)
  std::function<void(Files&)> check = {};
};

// Whether sig has its default action here, as in a child forked from here: a
// sanitizer catches some faults itself and ends the process in its own way.
bool DefaultAction(int sig) {
  // With a null new action, sigaction only asks. The flag is tested before sa_handler because a
  // handler set with SA_SIGINFO is held in sa_sigaction, which may share its storage.
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// Whether a file stands at path, through links; a loop of links is none.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Follows links and drops the file type bits. If stat fails, the zeroed structure gives mode 0,
// which matches none of the expected modes.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class AtomicFileTest : public ScratchDirTest {};

TEST_F(AtomicFileTest, ReplacingFiles) {
  // The umask can only be read by setting it, so it is put back at once. With a umask of 022, a
  // new file is expected to have mode 0644.
  const mode_t umask_now = umask(0);
  umask(umask_now);
  const bool root = geteuid() == 0;
  // 251 letters and 4 for the extension. A temporary name made by adding to this one would be too
  // long for the file system.
  const std::string long_name = std::string(251, 'n') + ".png";  // 255 bytes, the longest
  std::vector<Row> rows = {
      {"a new file gets the usual mode", [](Files&) {}, "new.bin", "", Expect::Replaced, "",
       Then::Finish, 0, false,
       [&](Files& f) { EXPECT_EQ(ModeOf(f.Path("new.bin")), 0666 & ~umask_now); }},
      {"an existing file is replaced", [](Files& f) { f.File("old.bin", 0644); }, "old.bin", "",
       Expect::Replaced},
      {"the longest legal name", [&](Files& f) { f.File(long_name, 0644); }, long_name, "",
       Expect::Replaced},
      {"mode 600 is kept", [](Files& f) { f.File("private.bin", 0600); }, "private.bin", "",
       Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) { EXPECT_EQ(ModeOf(f.Path("private.bin")), 0600u); }},
      {"mode 751 is kept", [](Files& f) { f.File("odd.bin", 0751); }, "odd.bin", "",
       Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) { EXPECT_EQ(ModeOf(f.Path("odd.bin")), 0751u); }},
      {"owner and group are kept where the process may set them",
       [&](Files& f) {
         f.File("theirs.bin", 0640);
         if (root) (void)!chown(f.Path("theirs.bin").c_str(), 65534, 65534);
       },
       "theirs.bin", "", Expect::Replaced, "", Then::Finish, 0, false,
       [&](Files& f) {
         struct stat st {};
         ASSERT_EQ(stat(f.Path("theirs.bin").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, root ? 65534u : getuid());
         EXPECT_EQ(st.st_gid, root ? 65534u : getgid());
         EXPECT_EQ(st.st_mode & 07777, 0640u);
       }},
      {"a symbolic link is written through and stays a link",
       [](Files& f) {
         f.File("real.bin", 0644);
         f.Link("link.bin", "real.bin");
       },
       "link.bin", "real.bin", Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) {
         EXPECT_TRUE(fs::is_symlink(f.Path("link.bin")));
         EXPECT_EQ(fs::read_symlink(f.Path("link.bin")), "real.bin");
       }},
      {"a chain of relative links across directories",
       [](Files& f) {
         // The inner link says "real.bin", which means sub/real.bin. Resolving it from the row's
         // directory instead would miss the receiver and leave the old content there.
         f.Dir("sub");
         f.File("sub/real.bin", 0600);
         f.Link("sub/mid.bin", "real.bin");
         f.Link("top.bin", "sub/mid.bin");
       },
       "top.bin", "sub/real.bin", Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) {
         EXPECT_TRUE(fs::is_symlink(f.Path("top.bin")));
         EXPECT_TRUE(fs::is_symlink(f.Path("sub/mid.bin")));
         EXPECT_EQ(ModeOf(f.Path("sub/real.bin")), 0600u);
       }},
      {"a dangling link: its target is made", [](Files& f) { f.Link("dangling.bin", "made.bin"); },
       "dangling.bin", "made.bin", Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) { EXPECT_TRUE(fs::is_symlink(f.Path("dangling.bin"))); }},
      {"a loop of links is refused",
       [](Files& f) {
         f.Link("a.bin", "b.bin");
         f.Link("b.bin", "a.bin");
       },
       "a.bin", "", Expect::Refused, "Too many levels of symbolic links"},
      {"a directory is refused", [](Files& f) { f.Dir("dir.bin"); }, "dir.bin", "", Expect::Refused,
       "Is a directory"},
      {"a missing directory", [](Files&) {}, "absent/x.bin", "", Expect::Refused,
       "No such file or directory"},
      {"an empty name", [](Files&) {}, "", "", Expect::Refused, "No such file or directory"},
      {"a file the directory keeps closed is overwritten in place, not atomically",
       [](Files& f) {
         // The file has to be made before the directory loses its write permission, or setup
         // itself would fail without root.
         f.Dir("closed");
         f.File("closed/f.bin", 0640);
         chmod(f.Path("closed").c_str(), 0555);
       },
       "closed/f.bin", "", Expect::InPlace, "", Then::Finish, 0, true,
       [](Files& f) { EXPECT_EQ(ModeOf(f.Path("closed/f.bin")), 0640u); }},
      {"neither the directory nor the file may be written",
       [](Files& f) {
         f.Dir("closed");
         f.File("closed/f.bin", 0444);
         chmod(f.Path("closed").c_str(), 0555);
       },
       "closed/f.bin", "", Expect::Refused, "Permission denied", Then::Finish, 0, true},
      {"a new file in a directory that may not be written", [](Files& f) { f.Dir("closed", 0555); },
       "closed/new.bin", "", Expect::Refused, "Permission denied", Then::Finish, 0, true},
      {"a file that may not be written is not replaced behind its back",
       [](Files& f) {
         // The directory is writable, so a rename over the file would succeed; only the file's own
         // mode speaks against the write.
         f.Dir("open");
         f.File("open/f.bin", 0444);
       },
       "open/f.bin", "", Expect::Refused, "Permission denied", Then::Finish, 0, true},
      {"a failed write keeps the old file", [](Files& f) { f.File("keep.bin", 0644); }, "keep.bin",
       "", Expect::Refused, "stopped by the test", Then::Fail},
      {"a bad address in the writer: the fault comes again and ends the process",
       [](Files& f) { f.File("segv.bin", 0644); }, "segv.bin", "", Expect::Killed, "",
       Then::BadAddress, SIGSEGV},
      {"SIGTERM while a new file is written leaves nothing", [](Files&) {}, "fresh.bin", "",
       Expect::Killed, "", Then::Signal, SIGTERM, false,
       [](Files& f) { EXPECT_FALSE(fs::exists(f.Path("fresh.bin"))); }},
      {"an ignored SIGINT stays ignored", [](Files& f) { f.File("nohup.bin", 0644); }, "nohup.bin",
       "", Expect::Replaced, "", Then::IgnoredSignal, SIGINT},
      {"a device is written into, and its reason told",
       [](Files& f) { f.Link("full.png", "/dev/full"); }, "full.png", "", Expect::Refused,
       "No space left on device"},
      {"a hard link: the other name keeps the old content",
       [](Files& f) {
         // Both names share one file at first. Replacing gives the first name a new file, so its
         // link count falls from 2 to 1; writing in place would have changed the content under
         // both names.
         f.File("one.bin", 0644);
         fs::create_hard_link(f.Path("one.bin"), f.Path("two.bin"));
       },
       "one.bin", "", Expect::Replaced, "", Then::Finish, 0, false,
       [](Files& f) {
         EXPECT_EQ(FileBytes(f.Path("two.bin")), "old content");
         EXPECT_EQ(fs::hard_link_count(f.Path("one.bin")), 1u);
       }},
  };

  // Every signal whose default action ends the process (SIGKILL cannot be
  // caught): the temporary file goes, and the process ends by the signal.
  for (const int sig :
       {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,  SIGABRT,      SIGBUS,  SIGFPE,  SIGUSR1,
        SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,  SIGSTKFLT,    SIGXCPU, SIGXFSZ, SIGVTALRM,
        SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
    const std::string name = "sig" + std::to_string(sig) + ".bin";
    const char* abbreviation = sigabbrev_np(sig);  // none for the real-time signals
    // The name is captured by copy, because setup runs after this loop has ended.
    rows.push_back({(abbreviation ? std::string("SIG") + abbreviation
                                  : "real-time signal " + std::to_string(sig)) +
                        " during the write",
                    [name](Files& f) { f.File(name, 0644); }, name, "", Expect::Killed, "",
                    Then::Signal, sig});
  }

  const std::string content = Content();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    SCOPED_TRACE(row.what);
    // A directory per row, which the unprivileged writer may enter.
    const std::string dir = Path("row" + std::to_string(k));
    fs::create_directory(dir);
    Files files(dir, row.unprivileged);
    // The row's directory itself is handed to the unprivileged writer, who could otherwise not
    // create files in it.
    if (row.unprivileged) files.Dir(".");
    row.setup(files);
    const std::string receiver = files.Path(row.receiver.empty() ? row.target : row.receiver);
    // The state before the write is taken after setup and through links; a dangling link counts as
    // not existing.
    const bool existed = Exists(receiver);
    std::error_code ec;
    // Only regular files are read: /dev/full yields zero bytes without end.
    const bool regular = fs::is_regular_file(receiver, ec);
    const std::string before = regular ? FileBytes(receiver) : std::string();
    // The empty name must stay empty; joined to the directory it would name that directory and
    // test something else.
    const std::string target = row.target.empty() ? std::string() : files.Path(row.target);

    const Outcome got = WriteInChild(target, row.then, row.sig, row.unprivileged);
    switch (row.expect) {
      case Expect::Replaced:
      case Expect::InPlace:
        EXPECT_EQ(got.status, 0) << "the child could not write";
        EXPECT_TRUE(got.ok) << got.error;
        // A plain comparison, so that a failure does not print 200 KB twice.
        EXPECT_TRUE(FileBytes(receiver) == content);
        if (row.expect == Expect::InPlace)
          EXPECT_NE(got.notice.find("overwritten in place, not atomically"), std::string::npos)
              << got.notice;
        else
          EXPECT_EQ(got.notice, "");
        break;
      case Expect::Refused:
        EXPECT_EQ(got.status, 0) << "the child could not write";
        EXPECT_FALSE(got.ok);
        // rfind from position 0 can match only at the start, so the error must begin with the name
        // the caller gave, not the file a link leads to.
        EXPECT_EQ(got.error.rfind(target + ": ", 0), 0u) << got.error;
        EXPECT_NE(got.error.find(row.reason), std::string::npos) << got.error;
        break;
      case Expect::Killed:
        if (DefaultAction(row.sig))
          EXPECT_EQ(got.signal, row.sig);
        else
          EXPECT_TRUE(got.signal != 0 || got.status > 0) << "the child went on";
        break;
    }
    if (row.expect == Expect::Refused || row.expect == Expect::Killed) {
      EXPECT_EQ(Exists(receiver), existed);
      if (regular) {
        EXPECT_EQ(FileBytes(receiver), before);
      }
    }
    // This runs before the directories are opened again, so it sees the modes the write left.
    if (row.check) row.check(files);
    // No temporary file is left anywhere, whatever happened.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      EXPECT_NE(entry.path().filename().string().rfind(".qv", 0), 0u) << entry.path();
    // Open everything again so that the scratch directory can go.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      // The error code keeps a loop of links from throwing. Links are passed over because chmod
      // follows them and would change whatever they point to.
      std::error_code ec;
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) chmod(entry.path().c_str(), 0755);
    }
    // The iterator visits what is inside the directory, not the directory itself.
    chmod(dir.c_str(), 0755);
  }
}

}  // namespace
}  // namespace quorvane::testing
