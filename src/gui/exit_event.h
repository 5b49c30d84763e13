// When a focus-out counts as leaving a control. The class library the system
// was designed for fires a control's exit only when the focus moves to another
// control of the same form; switching to another window, or a popup menu or a
// message box taking the focus for a moment, leaves the form's active control
// as it is.
#pragma once

#include <QFocusEvent>

inline bool IsControlExit(const QFocusEvent& event) {
  return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}
