// Whole notches of a mouse wheel. A notch is 120 units of angleDelta; fine
// wheels and touchpads send fractions, which are kept until they add up.
#pragma once

#include <QWheelEvent>

// Adds the event's vertical movement to rest and takes the whole notches out
// of it: positive when the wheel turns away from the user. rest keeps the
// fraction, with its sign.
inline int TakeWheelNotches(const QWheelEvent& event, int& rest) {
  rest += event.angleDelta().y();
  const int notches = rest / QWheelEvent::DefaultDeltasPerStep;  // toward zero
  rest -= notches * QWheelEvent::DefaultDeltasPerStep;
  return notches;
}
