/*
 * Walks PanelFields and reaches each text through its member pointer, so a new row needs no code
 * here.
 */
#include "core/panel_fields.h"

#include "core/text_encoding.h"

namespace quorvane {

TPanelTexts::TPanelTexts() {
  for (const TPanelField& field : PanelFields) this->*field.Text = field.Default;
}

const TPanelField* FindPanelField(std::string_view name) {
  for (const TPanelField& field : PanelFields)
    if (name == field.Name) return &field;
  return nullptr;
}

TPanelTexts Windows1250Texts(const TPanelTexts& utf8) {
  // Starts with the defaults; the loop replaces each field the table lists.
  TPanelTexts texts;
  for (const TPanelField& field : PanelFields)
    texts.*field.Text = Utf8ToWindows1250(utf8.*field.Text);
  return texts;
}

}  // namespace quorvane
