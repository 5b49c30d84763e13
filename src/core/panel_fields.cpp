#include "core/panel_fields.h"

namespace quorvane {

TPanelTexts::TPanelTexts() {
  for (const TPanelField& field : PanelFields) this->*field.Text = field.Default;
}

const TPanelField* FindPanelField(std::string_view name) {
  for (const TPanelField& field : PanelFields)
    if (name == field.Name) return &field;
  return nullptr;
}

}  // namespace quorvane
