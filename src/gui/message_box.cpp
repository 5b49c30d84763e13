#include "gui/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "gui/fonts.h"

void PlainBoxButtons(QMessageBox& box) {
  box.setFont(DesignFont(10));
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
}

void ShowModalErrorBox(const QString& message) {
  // Each line of the message stays whole (a path is never broken at its
  // slashes); the box grows to the longest line instead.
  QStringList lines = message.split(QLatin1Char('\n'));
  for (QString& line : lines) line = line.toHtmlEscaped();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ErrorBoxCaption),
                  QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(lines.join("<br>")),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::RichText);
  PlainBoxButtons(box);
  box.exec();
}
