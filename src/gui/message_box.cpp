#include "gui/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "gui/fonts.h"

namespace {

// A line longer than this is broken at its blanks, so that a long reason does
// not make a box as wide as the screen.
constexpr qsizetype WrapColumns = 80;

// The line broken at blanks into lines of at most WrapColumns characters. A
// word is never broken (a path keeps its slashes together, and a longer word
// has a line of its own), and a short label ("File:") stays with the word
// after it.
QStringList WrappedLine(const QString& line) {
  if (line.size() <= WrapColumns) return {line};
  QStringList lines;
  QString current;
  bool first = true;
  for (const QString& word : line.split(QLatin1Char(' '))) {
    const bool label = !current.contains(QLatin1Char(' ')) && current.endsWith(QLatin1Char(':')) &&
                       current.size() <= 12;
    if (first) {
      current = word;
      first = false;
    } else if (current.size() + 1 + word.size() <= WrapColumns || label) {
      current += QLatin1Char(' ') + word;
    } else {
      lines << current;
      current = word;
    }
  }
  lines << current;
  return lines;
}

// The text as rich text that shows each line as it is broken here, never by
// the label: Qt would break a path at its slashes.
QString WholeLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n')))
    for (const QString& part : WrappedLine(line)) lines << part.toHtmlEscaped();
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(lines.join("<br>"));
}

}  // namespace

void PlainBoxButtons(QMessageBox& box) {
  box.setFont(DesignFont(10));
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
}

void ShowModalErrorBox(const QString& message, const QString& below) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ErrorBoxCaption), WholeLines(message),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::RichText);
  if (!below.isEmpty()) box.setInformativeText(WholeLines(below));
  PlainBoxButtons(box);
  box.exec();
}
