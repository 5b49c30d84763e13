// Starts exactly as the program starts, then does the one thing its argument
// names once the event loop runs, and reports on standard output:
//   exit         clicks Exit (the process must end at once with code 0)
//   close-view   closes the view window (the event loop must end)
//   close-panel  closes the control panel (the program must go on), then,
//                after a while, reports and closes the view window
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "gui/control_panel.h"
#include "gui/platform.h"
#include "gui/program.h"
#include "gui/view_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const char* mode = argc > 1 ? argv[1] : "";
  TDesktopPlatform platform;
  TProgram program(platform);
  TControl_Panel* panel = program.Control_Panel;
  if (std::strcmp(mode, "exit") == 0) {
    QTimer::singleShot(0, [panel] { QTest::mouseClick(panel->Exit_Button, Qt::LeftButton); });
    // Exit must end the process before this runs.
    QTimer::singleShot(2000, [] { std::puts("still running"); });
  } else if (std::strcmp(mode, "close-view") == 0) {
    QTimer::singleShot(0, [panel] { panel->Draw3D->close(); });
  } else if (std::strcmp(mode, "close-panel") == 0) {
    QTimer::singleShot(0, [panel] { panel->close(); });
    QTimer::singleShot(300, [panel] {
      std::printf("running, panel %s, view %s\n", panel->isVisible() ? "shown" : "hidden",
                  panel->Draw3D->isVisible() ? "shown" : "hidden");
      std::fflush(stdout);
      panel->Draw3D->close();
    });
  } else {
    std::fprintf(stderr, "usage: gui_child exit|close-view|close-panel\n");
    return 2;
  }
  const int code = program.Run();
  std::printf("event loop ended with %d\n", code);
  return code;
}
