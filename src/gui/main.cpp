// Quorvane: draws a parametric surface x(r,s), y(r,s), z(r,s) given on the
// control panel. The program takes no command line of its own.
#include <QApplication>

#include "program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TProgram program;
  return program.Run();
}
