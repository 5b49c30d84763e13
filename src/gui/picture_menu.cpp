/*
 * Builds a tree of checkable menu entries over the look and aspect held by the drawing, and
 * carries a click back into it. AddChoice stores an entry in choices_ with two functions: one
 * writes its setting into a TPictureLook, the other tells whether a look has it. A click reaches
 * Choose, which changes a copy of the drawing's look and passes it to Take; the colour and free
 * grid entries ask the user first. Take stores the copy, lets ShowLook refresh the menu from the
 * drawing, and emits one signal. The menu keeps no look itself, so ShowLook must follow a change
 * made elsewhere.
 */
#include "gui/picture_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <string>
#include <utility>

#include "core/painting.h"
#include "gui/platform.h"

namespace {

QString GridText(int32_t r, int32_t s) { return QStringLiteral("%1 x %2").arg(r).arg(s); }

}  // namespace

TPictureMenu::TPictureMenu(quorvane::TDrawing& drawing, IPlatform& platform, QWidget* parent)
    : QMenu(QStringLiteral("Picture"), parent), drawing_(drawing), platform_(platform) {
  using quorvane::TAspect;
  using quorvane::TDepthMode;
  using quorvane::TShading;
  BuildGrid();

  QActionGroup* group = nullptr;
  DepthMenu = Part(QStringLiteral("Depth"), group);
  // The accessor is generic and returns a reference so that one lambda serves both of AddValue's
  // uses: writing through a mutable look and comparing in a const one.
  const auto depth = [](auto& look) -> auto& { return look.Fine.Depth; };
  SortDepthAction = AddValue(DepthMenu, group, QStringLiteral("Far to Near (as designed)"), depth,
                             TDepthMode::Sort);
  PixelDepthAction =
      AddValue(DepthMenu, group, QStringLiteral("Per Pixel"), depth, TDepthMode::Pixel);

  ShadingMenu = Part(QStringLiteral("Shading"), group);
  const auto shading = [](auto& look) -> auto& { return look.Fine.Shading; };
  FlatShadingAction =
      AddValue(ShadingMenu, group, QStringLiteral("Flat (as designed)"), shading, TShading::Flat);
  SmoothShadingAction =
      AddValue(ShadingMenu, group, QStringLiteral("Smooth"), shading, TShading::Smooth);
  BuildColour();
  BuildColours();

  AxisMenu = Part(QStringLiteral("Axis Ribbon"), group);
  const auto axis = [](auto& look) -> auto& { return look.Fine.Axis; };
  AxisShownAction = AddValue(AxisMenu, group, QStringLiteral("Shown (as designed)"), axis, true);
  AxisHiddenAction = AddValue(AxisMenu, group, QStringLiteral("Hidden"), axis, false);

  AspectMenu = Part(QStringLiteral("Aspect"), group);
  const auto aspect = [](auto& look) -> auto& { return look.Aspect; };
  DesignedAspectAction =
      AddValue(AspectMenu, group, QStringLiteral("As Designed"), aspect, TAspect::Designed);
  RoundAspectAction = AddValue(AspectMenu, group, QStringLiteral("Round"), aspect, TAspect::Round);

  // This comes last because ShowLook goes through choices_ and colour_parts_ and dereferences
  // OtherGridAction, which the steps above fill in.
  ShowLook();
}

// Overwrites group with the new submenu's group, so the constructor can reuse one variable; a
// submenu's entries must be added before the next call of Part.
QMenu* TPictureMenu::Part(const QString& title, QActionGroup*& group) {
  QMenu* part = addMenu(title);
  group = Group(part);
  return part;
}

// The group is a child of the menu and lives as long as it does. Its triggered signal comes from
// an activated action, not from setChecked, so ShowLook can set the marks without ending up in
// Choose again.
QActionGroup* TPictureMenu::Group(QMenu* menu) {
  auto* group = new QActionGroup(menu);
  connect(group, &QActionGroup::triggered, this, &TPictureMenu::Choose);
  return group;
}

QAction* TPictureMenu::AddChoice(QMenu* menu, QActionGroup* group, const QString& text,
                                 std::function<void(TPictureLook&)> apply,
                                 std::function<bool(const TPictureLook&)> holds) {
  // The group creates and owns the action; adding it to the menu below only displays it there.
  QAction* action = group->addAction(text);
  action->setCheckable(true);
  menu->addAction(action);
  choices_.push_back({action, std::move(apply), std::move(holds)});
  return action;
}

// Both lambdas capture access and value by copy, since they are kept in choices_ long after the
// caller's locals are gone.
template <class Access, class Value>
QAction* TPictureMenu::AddValue(QMenu* menu, QActionGroup* group, const QString& text,
                                Access access, Value value) {
  return AddChoice(
      menu, group, text, [access, value](TPictureLook& look) { access(look) = value; },
      [access, value](const TPictureLook& look) { return access(look) == value; });
}

