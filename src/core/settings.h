// From the control panel's field texts to the view state: the conversions
// that every front end shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

class TDraw3D;

// The texts of the control panel's fields (Windows-1250) and the spin edits'
// texts, with the form's defaults.
struct TPanelTexts {
  std::string EditX1 = "-10", EditX2 = "10", EditY1 = "-12", EditY2 = "10";
  std::string EditR1 = "-7", EditR2 = "7", EditS1 = "0", EditS2 = "6.28";
  std::string EditRovX = "sin(r)*(1+s)";
  std::string EditRovY = "cos(r)*(1+s)";
  std::string EditRovZ = "0.8*r+2*sin(s)+2";
  std::string EditD = "40", EditAlfaLight = "60", EditBetaLight = "30";
  std::string SpinEditAlfa = "30", SpinEditBeta = "25";
};

// The spin edits' range and step.
inline constexpr int32_t SpinMinValue = 0, SpinMaxValue = 90, SpinIncrement = 5;

// A spin edit's value: its text as a whole number (blanks around it allowed),
// not limited to the range; a text that is not a whole number within the
// 32-bit range counts as SpinMinValue.
int32_t SpinEditValue(std::string_view text);
// A spin edit's value as a viewing angle: exactly 0 becomes 0.05 and exactly
// 90 becomes 89.95, so that the camera never sees either end of the range.
double ViewingAngle(int32_t value);

// Writes X1, X2, Y1, Y2, R1, R2, S1, S2 (40-bit rounded), then the formulas and
// the angles, then AlfaLight, BetaLight and CenterDist, in this order; a fault
// leaves the fields before the failing one with their new values.
void ReadSettings(const TPanelTexts& panel, TDraw3D& draw3d, std::string& formula_x,
                  std::string& formula_y, std::string& formula_z, double& alfa, double& beta);

// On leaving EditX1, EditX2 or EditY1: stores X1, X2, Y1 (not rounded) and
// Y2 := (h * (X2 - X1)) / w + Y1 into draw3d and returns Y2's two-decimal text
// for EditY2. A fault propagates before anything is returned.
std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                  int32_t client_width, int32_t client_height, TDraw3D& draw3d);

}  // namespace quorvane
