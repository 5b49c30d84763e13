// Surfaces that fault in the painting, not before it: lines (x, y and z
// depend on r alone) that cross the plane through the eye parallel to the
// picture plane within rounding near r = 0, for the default eye (angles 30
// and 25, distance 40), where the projection leaves the integer range.
#pragma once

#include "core/panel_fields.h"

namespace quorvane::fault_lines {

// Through the picture, nearest the eye at r = 0: the full redraw and the
// build-up fault late in a painting (the build-up after 39 repaints).
inline TPanelTexts EyePlaneLine() {
  TPanelTexts p;
  p.EditRovX = "30.942268795337508+r*0.7848855672213958";
  p.EditRovY = "18.911041307954388+r*0.4531538935183249";
  p.EditRovZ = "16.904730469627978+r*0.4226182617406995";
  return p;
}

// Far to the side of the eye and farthest from it at r = 0: the full redraw
// faults at its first triangle, the build-up at the first triangles of the
// painting that first holds that strip (its fortieth frame, after 39
// repaints), with the ribbon painted by the painting before.
inline TPanelTexts FarEyePlaneLine() {
  TPanelTexts p;
  p.EditRovX = "31.39542268885583-(100-r*r)*0.5+r*0.7848855672213958";
  p.EditRovY = "18.126155740733+(100-r*r)*0.8660254037844386+r*0.4531538935183249";
  p.EditRovZ = "16.90473046962798+r*0.4226182617406995";
  return p;
}

}  // namespace quorvane::fault_lines
