// Help inside the program: a short reference of the formula language in a
// window of its own, and the About box.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;
class QWidget;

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
};

// The program's name, version and licence in a modal box.
void ShowAboutBox(QWidget* parent);
