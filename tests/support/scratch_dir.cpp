/*
 * Names a directory after the process id and the running test, empties it before the test and
 * deletes it afterwards.
 */
#include "support/scratch_dir.h"

#include <unistd.h>

namespace quorvane::testing {

void ScratchDirTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their names, which would otherwise make nested
  // directories.
  for (char& c : name)
    if (c == '/') c = '-';
  dir_ = std::filesystem::path(::testing::TempDir()) /
         ("qv-cli-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ScratchDirTest::TearDown() {
  // With an error_code, a failed removal does not throw.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace quorvane::testing
