/*
 * Gives the application its name, version, desktop entry and window icon; the icon comes from the
 * icon theme, with pictures in the program's resources as the fallback.
 */
#include "gui/program_identity.h"

#include <QApplication>

namespace {

// The icons built into the program, one for each size drawn.
QIcon BuiltinIcon() {
  QIcon icon;
  // For 16 the path is :/quorvane/16x16/apps/org.quorvane.Quorvane.png.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    icon.addFile(QStringLiteral(":/quorvane/%1x%1/apps/%2.png")
                     .arg(size)
                     .arg(QString::fromLatin1(DesktopFileName)),
                 QSize(size, size));
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  return QIcon::fromTheme(QString::fromLatin1(DesktopFileName), BuiltinIcon());
}

void SetProgramIdentity() {
  QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
  QApplication::setWindowIcon(ProgramIcon());
}
