// The control panel's sixteen fields, written once: their texts as the core
// takes them (TPanelTexts) and the table that says, for each, its control's
// name, its default text, quorvane-render's option and what it becomes. The
// panel, the command-line tools, the tests and the fuzzers all read the table.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace quorvane {

// The texts of the control panel's fields (Windows-1250) and the spin edits'
// texts. A default TPanelTexts holds every field's default from PanelFields.
struct TPanelTexts {
  TPanelTexts();
  // EditX1 ... EditY2: the world window's edges, x from x1 to x2, y from y1
  // to y2 (EditY2 is set by leaving one of the other three).
  std::string EditX1, EditX2, EditY1, EditY2;
  // EditR1 ... EditS2: the limits of the parameters r and s.
  std::string EditR1, EditR2, EditS1, EditS2;
  // EditRovX, EditRovY, EditRovZ: the formulas ("Rov" for equation) of x, y
  // and z in r and s.
  std::string EditRovX, EditRovY, EditRovZ;
  // EditD: the eye's distance; EditAlfaLight, EditBetaLight: the light's
  // horizontal and vertical angles.
  std::string EditD, EditAlfaLight, EditBetaLight;
  // SpinEditAlfa, SpinEditBeta: the horizontal and vertical viewing angles.
  std::string SpinEditAlfa, SpinEditBeta;

  friend bool operator==(const TPanelTexts&, const TPanelTexts&) = default;
};

// What a field's text becomes when a drawing reads it.
enum class TFieldKind {
  Number,   // a real number of the view state
  Formula,  // one of the three formulas, taken as typed
  Spin,     // a spin edit's whole number, a viewing angle
};

// One field of the panel.
struct TPanelField {
  const char* Name;     // the control's name in the form's design
  const char* Default;  // the text the form starts with
  const char* Option;   // quorvane-render's option for the text
  // What the text becomes, in the words of quorvane-render's help; two
  // neighbours with the same words share one line there.
  const char* Becomes;
  TFieldKind Kind;
  std::string TPanelTexts::*Text;
};

// Every field, in the order of TPanelTexts. The selector of fuzz_road's
// records counts in this order, so a new field goes at the end.
inline constexpr TPanelField PanelFields[] = {
    {"EditX1", "-10", "--x1", "world window, x", TFieldKind::Number, &TPanelTexts::EditX1},
    {"EditX2", "10", "--x2", "world window, x", TFieldKind::Number, &TPanelTexts::EditX2},
    {"EditY1", "-12", "--y1", "world window, y", TFieldKind::Number, &TPanelTexts::EditY1},
    {"EditY2", "10", "--y2", "world window, y", TFieldKind::Number, &TPanelTexts::EditY2},
    {"EditR1", "-7", "--r1", "limits of r", TFieldKind::Number, &TPanelTexts::EditR1},
    {"EditR2", "7", "--r2", "limits of r", TFieldKind::Number, &TPanelTexts::EditR2},
    {"EditS1", "0", "--s1", "limits of s", TFieldKind::Number, &TPanelTexts::EditS1},
    {"EditS2", "6.28", "--s2", "limits of s", TFieldKind::Number, &TPanelTexts::EditS2},
    {"EditRovX", "sin(r)*(1+s)", "--x", "x(r,s)", TFieldKind::Formula, &TPanelTexts::EditRovX},
    {"EditRovY", "cos(r)*(1+s)", "--y", "y(r,s)", TFieldKind::Formula, &TPanelTexts::EditRovY},
    {"EditRovZ", "0.8*r+2*sin(s)+2", "--z", "z(r,s)", TFieldKind::Formula, &TPanelTexts::EditRovZ},
    {"EditD", "40", "--distance", "distance of the eye", TFieldKind::Number, &TPanelTexts::EditD},
    {"EditAlfaLight", "60", "--light-alpha", "horizontal angle of the light", TFieldKind::Number,
     &TPanelTexts::EditAlfaLight},
    {"EditBetaLight", "30", "--light-beta", "vertical angle of the light", TFieldKind::Number,
     &TPanelTexts::EditBetaLight},
    {"SpinEditAlfa", "30", "--alpha", "horizontal viewing angle, a spin edit's text",
     TFieldKind::Spin, &TPanelTexts::SpinEditAlfa},
    {"SpinEditBeta", "25", "--beta", "vertical viewing angle, a spin edit's text", TFieldKind::Spin,
     &TPanelTexts::SpinEditBeta},
};

// The field whose control is named name, or nullptr.
const TPanelField* FindPanelField(std::string_view name);

// The texts as the core takes them (Windows-1250) from texts as typed into
// the panel or written in a scene (UTF-8), each field converted by
// Utf8ToWindows1250.
TPanelTexts Windows1250Texts(const TPanelTexts& utf8);

}  // namespace quorvane
