// The view window's save in the formats drawn from the painted triangles:
// SVG and PDF, and PNG at 4 times the size, anti-aliased, chosen in the same
// file dialog as the exact PNG, BMP and PPM. Each file is read back by a
// real reader (librsvg's rsvg-convert, poppler's pdftoppm, Qt's PNG reader)
// and agrees with the picture on the screen; a failed save shows the error
// box and leaves what was there.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/triangle_sink.h"
#include "gui/gui_support.h"
#include "support/picture_agreement.h"

using namespace guitest;

namespace {

quorvane::TPicture FromImage(const QImage& loaded) {
  const QImage image = loaded.convertToFormat(QImage::Format_RGB888);
  quorvane::TPicture picture;
  picture.SetSize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* src = image.constScanLine(y);
    uint8_t* dst = picture.ScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return picture;
}

// The saved file as a picture at the exact picture's size.
quorvane::TPicture ReadSaved(const QString& path, int factor) {
  QString png = path;
  if (path.endsWith(".svg")) {
    png = path + ".png";
    if (QProcess::execute("rsvg-convert", {path, "-o", png}) != 0) return {};
  } else if (path.endsWith(".pdf")) {
    if (QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", path, path}) != 0)
      return {};
    png = path + ".png";
  }
  QImage image;
  if (!image.load(png, "PNG")) return {};
  return quorvane::agreement::BoxDown(FromImage(image), factor);
}

}  // namespace

class TestPictureExport : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

