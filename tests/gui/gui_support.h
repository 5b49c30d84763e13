// Shared helpers of the GUI tests: the program built as main builds it, with
// the pause and the error box captured, and the core's own road run on fresh
// objects as the reference for every picture.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/drawing.h"
#include "core/panel_fields.h"
#include "core/picture.h"
#include "core/settings.h"
#include "gui/control_panel.h"
#include "gui/fake_platform.h"
#include "gui/picture_widget.h"
#include "gui/platform.h"
#include "gui/program.h"
#include "gui/spin_edit.h"
#include "gui/view_window.h"
#include "io/scene_file.h"
#include "support/recording_window.h"

namespace guitest {

inline const QString Overflow = QStringLiteral("Floating point overflow");
inline const QString DivisionByZero = QStringLiteral("Floating point division by zero");
inline const QString Invalid = QStringLiteral("Invalid floating point operation");

// The whole program, started in the order main starts it, on a fake
// platform (the pause recorded rather than slept, the error box's messages
// collected, the end recorded) and with every repaint counted.
struct Program {
  Program() : program(std::make_unique<TProgram>(platform)) {
    panel = program->Control_Panel;
    view = panel->Draw3D;
    QObject::connect(view, &TViewWindow::Repainted, [this] { ++repaints; });
  }
  // Made before the program and gone after it.
  FakePlatform platform;
  std::unique_ptr<TProgram> program;
  TControl_Panel* panel;
  TViewWindow* view;
  int repaints = 0;

  // Makes the control panel the active window so that focus moves and
  // focus-out events happen as with a user at the keyboard.
  bool ActivatePanel() {
    panel->activateWindow();
    return QTest::qWaitForWindowActive(panel);
  }
};

// The core's own drawing, fresh: what the program must show.
struct CoreRun {
  enum Road { Redraw, BuildUp };
  CoreRun(const quorvane::TPanelTexts& texts, Road road,
          const quorvane::TFineOptions& look = quorvane::TFineOptions()) {
    drawing.SetFineOptions(look);
    try {
      if (road == Redraw)
        drawing.Plocha(texts, window);
      else
        drawing.Sroubuj(texts, window);
    } catch (const quorvane::FloatFault& f) {
      fault = QString::fromUtf8(f.what());
    }
  }
  quorvane::TDrawing drawing;
  // Keeps the picture of the first repaint: the one on the screen during the
  // build-up's pause.
  quorvane::test::RecordingWindow window{drawing.Picture(), 1};
  QString fault;
  // The road got past reading the fields: it showed the window and cleared
  // the picture. Before that a fault leaves the earlier picture untouched.
  bool Started() const { return window.shows > 0; }
};

// Every field of the panel, by its control's name, with its text in
// quorvane::TPanelTexts and its default.
using quorvane::PanelFields;
using quorvane::TPanelField;

// The first pixel where two pictures differ, as text, or "" when equal.
inline QString FirstDifference(const quorvane::TPicture& a, const quorvane::TPicture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return QStringLiteral("size %1x%2 against %3x%4")
        .arg(a.Width())
        .arg(a.Height())
        .arg(b.Width())
        .arg(b.Height());
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y))) return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
  return QString();
}

// The first pixel of the top rows of the image that differs from the picture.
inline QString FirstDifference(const QImage& shown, const quorvane::TPicture& picture, int rows) {
  const QImage rgb = shown.convertToFormat(QImage::Format_RGB888);
  if (rgb.width() < picture.Width() || rgb.height() < rows)
    return QStringLiteral("image %1x%2 too small").arg(rgb.width()).arg(rgb.height());
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const QColor c = rgb.pixelColor(x, y);
      const quorvane::TRgb p = picture.Pixel(x, y);
      if (c.red() != p.red || c.green() != p.green || c.blue() != p.blue)
        return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
    }
  return QString();
}

// The scene in the file; a file that cannot be read ends the test.
inline quorvane::TScene ReadScene(const QString& path) {
  quorvane::TScene scene;
  std::string error;
  if (!quorvane::ReadScene(QFile::encodeName(path).toStdString(), scene, error))
    qFatal("%s", error.c_str());
  return scene;
}

// Runs open, which shows a modal message box; once the box is on the screen,
// hands it to read, which closes it. A box still open after five seconds is
// closed, so that a box that read does not close fails the test instead of
// hanging it.
inline void ReadModalBox(const std::function<void()>& open,
                         const std::function<void(QMessageBox&)>& read) {
  QTimer poll, give_up;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    read(*box);
  });
  QObject::connect(&give_up, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  poll.start(10);
  give_up.setSingleShot(true);
  give_up.start(5000);
  open();
}

// Gives a command of the view window as the user does: by its keys, with the
// window made active first, or from the menu (the action triggered). False
// when the window does not become active.
inline bool GiveCommand(TViewWindow* view, QAction* action, const QKeySequence& keys,
                        bool by_keys) {
  if (!by_keys) {
    action->trigger();
    return true;
  }
  view->activateWindow();
  if (!QTest::qWaitForWindowActive(view)) return false;
  QTest::keySequence(view, keys);
  return true;
}

// The texts of a menu's actions as it shows them: "[Title]" for a section,
// "-" for a separator.
inline QStringList MenuTexts(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions())
    texts << (!action->isSeparator()     ? action->text()
              : action->text().isEmpty() ? QStringLiteral("-")
                                         : "[" + action->text() + "]");
  return texts;
}

// Opens the picture's context menu with a right click and, in the real
// menus as they open, clicks the item of each text of path in turn (an item
// of a submenu opens it). Returns the texts of the menu that holds the
// path's last item; a submenu it opens is closed again. When an item is not found within three
// seconds the menus close and the texts so far are returned.
inline QStringList ChooseFromContextMenu(TViewWindow* view, const QStringList& path) {
  QStringList shown;
  qsizetype step = 0;
  QTimer poll, give_up;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // A path that ends at a submenu leaves it open: it closes once read.
    if (step >= path.size()) {
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      return;
    }
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || action->text() != path[step]) continue;
      if (++step == path.size()) shown = MenuTexts(*menu);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
  });
  QObject::connect(&give_up, &QTimer::timeout, [] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  poll.start(20);
  give_up.setSingleShot(true);
  give_up.start(3000);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 200),
                          view->Image->mapToGlobal(QPoint(200, 200)));
  QApplication::sendEvent(view->Image, &event);
  return shown;
}

// Replaces a field's text as a user would: select all, type the new text.
inline void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus(Qt::MouseFocusReason);
  field->selectAll();
  if (text.isEmpty())
    QTest::keyClick(field, Qt::Key_Delete);
  else
    QTest::keyClicks(field, text);
}

}  // namespace guitest
