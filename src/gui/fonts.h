// The panel's faces. The form's font is the designed "MS Sans Serif", which is
// rarely installed here and so stands for the closest faces that are. The
// labels' face and size are chosen by measuring their texts against their
// designed boxes, so that every label shows its whole text.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <span>

class QFontMetrics;

// "MS Sans Serif" at the pixel height, standing for a face of similar widths
// when it is missing.
QFont DesignFont(int pixel_height);

// A label's text and the size of its box.
struct TLabelBox {
  QString Text;
  QSize Size;
};

// Whether the text shows whole in its box in that font: its ink and its
// advance end at least one pixel inside the box's right edge (so it never
// touches the control beside it), nothing starts left of the box, and a line
// is no taller than the box.
bool FitsBox(const QFontMetrics& metrics, const TLabelBox& box);

// The faces tried for the labels, in order of preference: the designed face,
// then those the set-up installs.
std::span<const char* const> LabelFaces();

// One font for all the labels: the designed face if it is installed, else the
// installed face of LabelFaces() in which every box fits at the largest pixel
// size (the earlier face on a tie); the size is the largest at which every
// box fits, at most the designed size.
QFont ChooseLabelFont(std::span<const TLabelBox> boxes, int designed_pixel_size);
