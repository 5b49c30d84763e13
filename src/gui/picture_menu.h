// The "Picture" submenu of the view window's context menu: how the drawings
// to come look (the grid, the depth, the shading, the colour, the axis
// ribbon) and the aspect that
// leaving x1, x2 or y1 gives y2. Each part is a submenu of checkable actions
// in an exclusive group, which shows the choice in force. The drawing holds
// the choices; the menu shows them and changes them.
#pragma once

#include <QMenu>
#include <functional>
#include <optional>
#include <vector>

#include "core/drawing.h"
#include "core/fine_options.h"
#include "core/settings.h"

class IPlatform;
class QAction;
class QActionGroup;

// What the Picture submenu chooses: the drawing's look and the aspect.
struct TPictureLook {
  quorvane::TFineOptions Fine;
  quorvane::TAspect Aspect = quorvane::TAspect::Designed;
  bool operator==(const TPictureLook&) const = default;
};

class TPictureMenu : public QMenu {
  Q_OBJECT

 public:
  TPictureMenu(quorvane::TDrawing& drawing, IPlatform& platform, QWidget* parent);

  QMenu* GridMenu;
  // One of quorvane::GridPresets each, in its order.
  std::vector<QAction*> GridActions;
  // Asks for any grid within the bound; checked while the grid in force is
  // none of the presets, and then says which.
  QAction* OtherGridAction;
  QMenu* DepthMenu;
  QAction* SortDepthAction;   // "Far to Near": the designed painting
  QAction* PixelDepthAction;  // "Per Pixel"
  QMenu* ShadingMenu;
  QAction* FlatShadingAction;  // as designed
  QAction* SmoothShadingAction;
  QMenu* ColourMenu;
  // Two sides (the designed front and back colours), by z, by r, by s.
  std::vector<QAction*> ColourByActions;
  // quorvane::Palettes in their order; none checked under the two sides.
  std::vector<QAction*> PaletteActions;
  // "Colours": the front, back and background colours, each asked of the
  // colour dialog and shown by its swatch and #rrggbb text, and "Designed
  // Colours", checked while all three are the designed ones, which it brings
  // back. A colour chosen equal to its designed one is the designed one.
  QMenu* ColoursMenu;
  QAction* FrontColourAction;
  QAction* BackColourAction;
  QAction* BackgroundColourAction;
  QAction* DesignedColoursAction;
  QMenu* AxisMenu;
  QAction* AxisShownAction;  // as designed
  QAction* AxisHiddenAction;
  QMenu* AspectMenu;
  QAction* DesignedAspectAction;  // "As Designed": of the 500 x 500 client area
  QAction* RoundAspectAction;     // "Round": of the whole 500 x 600 picture

  // Checks the actions of the drawing's look and aspect.
  void ShowLook();

 signals:
  // The user chose a look other than the one in force; the drawing has it.
  void LookChosen();
  // Likewise an aspect.
  void AspectChosen();

 private:
  struct TChoice {
    QAction* Action;
    std::function<void(TPictureLook&)> Apply;
    std::function<bool(const TPictureLook&)> Holds;
  };
  // A submenu of the picture menu whose actions form one exclusive group.
  QMenu* Part(const QString& title, QActionGroup*& group);
  QActionGroup* Group(QMenu* menu);
  QAction* AddChoice(QMenu* menu, QActionGroup* group, const QString& text,
                     std::function<void(TPictureLook&)> apply,
                     std::function<bool(const TPictureLook&)> holds);
  // A choice that sets one member of the look, which access gives, to value.
  template <class Access, class Value>
  QAction* AddValue(QMenu* menu, QActionGroup* group, const QString& text, Access access,
                    Value value);
  void BuildGrid();
  void BuildColour();
  void BuildColours();
  // The colour of the look that member (Front, Back or Background) holds,
  // its designed one when unset.
  struct TColourPart {
    QAction* Action;
    const char* Name;
    std::optional<quorvane::TRgb> quorvane::TFineOptions::*Member;
    quorvane::TRgb Designed;
  };
  std::vector<TColourPart> colour_parts_;
  void AskColour(const TColourPart& part);
  void ShowColours(const TPictureLook& look);
  // Takes the look that a choice gives: into the drawing, shown, signalled.
  void Take(const TPictureLook& look);
  void Choose(QAction* action);
  void AskGrid();

  quorvane::TDrawing& drawing_;
  IPlatform& platform_;
  std::vector<TChoice> choices_;
};
