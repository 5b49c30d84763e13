#include "gui/program_identity.h"

#include <QApplication>

QIcon ProgramIcon() {
  return QIcon::fromTheme(QString::fromLatin1(DesktopFileName),
                          QIcon(QStringLiteral(":/quorvane/org.quorvane.Quorvane.png")));
}

void SetProgramIdentity() {
  QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
  QApplication::setWindowIcon(ProgramIcon());
}
