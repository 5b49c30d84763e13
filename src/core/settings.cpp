/*
 * Turns the control panel's texts into the numbers the drawing uses, and turns a fault back into a
 * sentence that points at its cause. ReadSettings passes the numeric fields through ReadNumber,
 * which tags a fault with the field's index in PanelFields, and the two angle fields through
 * SpinEditValue and ViewingAngle. FaultPlaceWords later uses that same index to find the field's
 * name and text again, so both sides depend on one table. SetY2 is a separate path that derives
 * the window's upper edge from its other three edges.
 */
#include "core/settings.h"

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/facets.h"
#include "core/number_text.h"
#include "core/portable.h"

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
  // Sixty-four bits leave room for one digit past the limit before the check below stops the loop,
  // so a text of any length cannot overflow. The loop admits 2147483648 because its negative is a
  // valid 32-bit value; without a minus sign the later check rejects it.
  int64_t magnitude = 0;
  for (char c : t) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Only the two exact ends are moved. Other values pass unchanged, including those outside the spin
// range, such as -5 or 120.
double ViewingAngle(int32_t value) {
  const double angle = value;
  if (angle == 0.0) return 0.05;
  if (angle == 90.0) return 89.95;
  return angle;
}

namespace {

// A number field's text as the view state takes it, rounded to 40 bits or
// not; a fault is placed in the field.
double ReadNumber(const TPanelTexts& panel, std::string TPanelTexts::*text, bool rounded) {
  // The rounding belongs inside the try as well: 1e39 is a finite Double, but it exceeds the
  // six-byte range and faults only in RoundTo40Bits.
  try {
    const double value = TextToReal(panel.*text);
    return rounded ? RoundTo40Bits(value) : value;
  } catch (FloatFault& fault) {
    TFaultPlace place;
    place.Where = TFaultPlace::TWhere::Field;
    place.Field = PanelFieldIndex(text);
    // The fault is caught by reference and rethrown with a bare throw, so the caller receives this
    // same object with its place set.
    fault.SetPlace(place);
    throw;
  }
}

// A step of the drawing in words, as it follows "It arose ".
const char* StepWords(TFaultStep step) {
  switch (step) {
    case TFaultStep::MappingWindow:
      return "mapping the world window onto the picture";
    case TFaultStep::PlacingCamera:
      return "placing the camera";
    case TFaultStep::PlacingLight:
      return "placing the light";
    case TFaultStep::DividingRanges:
      return "dividing the ranges of r and s into steps";
    case TFaultStep::MakingMesh:
      return "making the surface's facets";
    case TFaultStep::Shading:
      return "shading the surface";
    case TFaultStep::Projecting:
      return "projecting the surface";
    case TFaultStep::None:
      break;
  }
  // FaultPlaceWords tests for this null and then gives an empty text.
  return nullptr;
}

}  // namespace

int32_t PanelFieldIndex(std::string TPanelTexts::*text) {
  for (std::size_t i = 0; i < std::size(PanelFields); ++i)
    if (PanelFields[i].Text == text) return static_cast<int32_t>(i);
  return -1;
}

std::string FaultPlaceWords(const TFaultPlace& place, const TPanelTexts& panel) {
  using TWhere = TFaultPlace::TWhere;
  // PanelFieldIndex gives -1 for a text not in the table, so the index is checked before it is
  // used; a bad one ends in the empty text.
  const bool has_field =
      place.Field >= 0 && place.Field < static_cast<int32_t>(std::size(PanelFields));
  if ((place.Where == TWhere::Formula || place.Where == TWhere::Field) && has_field) {
    const TPanelField& field = PanelFields[place.Field];
    if (place.Where == TWhere::Formula)
      return std::string("It arose in ") + field.Becomes + " at r = " + ShortestDigits(place.R) +
             ", s = " + ShortestDigits(place.S) + ".";
    // The field's short name is its option without the dashes: x1, distance.
    return std::string("It arose reading ") + (field.Option + 2) + " \"" + panel.*field.Text +
           "\".";
  }
  if (place.Where == TWhere::Step)
    if (const char* words = StepWords(place.Step)) return std::string("It arose ") + words + ".";
  return {};
}

void ReadSettings(const TPanelTexts& panel, TDraw3D& draw3d, TSurfaceFormulas& formulas,
                  TViewAngles& angles) {
  // Each field is stored before the next is read, so a fault leaves the ones
  // before it with their new values.
  draw3d.X1 = ReadNumber(panel, &TPanelTexts::EditX1, true);
  draw3d.X2 = ReadNumber(panel, &TPanelTexts::EditX2, true);
  draw3d.Y1 = ReadNumber(panel, &TPanelTexts::EditY1, true);
  draw3d.Y2 = ReadNumber(panel, &TPanelTexts::EditY2, true);
  draw3d.R1 = ReadNumber(panel, &TPanelTexts::EditR1, true);
  draw3d.R2 = ReadNumber(panel, &TPanelTexts::EditR2, true);
  draw3d.S1 = ReadNumber(panel, &TPanelTexts::EditS1, true);
  draw3d.S2 = ReadNumber(panel, &TPanelTexts::EditS2, true);
  formulas.SetTexts(panel.EditRovX, panel.EditRovY, panel.EditRovZ);
  // Unlike the number fields, a bad angle text raises no fault: "abc" counts as 0 and so becomes
  // 0.05.
  angles.Alfa = ViewingAngle(SpinEditValue(panel.SpinEditAlfa));
  angles.Beta = ViewingAngle(SpinEditValue(panel.SpinEditBeta));
  // From here a fault leaves the new ranges, formulas and viewing angles already in place.
  draw3d.AlfaLight = ReadNumber(panel, &TPanelTexts::EditAlfaLight, false);
  draw3d.BetaLight = ReadNumber(panel, &TPanelTexts::EditBetaLight, false);
  draw3d.CenterDist = ReadNumber(panel, &TPanelTexts::EditD, false);
}

std::string_view AspectName(TAspect aspect) {
  return aspect == TAspect::Round ? "round" : "designed";
}

std::optional<TAspect> AspectOfName(std::string_view name) {
  if (name == "designed") return TAspect::Designed;
  if (name == "round") return TAspect::Round;
  return std::nullopt;
}

std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                  int32_t client_width, int32_t client_height, TDraw3D& draw3d) {
  // These conversions bypass ReadNumber, so a fault here carries no field, and the edges stored
  // before it keep their new values.
  draw3d.X1 = TextToReal(edit_x1);
  draw3d.X2 = TextToReal(edit_x2);
  draw3d.Y1 = TextToReal(edit_y1);
  // With X1 = -5, X2 = 5, Y1 = -6 and a 500 x 600 area, Y2 is 600 * 10 / 500 - 6 = 6, returned as
  // "6.00". A zero width faults in FDiv and leaves the old Y2.
  const double h = client_height;
  const double w = client_width;
  // The world window's height follows the client area's aspect.
  draw3d.Y2 = FAdd(FDiv(FMul(h, FSub(draw3d.X2, draw3d.X1)), w), draw3d.Y1);
  // Only the text is cut to two decimals; draw3d keeps the full value until ReadSettings replaces
  // it from the panel.
  return FormatFixed2(draw3d.Y2);
}

}  // namespace quorvane
