// The application's standard error box, and the guard that runs an event
// handler so that a floating-point fault ends the handler where it arose and
// is shown in that box; no exception ever reaches Qt's event loop.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Shows a message in the error box.
using ErrorBoxShower = std::function<void(const QString& message)>;

// The caption of the error box.
inline constexpr const char* ErrorBoxCaption = "Quorvane";

// Shows the message: by default a modal message box with the caption
// "Quorvane", an error icon and an OK button.
void ShowErrorBox(const QString& message);
// Replaces the way the box is shown (tests capture the message instead of
// running a modal loop); an empty shower restores the modal box. Returns the
// shower that was in place.
ErrorBoxShower SetErrorBoxShower(ErrorBoxShower shower);
// The modal message box itself.
void ShowModalErrorBox(const QString& message);

// Runs one event handler. A fault (quorvane::FloatFault, or any other
// exception) ends it at the point where it was thrown; its message goes to the
// error box and the program goes on.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& fault) {
    ShowErrorBox(QString::fromUtf8(fault.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("Unexpected error"));
  }
}
