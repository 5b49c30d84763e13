// The program's message boxes look like the panel: its face, and buttons
// with their words only (some platform themes put an icon on each).
#pragma once

class QMessageBox;

// Gives the box the panel's font and takes the icons off its buttons; call
// once its buttons are added.
void PlainBoxButtons(QMessageBox& box);
