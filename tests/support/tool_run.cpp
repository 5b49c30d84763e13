/*
 * Runs a program in a forked child and collects how it ended and what it wrote. The parent
 * prepares the input file, arguments and environment before the fork; the child redirects its
 * streams, gives up root, sets limits and then executes the program. Output goes through files, so
 * a large amount cannot block the child as a full pipe would. Their names depend only on the
 * process id, so calls within one process must not overlap.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace quorvane::testing {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Ids Unprivileged() {
  if (geteuid() == 0) return {65534, 65534};  // nobody, nogroup
  return {getuid(), getgid()};
}

bool DropPrivileges() {
  if (geteuid() != 0) return true;
  const Ids ids = Unprivileged();
  // The user id goes last: once it is changed, the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(ids.gid) == 0 && setuid(ids.uid) == 0;
}

ToolRun RunTool(const std::string& executable, const std::vector<std::string>& args,
                const ToolSetup& setup) {
  const std::string base = ::testing::TempDir() + "qv-run-" + std::to_string(getpid());
  const std::string in_path = base + ".in", out_path = base + ".out", err_path = base + ".err";
  if (setup.input) std::ofstream(in_path, std::ios::binary) << *setup.input;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The setup's entries precede the inherited ones, so a lookup from the front finds them first.
  std::vector<std::string> env_strings(setup.env);
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  // Pointers are taken only now, since a growing env_strings would move its strings.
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
    // Comes after the redirections, which therefore open their files with the original rights.
    if (setup.unprivileged && !DropPrivileges()) _exit(127);
    auto limit = [](int resource, std::optional<rlim_t> bytes) {
      if (!bytes) return;
      // Soft and hard limits are equal, so an unprivileged tool cannot raise its own.
      const rlimit none{0, 0}, given{*bytes, *bytes};
      if (setrlimit(RLIMIT_CORE, &none) != 0 || setrlimit(resource, &given) != 0) _exit(127);
    };
    limit(RLIMIT_FSIZE, setup.file_size_limit);
    limit(RLIMIT_AS, setup.memory_limit);
    limit(RLIMIT_STACK, setup.stack_limit);
    execve(executable.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; 127 also reports a failed setup step.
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

}  // namespace quorvane::testing
