/*
 * Chooses one font for a set of labels by measuring their texts against their boxes.
 * ChooseLabelFont walks the faces in order of preference, LargestFit steps the pixel size down for
 * each, and AllFit asks FitsBox about the labels. DesignFont supplies the designed face with its
 * substitutes and is the fallback when no installed face fits.
 */
#include "gui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace {

constexpr const char* Faces[] = {"MS Sans Serif", "Liberation Sans", "Liberation Sans Narrow",
                                 "DejaVu Sans"};
// Below this a label is no longer readable; it is the last size tried.
constexpr int SmallestPixelSize = 6;

QFont Face(const char* family, int pixel_size) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixel_size);
  return font;
}

bool AllFit(const QFont& font, std::span<const TLabelBox> boxes) {
  const QFontMetrics metrics(font);
  return std::all_of(boxes.begin(), boxes.end(),
                     [&](const TLabelBox& box) { return FitsBox(metrics, box); });
}

// The largest size up to the designed one at which every box fits in the
// face; 0 when none does.
int LargestFit(const char* family, std::span<const TLabelBox> boxes, int designed) {
  for (int size = designed; size >= SmallestPixelSize; --size)
    if (AllFit(Face(family, size), boxes)) return size;
  return 0;
}

}  // namespace

QFont DesignFont(int pixel_height) {
  // The static's initializer runs on the first call only, so the substitutes are registered once,
  // before this function builds its font.
  static const bool substituted = [] {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
         QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)substituted;
  return Face("MS Sans Serif", pixel_height);
}

bool FitsBox(const QFontMetrics& metrics, const TLabelBox& box) {
  const QRect ink = metrics.boundingRect(box.Text);
  // Ink can reach past the advance, so the larger of the two counts. QRect::right() is the last
  // pixel inside, hence the + 1; in a box 50 wide, right may be at most 49.
  const int right = std::max(metrics.horizontalAdvance(box.Text), ink.right() + 1);
  return ink.left() >= 0 && right <= box.Size.width() - 1 && metrics.height() <= box.Size.height();
}

std::span<const char* const> LabelFaces() { return Faces; }

QFont ChooseLabelFont(std::span<const TLabelBox> boxes, int designed_pixel_size) {
  const char* best_face = nullptr;
  int best_size = 0;
  for (const char* family : Faces) {
    // QFontDatabase knows real faces only, not the substitutes.
    if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) continue;
    const int size = LargestFit(family, boxes, designed_pixel_size);
    if (family == Faces[0]) {
      best_face = family;
      // The designed face wins whenever it is installed, even if no size fits: LargestFit's 0 then
      // becomes 6.
      best_size = std::max(size, SmallestPixelSize);
      break;
    }
    // Strictly greater, so a tie keeps the earlier face and a 0 is never chosen.
    if (size > best_size) {
      best_face = family;
      best_size = size;
    }
  }
  if (!best_face) return DesignFont(SmallestPixelSize);
  return Face(best_face, best_size);
}