void TPictureMenu::BuildGrid() {
  QActionGroup* group = nullptr;
  GridMenu = Part(QStringLiteral("Grid"), group);
  for (const quorvane::TGridPreset& preset : quorvane::GridPresets) {
    // Both step counts must match: a preset that shares only one of them with the designed grid
    // gets no suffix.
    const bool designed =
        preset.R == quorvane::DesignedGridR && preset.S == quorvane::DesignedGridS;
    GridActions.push_back(AddChoice(
        GridMenu, group, GridText(preset.R, preset.S) + (designed ? " (as designed)" : ""),
        [preset](TPictureLook& look) {
          look.Fine.GridR = preset.R;
          look.Fine.GridS = preset.S;
        },
        [preset](const TPictureLook& look) {
          return look.Fine.GridR == preset.R && look.Fine.GridS == preset.S;
        }));
  }
  // Its choice asks first; it holds any grid the presets do not.
  OtherGridAction = AddChoice(
      GridMenu, group, QStringLiteral("Other..."), [](TPictureLook&) {},
      [](const TPictureLook& look) {
        // This is the exact complement of the presets' own tests, so "Other..." is never checked
        // together with a preset. The empty apply function above is not reached by a click,
        // because Choose sends this action to AskGrid first.
        for (const quorvane::TGridPreset& preset : quorvane::GridPresets)
          if (look.Fine.GridR == preset.R && look.Fine.GridS == preset.S) return false;
        return true;
      });
}

void TPictureMenu::BuildColour() {
  using quorvane::TColourBy;
  QActionGroup* group = nullptr;
  ColourMenu = Part(QStringLiteral("Colour"), group);
  const auto colour_by = [](auto& look) -> auto& { return look.Fine.ColourBy; };
  const std::pair<TColourBy, const char*> by[] = {{TColourBy::Sides, "Two Sides (as designed)"},
                                                  {TColourBy::Z, "By z"},
                                                  {TColourBy::R, "By r"},
                                                  {TColourBy::S, "By s"}};
  for (const auto& [value, text] : by)
    ColourByActions.push_back(
        AddValue(ColourMenu, group, QString::fromLatin1(text), colour_by, value));
  // A palette is in force only where a value picks the colour; chosen under
  // the two sides, it colours by z.
  ColourMenu->addSection(QStringLiteral("Palette"));
  // A second group in the same submenu lets a palette be checked beside a "By ..." entry; in one
  // shared group they would exclude each other.
  QActionGroup* palettes = Group(ColourMenu);
  // The optional policy allows a group with nothing checked, which is its state while the two
  // sides give the colour.
  palettes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const quorvane::TPalette palette : quorvane::Palettes) {
    QString name = QString::fromLatin1(quorvane::PaletteName(palette));
    // The first character is replaced in place, so a palette's name must not be empty.
    name[0] = name[0].toUpper();
    PaletteActions.push_back(AddChoice(
        ColourMenu, palettes, name,
        [palette](TPictureLook& look) {
          look.Fine.Palette = palette;
          if (look.Fine.ColourBy == TColourBy::Sides) look.Fine.ColourBy = TColourBy::Z;
        },
        [palette](const TPictureLook& look) {
          // The two sides hide the palette's mark but leave its value in the look, so going back
          // to a colouring by value brings the same palette into force.
          return look.Fine.ColourBy != TColourBy::Sides && look.Fine.Palette == palette;
        }));
  }
}

void TPictureMenu::BuildColours() {
  QActionGroup* group = nullptr;
  ColoursMenu = Part(QStringLiteral("Colours"), group);
  using quorvane::TFineOptions;
  // The order here fixes the indices used below for the three public action members. Action starts
  // null and is filled in on the copy that goes into colour_parts_.
  const TColourPart parts[] = {
      {nullptr, "Front", &TFineOptions::Front, quorvane::FrontFaceColor},
      {nullptr, "Back", &TFineOptions::Back, quorvane::BackFaceColor},
      {nullptr, "Background", &TFineOptions::Background, quorvane::Background}};
  for (TColourPart part : parts) {
    // These actions join no group, so a click on them goes to AskColour and not through Choose.
    // Their text stays empty until ShowColours sets it.
    part.Action = ColoursMenu->addAction(QString());
    colour_parts_.push_back(part);
  }
  FrontColourAction = colour_parts_[0].Action;
  BackColourAction = colour_parts_[1].Action;
  BackgroundColourAction = colour_parts_[2].Action;
  // The handler keeps the index, not a reference to the element, and looks the part up at the time
  // of the click.
  for (std::size_t i = 0; i < colour_parts_.size(); ++i)
    connect(colour_parts_[i].Action, &QAction::triggered, this,
            [this, i] { AskColour(colour_parts_[i]); });
  ColoursMenu->addSeparator();
  // Choosing it empties all three optionals, and an empty one is read as its designed colour
  // through value_or.
  DesignedColoursAction = AddChoice(
      ColoursMenu, group, QStringLiteral("Designed Colours"),
      [](TPictureLook& look) { look.Fine.Front = look.Fine.Back = look.Fine.Background = {}; },
      [](const TPictureLook& look) {
        return !look.Fine.Front && !look.Fine.Back && !look.Fine.Background;
      });
}