  // Save Picture As, the user choosing the file and, for large, the type
  // "PNG picture, 4 times the size, anti-aliased" among the dialog's types.
  void Save(const QString& path, bool large) {
    p_->platform.OnChooseFile = [path, large](const TFileRequest& request) {
      const QStringList types = request.Filters.split(";;");
      const auto type = [&](const QString& ext) {
        for (const QString& t : types)
          if (t.contains(ext) && t.contains("4 times") == large) return t;
        return QString();
      };
      if (request.ChosenFilter)
        *request.ChosenFilter = type(large ? "*.png" : "*." + QFileInfo(path).suffix());
      // Only a type the dialog offers can be chosen.
      if (request.ChosenFilter && request.ChosenFilter->isEmpty() && large) return QString();
      return path;
    };
    p_->view->SavePictureAction->trigger();
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  void save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("build_up");
    QTest::addColumn<int>("factor");
    QTest::newRow("SVG") << "surface.svg" << false << false << 1;
    QTest::newRow("PDF") << "surface.pdf" << false << false << 1;
    QTest::newRow("PNG, 4 times the size") << "surface.png" << true << false << 4;
    QTest::newRow("no extension, large: PNG") << "surface" << true << false << 4;
    QTest::newRow("SVG after Start") << "built.svg" << false << true << 1;
  }
  void save() {
    QFETCH(QString, name);
    QFETCH(bool, large);
    QFETCH(bool, build_up);
    QFETCH(int, factor);
    if (build_up)
      QTest::mouseClick(p_->panel->Start_Button, Qt::LeftButton);
    else
      QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QVERIFY(p_->repaints > 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    Save(path, large);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    const QString written = QFileInfo(path).suffix().isEmpty() ? path + ".png" : path;
    // Only the file: no temporary one beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(written).fileName()});
    if (large) {
      const QImage image(written, "PNG");
      QCOMPARE(image.size(), QSize(2000, 2400));
    }
    const std::string wrong =
        quorvane::agreement::Disagreement(p_->view->View.Picture, ReadSaved(written, factor));
    QVERIFY2(wrong.empty(), wrong.c_str());
    // The next save of the exact picture is the exact picture again.
    Save(dir.filePath("exact.png"), false);
    QVERIFY(FirstDifference(p_->view->View.Picture, FromImage(QImage(dir.filePath("exact.png"))))
                .isEmpty());
  }

  // Beyond the designed drawing, a redraw hands the window no triangles; the
  // window draws them when a file needs them. They are every time those the
  // core hands a recorder in the drawing that made the picture: after angle
  // changes on the kept mesh, after a fault that ended the painting, and
  // after a field that could not be read (which leaves the picture before
  // it); a build-up hands them over as it paints.
  void trianglesBeyondTheDesign_data() {
    QTest::addColumn<bool>("build_up");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fault");
    // The drawing whose triangles the picture has: the last, or the one
    // before when the last could not read its fields.
    QTest::addColumn<bool>("last");
    QTest::newRow("angle changes") << false << ""
                                   << "" << false << true;
    QTest::newRow("a fault while projecting") << false << "EditX2"
                                              << "-9.999997" << true << true;
    QTest::newRow("x1 that cannot be read") << false << "EditX1"
                                            << "1e39" << true << false;
    QTest::newRow("Start, then x1 that cannot be read") << true << "EditX1"
                                                        << "1e39" << true << false;
  }
  void trianglesBeyondTheDesign() {
    QFETCH(bool, build_up);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, fault);
    QFETCH(bool, last);
    TPictureLook look;
    look.Fine.GridR = 160;
    look.Fine.GridS = 40;
    look.Fine.Depth = quorvane::TDepthMode::Pixel;
    look.Fine.Shading = quorvane::TShading::Smooth;
    p_->view->SetPictureLook(look);
    TControl_Panel* panel = p_->panel;
    if (build_up) {
      QTest::mouseClick(panel->Start_Button, Qt::LeftButton);
    } else {
      // The second and third take the kept mesh.
      for (const auto key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(panel->SpinEditAlfa->Edit(), key);
    }
    quorvane::TPanelTexts drawn = panel->PanelTexts();
    if (!field.isEmpty()) {
      auto* edit = panel->findChild<QLineEdit*>(field);
      edit->setText(text);
      QTest::keyClick(edit, Qt::Key_Return);
      if (last) drawn = panel->PanelTexts();
    }
    QCOMPARE(p_->platform.messages.size(), fault ? 1 : 0);

    quorvane::TDrawing core;
    core.SetFineOptions(look.Fine);
    quorvane::TTriangleRecorder recorder{quorvane::TRgb{255, 255, 255}};
    core.AttachSink(&recorder);
    quorvane::test::RecordingWindow window;
    try {
      if (build_up && !last)
        core.Sroubuj(drawn, window);
      else
        core.Plocha(drawn, window);
    } catch (const quorvane::FloatFault&) {
      QVERIFY(fault);
    }
    QVERIFY(FirstDifference(core.Picture(), p_->view->View.Picture).isEmpty());
    const quorvane::TTrianglePicture want = recorder.Picture(500, 600);
    const quorvane::TTrianglePicture got = p_->view->PaintedTriangles();
    QVERIFY(!want.Triangles.empty());
    QCOMPARE(got.Background, want.Background);
    QCOMPARE(got.Triangles.size(), want.Triangles.size());
    for (std::size_t i = 0; i < want.Triangles.size(); ++i) {
      const quorvane::TPaintedTriangle &a = got.Triangles[i], &b = want.Triangles[i];
      bool same = a.Colour == b.Colour && a.Smooth == b.Smooth && a.Filled == b.Filled &&
                  a.CornerColours == b.CornerColours;
      for (int c = 0; c < 3; ++c)
        same = same && a.Corners[c].x == b.Corners[c].x && a.Corners[c].y == b.Corners[c].y;
      QVERIFY2(same, qPrintable(QStringLiteral("triangle %1").arg(i)));
    }
  }

  // The new picture is white until the first drawing: so is its SVG.
  void saveBeforeAnyDrawing() {
    QTemporaryDir dir;
    Save(dir.filePath("white.svg"), false);
    QVERIFY(p_->platform.messages.isEmpty());
    const std::string wrong = quorvane::agreement::Disagreement(
        p_->view->View.Picture, ReadSaved(dir.filePath("white.svg"), 1));
    QVERIFY2(wrong.empty(), wrong.c_str());
  }

  void saveFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("reason");
    QTest::newRow("large BMP") << "surface.bmp" << true << "the file name must end in .png";
    QTest::newRow("WebP") << "surface.webp" << false
                          << "the file name must end in .png, .bmp, .ppm, .svg or .pdf";
    QTest::newRow("SVG, a folder in the way") << "old.svg" << false << "old.svg";
    QTest::newRow("large PNG, a folder in the way") << "old.png" << true << "old.png";
  }
  void saveFails() {
    QFETCH(QString, name);
    QFETCH(bool, large);
    QFETCH(QString, reason);
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QTemporaryDir dir;
    const bool folder = name.startsWith("old");
    if (folder) {
      QVERIFY(QDir(dir.path()).mkdir(name));
      QFile keep(dir.filePath(name + "/keep.txt"));
      QVERIFY(keep.open(QIODevice::WriteOnly));
      keep.write("old");
    }
    Save(dir.filePath(name), large);
    QCOMPARE(p_->platform.messages.size(), 1);
    QVERIFY2(p_->platform.messages[0].startsWith("Could not save the picture"),
             qPrintable(p_->platform.messages[0]));
    QVERIFY2(p_->platform.messages[0].contains(reason), qPrintable(p_->platform.messages[0]));
    if (folder) {
      QFile keep(dir.filePath(name + "/keep.txt"));
      QVERIFY(keep.open(QIODevice::ReadOnly));
      QCOMPARE(keep.readAll(), QByteArray("old"));
    }
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, folder ? QStringList{name} : QStringList{});
  }
};

QTEST_MAIN(TestPictureExport)
#include "tst_picture_export.moc"
