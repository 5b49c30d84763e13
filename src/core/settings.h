// From the control panel's field texts to the view state: the conversions
// that every front end shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/checked.h"
#include "core/panel_fields.h"

namespace quorvane {

class TDraw3D;
class TSurfaceFormulas;

// The viewing angles in degrees: horizontal and vertical.
struct TViewAngles {
  double Alfa = 0.0, Beta = 0.0;
};

// The spin edits' range and step.
inline constexpr int32_t SpinMinValue = 0, SpinMaxValue = 90, SpinIncrement = 5;

// A spin edit's value: its text as a whole number (blanks around it allowed),
// not limited to the range; a text that is not a whole number within the
// 32-bit range counts as SpinMinValue.
int32_t SpinEditValue(std::string_view text);
// The value of a text that is a whole number within the 32-bit range, or
// none for a text that SpinEditValue counts as SpinMinValue for want of one.
std::optional<int32_t> SpinEditNumber(std::string_view text);
// A spin edit's value as a viewing angle: exactly 0 becomes 0.05 and exactly
// 90 becomes 89.95, so that the camera never sees either end of the range.
double ViewingAngle(int32_t value);

// Writes draw3d's X1, X2, Y1, Y2, R1, R2, S1, S2 (40-bit rounded), then the
// formulas' texts and the viewing angles, then draw3d's AlfaLight, BetaLight
// and CenterDist, in this order; a fault leaves the fields before the failing
// one with their new values, and places the fault in the failing field.
void ReadSettings(const TPanelTexts& panel, TDraw3D& draw3d, TSurfaceFormulas& formulas,
                  TViewAngles& angles);

// The index in PanelFields of the field whose text is `text`.
int32_t PanelFieldIndex(std::string TPanelTexts::*text);

// Where a fault arose, in words for the line under the fault's message, with
// the field's text as the panel gave it (Windows-1250): "It arose in z(r,s)
// at r = 1.5, s = 0.", "It arose reading x1 "1e39".", "It arose placing the
// camera."; empty for a place not known.
std::string FaultPlaceWords(const TFaultPlace& place, const TPanelTexts& panel);

// The aspect that leaving EditX1, EditX2 or EditY1 gives the world window:
// as designed, that of the 500 x 500 client area of the view; round, that of
// the whole 500 x 600 picture that the world window is mapped onto, so that a
// circle stays round.
enum class TAspect { Designed, Round };
inline constexpr int32_t RoundAspectWidth = 500, RoundAspectHeight = 600;
// "designed" or "round", as the scene files and quorvane-render name them.
std::string_view AspectName(TAspect aspect);
// The aspect of a name AspectName gives, or none.
std::optional<TAspect> AspectOfName(std::string_view name);

// On leaving EditX1, EditX2 or EditY1: stores X1, X2, Y1 (not rounded) and
// Y2 := (h * (X2 - X1)) / w + Y1 into draw3d and returns Y2's two-decimal text
// for EditY2. A fault propagates before anything is returned.
std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                  int32_t client_width, int32_t client_height, TDraw3D& draw3d);

}  // namespace quorvane
