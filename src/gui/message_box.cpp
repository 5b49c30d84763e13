#include "gui/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

#include "gui/fonts.h"

void PlainBoxButtons(QMessageBox& box) {
  box.setFont(DesignFont(10));
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
}
