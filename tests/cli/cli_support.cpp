/*
 * Runs a command-line tool in a child process, draws the same panel texts directly through the
 * core, and compares the resulting pictures pixel by pixel. A tool run passes its standard streams
 * through temporary files, which are read back and deleted once the child has ended. Failures in
 * the child before the tool starts show as exit status 127, while a fault in a core drawing is
 * kept as text beside the picture.
 */
#include "cli_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/checked.h"
#include "io/picture_io.h"
#include "picture_read.h"

extern char** environ;

namespace quorvane::testing {

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the picture at every repaint and ignores pauses, so a build-up runs without waiting. It
// holds a reference, so the core must outlive it.
class RecordingWindow : public IViewWindow {
 public:
  explicit RecordingWindow(CoreDrawing& core) : core_(core) {}
  void Show() override {}
  void Repaint() override { core_.repainted.push_back(core_.drawing.Draw3D.Picture); }
  void Pause(int32_t) override {}

 private:
  CoreDrawing& core_;
};

}  // namespace

Ids Unprivileged() {
  if (geteuid() == 0) return {65534, 65534};  // nobody, nogroup
  return {getuid(), getgid()};
}

// The order matters: once setuid has given up root, the process may no longer change its groups. A
// process that is not root has nothing to drop and succeeds at once.
bool DropPrivileges() {
  if (geteuid() != 0) return true;
  const Ids ids = Unprivileged();
  return setgroups(0, nullptr) == 0 && setgid(ids.gid) == 0 && setuid(ids.uid) == 0;
}

ToolRun RunTool(const std::string& executable, const std::vector<std::string>& args,
                const ToolSetup& setup) {
  // The names differ by process only, so runs within one process must follow one another.
  const std::string base = ::testing::TempDir() + "qv-run-" + std::to_string(getpid());
  const std::string in_path = base + ".in", out_path = base + ".out", err_path = base + ".err";
  if (setup.input) std::ofstream(in_path, std::ios::binary) << *setup.input;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The setup's entries go before the inherited ones, so a lookup that stops at the first match
  // finds the setup's value. The arrays are built before the fork because allocating memory in the
  // child is not async-signal-safe.
  std::vector<std::string> env_strings(setup.env);
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  ToolRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    auto to = [](const char* path, int fd, int flags) {
      const int opened = open(path, flags, 0644);
      if (opened < 0 || dup2(opened, fd) < 0) _exit(127);
      close(opened);
    };
    if (setup.input) to(in_path.c_str(), 0, O_RDONLY);
    if (setup.output_closed)
      close(1);
    else
      to(setup.output_to.empty() ? out_path.c_str() : setup.output_to.c_str(), 1,
         O_WRONLY | O_CREAT | O_TRUNC);
    to(err_path.c_str(), 2, O_WRONLY | O_CREAT | O_TRUNC);
    // Comes after the redirections, so the stream files are opened with the caller's rights.
    if (setup.unprivileged && !DropPrivileges()) _exit(127);
    auto limit = [](int resource, std::optional<rlim_t> bytes) {
      if (!bytes) return;
      // Soft and hard limits are set alike, so an unprivileged tool cannot raise them again. The
      // zero core size keeps a tool killed at its limit from leaving a core dump.
      const rlimit none{0, 0}, given{*bytes, *bytes};
      if (setrlimit(RLIMIT_CORE, &none) != 0 || setrlimit(resource, &given) != 0) _exit(127);
    };
    limit(RLIMIT_FSIZE, setup.file_size_limit);
    limit(RLIMIT_AS, setup.memory_limit);
    execve(executable.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  if (pid > 0) {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid) {
      if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
      if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    }
  }
  run.out = Slurp(out_path);
  run.err = Slurp(err_path);
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return run;
}

void ScratchDirTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterised tests have slashes in their names, which would otherwise make nested
  // directories: "A/B" becomes "A-B".
  for (char& c : name)
    if (c == '/') c = '-';
  dir_ = std::filesystem::path(::testing::TempDir()) /
         ("qv-cli-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ScratchDirTest::TearDown() {
  // The error code overload keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::unique_ptr<CoreDrawing> DrawWithCore(const TPanelTexts& panel_in, bool build_up,
                                          std::optional<std::pair<int, int>> sync_y2) {
  auto core = std::make_unique<CoreDrawing>();
  TPanelTexts panel = panel_in;
  RecordingWindow window(*core);
  try {
    // The upper edge must be set before drawing, and a fault here skips the drawing altogether.
    if (sync_y2)
      panel.EditY2 = core->drawing.SetY2(panel.EditX1, panel.EditX2, panel.EditY1, sync_y2->first,
                                         sync_y2->second);
    if (build_up)
      core->drawing.Sroubuj(panel, window);
    else
      core->drawing.Plocha(panel, window);
  } catch (const FloatFault& f) {
    core->error = f.what();
  }
  return core;
}

::testing::AssertionResult SamePicture(const TPicture& expected, const TPicture& actual) {
  // Sizes must agree first, since the loop below uses the expected picture's coordinates on both.
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
    return ::testing::AssertionFailure()
           << "size " << actual.Width() << " x " << actual.Height() << ", expected "
           << expected.Width() << " x " << expected.Height();
  int64_t differing = 0;
  std::ostringstream first;
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x) {
      const TRgb e = expected.Pixel(x, y), a = actual.Pixel(x, y);
      if (e == a) continue;
      if (differing++ == 0)
        first << "first at (" << x << ", " << y << "): " << int(a.red) << "," << int(a.green) << ","
              << int(a.blue) << " instead of " << int(e.red) << "," << int(e.green) << ","
              << int(e.blue);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ; " << first.str();
}

TPicture ReadBack(const std::string& path) {
  TPicture picture;
  std::string error;
  // EXPECT does not stop the test, so after a failed read the caller still receives a picture.
  EXPECT_TRUE(ReadPicture(path, picture, error)) << error;
  return picture;
}

}  // namespace quorvane::testing
