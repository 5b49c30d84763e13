#include "error_box.h"

#include <QMessageBox>

#include "message_box.h"

namespace {

ErrorBoxShower& Shower() {
  static ErrorBoxShower shower;
  return shower;
}

}  // namespace

void ShowModalErrorBox(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ErrorBoxCaption), message,
                  QMessageBox::Ok);
  PlainBoxButtons(box);
  box.exec();
}

void ShowErrorBox(const QString& message) {
  // A copy, so that a shower that replaces itself while it runs stays alive.
  ErrorBoxShower shower = Shower();
  if (shower)
    shower(message);
  else
    ShowModalErrorBox(message);
}

ErrorBoxShower SetErrorBoxShower(ErrorBoxShower shower) {
  return std::exchange(Shower(), std::move(shower));
}
