// The program's modal boxes look like the panel: its face, and buttons with
// their words only (some platform themes put an icon on each). The
// application's standard error box is one of them.
#pragma once

#include <QString>

class QMessageBox;

// The caption of the error box.
inline constexpr const char* ErrorBoxCaption = "Quorvane";

// Gives the box the panel's font and takes the icons off its buttons; call
// once its buttons are added.
void PlainBoxButtons(QMessageBox& box);

// The modal message box: captioned "Quorvane", an error icon, the message
// with each of its lines kept whole, an OK button; returns once it is closed.
// Words under the message, when given, are the box's informative text.
void ShowModalErrorBox(const QString& message, const QString& below = QString());
