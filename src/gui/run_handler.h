// The guard that runs an event handler so that a floating-point fault ends
// the handler where it arose and is shown in the platform's error box; no
// exception ever reaches Qt's event loop.
#pragma once

#include <QString>
#include <exception>
#include <new>
#include <utility>

#include "core/out_of_memory.h"
#include "gui/platform.h"

// Runs one event handler. A fault (quorvane::FloatFault, or any other
// exception) ends it at the point where it was thrown; its message goes to
// the platform's error box and the program goes on.
template <class Handler>
void RunHandler(IPlatform& platform, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::bad_alloc&) {
    // What an allocation that failed stopped; the program goes on.
    platform.ShowErrorBox(QString::fromStdString(quorvane::NeedsMoreMemory("The drawing")));
  } catch (const std::exception& fault) {
    platform.ShowErrorBox(QString::fromUtf8(fault.what()));
  } catch (...) {
    platform.ShowErrorBox(QStringLiteral("Unexpected error"));
  }
}
