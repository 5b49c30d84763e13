#include "core/settings.h"

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/facets.h"
#include "core/number_text.h"

namespace quorvane {

int32_t SpinEditValue(std::string_view text) { return SpinEditNumber(text).value_or(SpinMinValue); }

std::optional<int32_t> SpinEditNumber(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::string_view t = text.substr(begin, end - begin);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // Digits only: a lone sign, a point or a second sign make it no number.
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int64_t magnitude = 0;
  for (char c : t) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

double ViewingAngle(int32_t value) {
  const double angle = value;
  if (angle == 0.0) return 0.05;
  if (angle == 90.0) return 89.95;
  return angle;
}

void ReadSettings(const TPanelTexts& panel, TDraw3D& draw3d, TSurfaceFormulas& formulas,
                  TViewAngles& angles) {
  // Each field is stored before the next is read, so a fault leaves the ones
  // before it with their new values.
  draw3d.X1 = RoundTo40Bits(TextToReal(panel.EditX1));
  draw3d.X2 = RoundTo40Bits(TextToReal(panel.EditX2));
  draw3d.Y1 = RoundTo40Bits(TextToReal(panel.EditY1));
  draw3d.Y2 = RoundTo40Bits(TextToReal(panel.EditY2));
  draw3d.R1 = RoundTo40Bits(TextToReal(panel.EditR1));
  draw3d.R2 = RoundTo40Bits(TextToReal(panel.EditR2));
  draw3d.S1 = RoundTo40Bits(TextToReal(panel.EditS1));
  draw3d.S2 = RoundTo40Bits(TextToReal(panel.EditS2));
  formulas.SetTexts(panel.EditRovX, panel.EditRovY, panel.EditRovZ);
  angles.Alfa = ViewingAngle(SpinEditValue(panel.SpinEditAlfa));
  angles.Beta = ViewingAngle(SpinEditValue(panel.SpinEditBeta));
  draw3d.AlfaLight = TextToReal(panel.EditAlfaLight);
  draw3d.BetaLight = TextToReal(panel.EditBetaLight);
  draw3d.CenterDist = TextToReal(panel.EditD);
}

std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                  int32_t client_width, int32_t client_height, TDraw3D& draw3d) {
  draw3d.X1 = TextToReal(edit_x1);
  draw3d.X2 = TextToReal(edit_x2);
  draw3d.Y1 = TextToReal(edit_y1);
  const double h = client_height;
  const double w = client_width;
  // The world window's height follows the client area's aspect.
  draw3d.Y2 = FAdd(FDiv(FMul(h, FSub(draw3d.X2, draw3d.X1)), w), draw3d.Y1);
  return FormatFixed2(draw3d.Y2);
}

}  // namespace quorvane