namespace {

// A small square of the colour with a dark edge, for the menu.
QIcon Swatch(quorvane::TRgb colour) {
  QPixmap swatch(16, 16);
  swatch.fill(QColor(colour.red, colour.green, colour.blue));
  QPainter edge(&swatch);
  edge.setPen(QColor(64, 64, 64));
  // An outline one pixel wide covers one pixel more than the given size, so 15 from 0 reaches
  // pixel 15, the last of the 16.
  edge.drawRect(0, 0, 15, 15);
  return QIcon(swatch);
}

}  // namespace

void TPictureMenu::ShowColours(const TPictureLook& look) {
  for (const TColourPart& part : colour_parts_) {
    const quorvane::TRgb colour = (look.Fine.*part.Member).value_or(part.Designed);
    part.Action->setText(QStringLiteral("%1 (%2)...")
                             .arg(QString::fromLatin1(part.Name),
                                  QString::fromStdString(quorvane::ColourText(colour))));
    part.Action->setIcon(Swatch(colour));
  }
}

void TPictureMenu::AskColour(const TColourPart& part) {
  TPictureLook look{drawing_.FineOptions(), drawing_.Aspect()};
  const quorvane::TRgb now = (look.Fine.*part.Member).value_or(part.Designed);
  const std::optional<quorvane::TRgb> chosen = platform_.ChooseColour(
      parentWidget(), QStringLiteral("%1 Colour").arg(QString::fromLatin1(part.Name)), now);
  // Nothing is stored or signalled when the dialog is cancelled or gives back the colour already
  // shown.
  if (!chosen || *chosen == now) return;
  look.Fine.*part.Member = *chosen;
  // The designed colour is stored as unset, because "Designed Colours" is checked only when all
  // three optionals are empty.
  if (*chosen == part.Designed) look.Fine.*part.Member = std::nullopt;
  Take(look);
}

void TPictureMenu::ShowLook() {
  const TPictureLook look{drawing_.FineOptions(), drawing_.Aspect()};
  for (const TChoice& choice : choices_) choice.Action->setChecked(choice.Holds(look));
  ShowColours(look);
  // The text depends on the mark, so this must follow the loop above. With 33 and 47 steps, if no
  // preset has them, it reads "Other (33 x 47)...".
  OtherGridAction->setText(
      OtherGridAction->isChecked()
          ? QStringLiteral("Other (%1)...").arg(GridText(look.Fine.GridR, look.Fine.GridS))
          : QStringLiteral("Other..."));
}

void TPictureMenu::Take(const TPictureLook& look) {
  // A choice changes the look or the aspect, never both.
  const bool new_aspect = look.Aspect != drawing_.Aspect();
  // The aspect had to be compared before these two calls, as afterwards the drawing equals look.
  // The signal goes out last, so its receivers find both the drawing and the menu up to date.
  drawing_.SetFineOptions(look.Fine);
  drawing_.SetAspect(look.Aspect);
  ShowLook();
  if (new_aspect)
    emit AspectChosen();
  else
    emit LookChosen();
}

void TPictureMenu::Choose(QAction* action) {
  if (action == OtherGridAction) {
    AskGrid();
    return;
  }
  // The look is a copy: Apply changes one setting in it, the rest keep their present values, and
  // the drawing sees nothing until Take.
  TPictureLook look{drawing_.FineOptions(), drawing_.Aspect()};
  for (const TChoice& choice : choices_) {
    if (choice.Action != action) continue;
    // The choice in force again changes nothing and draws nothing.
    if (choice.Holds(look)) return;
    choice.Apply(look);
    Take(look);
    return;
  }
}

void TPictureMenu::AskGrid() {
  TPictureLook look{drawing_.FineOptions(), drawing_.Aspect()};
  bool ok = false;
  const QString text = QInputDialog::getText(
      parentWidget(), QStringLiteral("Grid"),
      QStringLiteral("Steps of r and of s, as NR,NS (at most %1 facets, (NR + 1) x (NS + 1)):")
          .arg(quorvane::MaxGridFacets),
      QLineEdit::Normal, QStringLiteral("%1,%2").arg(look.Fine.GridR).arg(look.Fine.GridS), &ok);
  // Until a grid is taken the menu shows the one in force.
  ShowLook();
  if (!ok) return;
  // A filled result is the error text; with none, look.Fine carries the grid that was read.
  // Parsing into the copy keeps a rejected entry away from the drawing.
  if (const std::optional<std::string> error =
          quorvane::ParseGrid(text.trimmed().toStdString(), look.Fine)) {
    // The reader names the command line's option; the box speaks of the grid.
    std::string message = *error;
    // The six characters replaced are "--grid" itself, so a text "--grid needs ..." becomes "The
    // grid needs ...".
    if (message.starts_with("--grid")) message.replace(0, 6, "The grid");
    platform_.ShowErrorBox(QString::fromStdString(message) + '.');
    return;
  }
  // Entering the grid already in force ends here without a signal.
  if (look.Fine.GridR != drawing_.FineOptions().GridR ||
      look.Fine.GridS != drawing_.FineOptions().GridS)
    Take(look);
}
