// Quorvane: draws a parametric surface x(r,s), y(r,s), z(r,s) given on the
// control panel. The command line may name a scene file to open at start-up.
#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/platform.h"
#include "gui/program.h"
#include "gui/scene_actions.h"

namespace {

constexpr const char* Usage = "usage: quorvane [FILE]\n       quorvane --list-examples\n";

// The gallery without a window: a title, a tab and the file, a line each.
int ListExamples(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  for (const quorvane::TSceneEntry& example : TSceneActions::Examples()) {
    std::string title = example.Title;
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    std::printf("%s\t%s\n", title.c_str(), example.Path.c_str());
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 3;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--list-examples") == 0) return ListExamples(argc, argv);
  QApplication app(argc, argv);
  // What is left once Qt has taken its own options.
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() > 1 || (arguments.size() == 1 && arguments.front().startsWith('-'))) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TDesktopPlatform platform;
  TProgram program(platform);
  if (!arguments.isEmpty()) program.Scenes->OpenAtStart(arguments.front());
  return program.Run();
}
