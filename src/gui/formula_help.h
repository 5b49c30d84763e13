// Help inside the program: a short reference of the formula language in a
// window of its own, and the About box.
#pragma once

#include <QDialog>
#include <QString>
#include <span>

#include "core/panel_fields.h"

class QTextBrowser;
class QWidget;

// A surface to start from: its formulas and the limits of r and s as the
// panel's fields take them.
struct TFormulaExample {
  const char* Name;
  const char* X;
  const char* Y;
  const char* Z;
  const char* R1;
  const char* R2;
  const char* S1;
  const char* S2;
  // A look of the view window's Picture submenu that suits it, as its
  // entries read ("Colour: By z").
  const char* Look;
};
std::span<const TFormulaExample> FormulaExamples();
// The texts with the example's formulas and limits in place of theirs.
quorvane::TPanelTexts WithExample(const TFormulaExample& example, quorvane::TPanelTexts texts = {});

// The reference as HTML: operators, functions and how their names are read,
// numbers and letters, the messages with their English meanings, examples.
QString FormulaLanguageHtml();

// A window that scrolls through the reference; it stays open beside the
// others (not modal).
class TFormulaHelp : public QDialog {
  Q_OBJECT

 public:
  explicit TFormulaHelp(QWidget* parent);
  QTextBrowser* Text;

 signals:
  // The name of example n of FormulaExamples() was clicked.
  void ExampleChosen(int n);
};

// The program's name, version and licence in a modal box.
void ShowAboutBox(QWidget* parent);
