// The view window beyond drawing: the picture shown pixel for pixel, the
// picture saved and copied from its context menu or with Ctrl+S and Ctrl+C,
// a failed save reported and harmless, and a drag on the picture turning the
// view through the spin edits.
#include <QBackingStore>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPaintDevice>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/gui_support.h"
#include "gui/picture_menu.h"
#include "io/picture_io.h"
#include "support/picture_read.h"

using namespace guitest;

class TestViewWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

  // Draws something other than the background, so that a wrong copy shows.
  void Draw() {
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 1);
  }
  static QImage AsImage(const quorvane::TPicture& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const quorvane::TRgb c = picture.Pixel(x, y);
        image.setPixelColor(x, y, QColor(c.red, c.green, c.blue));
      }
    return image;
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  // The window shows the top 500 rows of the picture in its client area,
  // and the image control all 600, without scaling or smoothing.
  void showsPicture() {
    QVERIFY(QTest::qWaitForWindowExposed(p_->view));
    Draw();
    const QString in_window =
        FirstDifference(p_->view->grab().toImage(), p_->view->View.Picture, 500);
    QVERIFY2(in_window.isEmpty(), qPrintable(in_window));
    const QString in_image =
        FirstDifference(p_->view->Image->grab().toImage(), p_->view->View.Picture, 600);
    QVERIFY2(in_image.isEmpty(), qPrintable(in_image));
    // What the window's repaint put in its backing store (which the picture
    // widget paints into directly), not a grab's own painting.
    QPaintDevice* store = p_->view->backingStore()->paintDevice();
    QVERIFY(store && store->devType() == QInternal::Image);
    const QImage on_screen = static_cast<QImage*>(store)->copy(0, 0, 500, 500);
    const QString shown = FirstDifference(on_screen, p_->view->View.Picture, 500);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    // Enlarged, the window shows the lower rows too and is white beyond the
    // picture.
    p_->view->resize(600, 700);
    const QImage big = p_->view->grab().toImage();
    QVERIFY(FirstDifference(big, p_->view->View.Picture, 600).isEmpty());
    QCOMPARE(big.pixelColor(550, 100), QColor(Qt::white));
    QCOMPARE(big.pixelColor(100, 650), QColor(Qt::white));
  }

  void save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("PNG from the menu") << "surface.png" << false;
    QTest::newRow("BMP from the menu") << "surface.bmp" << false;
    QTest::newRow("PPM with Ctrl+S") << "surface.ppm" << true;
    QTest::newRow("no extension gets .png") << "surface" << false;
  }
  void save() {
    QFETCH(QString, name);
    QFETCH(bool, shortcut);
    Draw();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    int asked = 0;
    p_->platform.OnChooseFile = [&](const TFileRequest& request) {
      ++asked;
      // A dialog that saves, offering the default name and the three formats.
      if (request.Kind != TFileRequest::Purpose::Save || request.Suggested != "surface.png" ||
          !request.Filters.contains("*.png") || !request.Filters.contains("*.bmp") ||
          !request.Filters.contains("*.ppm"))
        return QString();
      return path;
    };
    QVERIFY(GiveCommand(p_->view, p_->view->SavePictureAction, Qt::CTRL | Qt::Key_S, shortcut));
    QCOMPARE(asked, 1);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    const QString written = QFileInfo(path).suffix().isEmpty() ? path + ".png" : path;
    quorvane::TPicture read;
    std::string error;
    QVERIFY2(quorvane::ReadPicture(written.toStdString(), read, error), error.c_str());
    const QString diff = FirstDifference(p_->view->View.Picture, read);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Only the picture: no temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(written).fileName()});
  }

  void saveCancelled() {
    p_->platform.OnChooseFile = [](const TFileRequest&) { return QString(); };
    p_->view->SavePictureAction->trigger();
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // A save that fails says so and leaves what was at the target.
  void saveFails_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("unknown extension") << "extension";
    QTest::newRow("a folder in the way") << "folder";
  }
  void saveFails() {
    QFETCH(QString, what);
    Draw();
    QTemporaryDir dir;
    QString path;
    if (what == "missing") path = dir.filePath("no/such/folder/surface.png");
    if (what == "extension") path = dir.filePath("surface.gif");
    if (what == "folder") {
      // A folder with a file in it stands where the picture would go.
      path = dir.filePath("old.png");
      QVERIFY(QDir(dir.path()).mkdir("old.png"));
      QFile keep(dir.filePath("old.png/keep.txt"));
      QVERIFY(keep.open(QIODevice::WriteOnly));
      keep.write("old");
    }
    QVERIFY(p_->view->SavePicture(path) == false);
    QCOMPARE(p_->platform.messages.size(), 1);
    QVERIFY2(p_->platform.messages[0].startsWith("Could not save the picture"),
             qPrintable(p_->platform.messages[0]));
    // The path once, on its own line, then the reason in words.
    const QString native = QDir::toNativeSeparators(path);
    const QStringList lines = p_->platform.messages[0].split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], "File: " + native);
    QCOMPARE(p_->platform.messages[0].count(native), 1);
    QVERIFY2(lines[2].startsWith("Reason: ") && lines[2].size() > 12, qPrintable(lines[2]));
    if (what == "missing") QCOMPARE(lines[2], QStringLiteral("Reason: No such file or directory"));
    if (what == "extension")
      QCOMPARE(lines[2],
               QStringLiteral("Reason: the file name must end in .png, .bmp, .ppm, .svg or .pdf"));
    if (what == "folder") {
      QFile keep(dir.filePath("old.png/keep.txt"));
      QVERIFY(keep.open(QIODevice::ReadOnly));
      QCOMPARE(keep.readAll(), QByteArray("old"));
    }
    if (what == "extension") QVERIFY(!QFile::exists(path));
    // Nothing but what was there before.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, what == "folder" ? QStringList{"old.png"} : QStringList{});
  }

  void copy_data() {
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("from the menu") << false;
    QTest::newRow("with Ctrl+C") << true;
  }
  void copy() {
    QFETCH(bool, shortcut);
    Draw();
    QGuiApplication::clipboard()->clear();
    QVERIFY(GiveCommand(p_->view, p_->view->CopyPictureAction, Qt::CTRL | Qt::Key_C, shortcut));
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(500, 600));
    const QString diff = FirstDifference(copied, p_->view->View.Picture, 600);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB888), AsImage(p_->view->View.Picture));
  }

  // A right click on the picture opens the menu with the two commands.
  void contextMenu() {
    QStringList shown;
    QTimer::singleShot(50, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions())
          shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 200),
                            p_->view->Image->mapToGlobal(QPoint(200, 200)));
    QApplication::sendEvent(p_->view->Image, &event);
    QCOMPARE(shown, (QStringList{"Save Picture As...", "Copy Picture", "Picture", "-", "Undo",
                                 "Redo", "New", "-", "Open Scene...", "Save Scene As...",
                                 "Examples", "Recent Scenes", "-", "Control Panel", "-",
                                 "Formula Language...", "About Quorvane"}));
    QCOMPARE(p_->view->SavePictureAction->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(p_->view->CopyPictureAction->shortcut(), QKeySequence(QKeySequence::Copy));
  }

  // The Picture submenu's Aspect group, chosen with the mouse in the real
  // menus, shows the aspect in force; leaving x1 then sets y2 for the whole
  // 500 x 600 picture (-12 + 600 * 20 / 500), and as designed again for the
  // 500 x 500 client area.
  void pictureMenuAspect() {
    TViewWindow* view = p_->view;
    TPictureMenu* menu = view->PictureMenu;
    QVERIFY(menu->DesignedAspectAction->isChecked());
    QVERIFY(!menu->RoundAspectAction->isChecked());
    QCOMPARE(ChooseFromContextMenu(view, {"Picture", "Aspect", "Round"}),
             (QStringList{"As Designed", "Round"}));
    QVERIFY(menu->RoundAspectAction->isChecked());
    QVERIFY(!menu->DesignedAspectAction->isChecked());
    QCOMPARE(view->Aspect(), quorvane::TAspect::Round);
    // The aspect alone draws nothing.
    QCOMPARE(p_->repaints, 0);

    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    const auto leaveX1 = [&] {
      c->EditX1->setFocus(Qt::MouseFocusReason);
      QTest::mouseClick(c->EditR1, Qt::LeftButton);
      return c->EditY2->text();
    };
    QCOMPARE(leaveX1(), QStringLiteral("12.00"));
    QCOMPARE(view->View.Y2, 12.0);
    menu->DesignedAspectAction->trigger();
    QVERIFY(!menu->RoundAspectAction->isChecked());
    QCOMPARE(leaveX1(), QStringLiteral("8.00"));
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // Dragging with the left button turns the view through the spin edits:
  // one increment for every 10 pixels, each a redraw, within the range.
  void drag_data() {
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("beta");
    QTest::addColumn<int>("redraws");
    QTest::newRow("20 to the right") << QPoint(20, 0) << "40"
                                     << "25" << 2;
    QTest::newRow("29 to the right") << QPoint(29, 0) << "40"
                                     << "25" << 2;
    QTest::newRow("9 to the right: nothing") << QPoint(9, 0) << "30"
                                             << "25" << 0;
    QTest::newRow("35 to the left") << QPoint(-35, 0) << "15"
                                    << "25" << 3;
    QTest::newRow("30 down") << QPoint(0, 30) << "30"
                             << "40" << 3;
    QTest::newRow("diagonal up left") << QPoint(-10, -20) << "25"
                                      << "15" << 3;
    QTest::newRow("far right stops at 90") << QPoint(200, 0) << "90"
                                           << "25" << 12;
    QTest::newRow("far up stops at 0") << QPoint(0, -100) << "30"
                                       << "0" << 5;
  }
  void drag() {
    QFETCH(QPoint, move);
    QFETCH(QString, alfa);
    QFETCH(QString, beta);
    QFETCH(int, redraws);
    QWidget* image = p_->view->Image;
    const QPoint from(250, 250);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, from);
    // In steps of a pixel, as a mouse moves, each move handled before the
    // next comes.
    const int steps = std::max(std::abs(move.x()), std::abs(move.y()));
    for (int i = 1; i <= steps; ++i) {
      QMouseEvent event(QEvent::MouseMove, QPointF(from + move * i / steps),
                        image->mapToGlobal(QPointF(from + move * i / steps)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(image, &event);
      QCoreApplication::processEvents();
    }
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, from + move);
    QCOMPARE(p_->panel->SpinEditAlfa->Text(), alfa);
    QCOMPARE(p_->panel->SpinEditBeta->Text(), beta);
    QCOMPARE(p_->repaints, redraws);
    if (redraws) {
      const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw);
      QVERIFY(FirstDifference(core.drawing.Picture(), p_->view->View.Picture).isEmpty());
    }
  }

  // Moves that come faster than the redraws (all of them waiting when the
  // first is handled) are drawn once, at the latest angle, and the release
  // sends what is left; a press, moves and the release all waiting draw once.
  void dragOutrunsRedraws() {
    TPictureWidget* image = p_->view->Image;
    const QPoint from(250, 250);
    const auto post_moves = [&](QPoint start, QPoint end) {
      const QPoint way = end - start;
      const int pixels = std::max(std::abs(way.x()), std::abs(way.y()));
      for (int i = 1; i <= pixels; ++i) {
        const QPointF at(start + way * i / pixels);
        QCoreApplication::postEvent(
            image, new QMouseEvent(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton,
                                   Qt::LeftButton, Qt::NoModifier));
      }
    };
    // One pass takes the waiting events in, the next what they posted.
    const auto handle_waiting = [] {
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    };
    const auto shows_core = [&] {
      const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw);
      return FirstDifference(core.drawing.Picture(), p_->view->View.Picture).isEmpty();
    };
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, from);
    post_moves(from, from + QPoint(60, 30));
    handle_waiting();
    QCOMPARE(p_->repaints, 1);
    QCOMPARE(p_->panel->SpinEditAlfa->Text(), QStringLiteral("60"));
    QCOMPARE(p_->panel->SpinEditBeta->Text(), QStringLiteral("40"));
    QVERIFY(shows_core());
    // Back and beyond: the steps back are drawn as one.
    post_moves(from + QPoint(60, 30), from + QPoint(-25, 30));
    QCoreApplication::postEvent(
        image, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(from + QPoint(-25, 30)),
                               image->mapToGlobal(QPointF(from + QPoint(-25, 30))), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
    handle_waiting();
    QCOMPARE(p_->repaints, 2);
    QCOMPARE(p_->panel->SpinEditAlfa->Text(), QStringLiteral("20"));
    QCOMPARE(p_->panel->SpinEditBeta->Text(), QStringLiteral("40"));
    QVERIFY(shows_core());
    // After the release nothing more is sent.
    handle_waiting();
    QCOMPARE(p_->repaints, 2);
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // Only the left button drags.
  void rightButtonDoesNotDrag() {
    QWidget* image = p_->view->Image;
    QTest::mousePress(image, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent event(QEvent::MouseMove, QPointF(160, 100), image->mapToGlobal(QPointF(160, 100)),
                      Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
    QTest::mouseRelease(image, Qt::RightButton, Qt::NoModifier, QPoint(160, 100));
    QCOMPARE(p_->panel->SpinEditAlfa->Text(), QStringLiteral("30"));
    QCOMPARE(p_->repaints, 0);
  }
};

QTEST_MAIN(TestViewWindow)
#include "tst_view_window.moc"
