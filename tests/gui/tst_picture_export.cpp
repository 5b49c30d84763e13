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
