/*
 * Keeps the forms in adoption order and turns the main form's close event into the end of the
 * event loop.
 */
#include "gui/application.h"

#include <QApplication>
#include <QCloseEvent>

#include "gui/program_identity.h"

TApplication::TApplication() {
  QApplication::setQuitOnLastWindowClosed(false);
  SetProgramIdentity();
}

TApplication::~TApplication() {
  // The forms go in the reverse order of their creation.
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) {
  // A form created inside another's constructor arrives first: TViewWindow, made by
  // TControl_Panel's, precedes the panel.
  if (!main_form_) {
    main_form_ = form.get();
    main_form_->installEventFilter(this);
  }
  form->show();
  forms_.push_back(std::move(form));
}

int TApplication::Run() { return QApplication::exec(); }

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  if (watched == main_form_ && event->type() == QEvent::Close && event->isAccepted())
    QCoreApplication::quit();
  // The base returns false, so the form still handles the event.
  return QObject::eventFilter(watched, event);
}
