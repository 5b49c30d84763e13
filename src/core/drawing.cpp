#include "drawing.h"

#include "settings.h"

namespace quorvane {

TDrawing::TDrawing() { Draw3D.SetPictureSize(500, 600); }

std::string TDrawing::SetY2(std::string_view edit_x1, std::string_view edit_x2,
                            std::string_view edit_y1, int32_t client_width, int32_t client_height) {
  return quorvane::SetY2(edit_x1, edit_x2, edit_y1, client_width, client_height, Draw3D);
}

void TDrawing::ResetResults() {
  FacetCount = 0;
  Stats = TDrawStats{};
  Reports = {};
  Fault.reset();
}

}  // namespace quorvane
