// The whole drawing road from the control panel's field texts: ReadSettings,
// the camera, the mesh with three arbitrary formulas, the sort, the painting,
// and for some inputs the build-up (its pause does nothing here).
//
// Input layout: the first byte holds the mode; the rest is a list of records
// separated by '\n', each a field selector byte followed by the field's text.
// The selector picks one of the sixteen fields, 'a' to 'p' in the order of
// quorvane::PanelFields (EditX1 ... EditRovX, EditRovY, EditRovZ, EditD, the
// light angles, the two spin edits); any other byte picks one as well. Fields that no
// record names keep the form's defaults, so one record is one typed field.
// The mode byte: bits 0 and 4 both set ask for the build-up instead of the
// full redraw (a quarter of all modes; the digits '1', '3', '5' ... do). A
// build-up sorts and paints everything made so far after each of its 161
// strips, as much work as twenty full redraws, so it always gets one of the
// smaller pictures. Bit 1 asks for a full redraw with the defaults afterwards,
// on the same objects, which must succeed and paint what fresh objects paint.
// Each build-up runs a second time for a window that looks only at the end,
// which must leave the same picture, store, counts and fault.
// Bits 2 and 3 choose the picture: the program's 500 x 600 or a smaller one.
// Bits 5 to 7 choose the grid of r and s, drawn on the designed road (sorted,
// on one thread): 0 the designed 80 x 20, the others smaller ones, whose
// drawings take a fraction of the time and meet the same code. The designed
// grid's build-up, the costliest drawing of all, gets only the 1 x 1 picture.
// The redraw with the defaults afterwards keeps the grid and the picture and
// is held against fresh objects that drew the same.
//
// A formula is capped at 128 bytes and a number text at 64, so that even the
// build-up of deeply nested formulas (an evaluation scans its text once per
// group) takes well under a second. FloatFault is the only exception allowed
// out; the road must end (libFuzzer's -timeout), never write outside the
// picture or the store (AddressSanitizer), and a failed check traps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/checked.h"
#include "core/drawing.h"
#include "core/fine_options.h"
#include "core/panel_fields.h"
#include "support/held_facets.h"
#include "support/recording_window.h"

namespace {

using quorvane::TPanelTexts;
using quorvane::test::RecordingWindow;

[[noreturn]] void Finding() { __builtin_trap(); }

constexpr std::size_t kFormulaCap = 128, kNumberCap = 64;

struct Size {
  int32_t width, height;
};
constexpr Size kSizes[] = {{500, 600}, {100, 120}, {31, 37}, {1, 1}};

struct Grid {
  int32_t r, s;
};
constexpr Grid kGrids[] = {{quorvane::DesignedGridR, quorvane::DesignedGridS},
                           {1, 1},
                           {2, 1},
                           {3, 2},
                           {4, 4},
                           {7, 3},
                           {10, 5},
                           {16, 8}};

// The selector's 4 bits name every field of the table.
static_assert(std::size(quorvane::PanelFields) == 16);

TPanelTexts PanelFrom(std::string_view records) {
  TPanelTexts panel;
  while (!records.empty()) {
    const std::size_t end = records.find('\n');
    const std::string_view record = records.substr(0, end);
    records = end == std::string_view::npos ? std::string_view() : records.substr(end + 1);
    if (record.empty()) continue;
    const unsigned index = (static_cast<unsigned char>(record[0]) - 'a') & 15u;
    const quorvane::TPanelField& field = quorvane::PanelFields[index];
    const bool formula = field.Kind == quorvane::TFieldKind::Formula;
    panel.*field.Text = std::string(record.substr(1, formula ? kFormulaCap : kNumberCap));
  }
  return panel;
}

// The drawing's fine options for a grid, on the designed road.
void SetGrid(quorvane::TDrawing& d, Grid grid) {
  quorvane::TFineOptions fine;
  fine.GridR = grid.r;
  fine.GridS = grid.s;
  fine.Road = quorvane::TRoadChoice::Designed;
  d.SetFineOptions(fine);
}

// What fresh objects draw for the defaults with a grid and a picture, once.
const quorvane::TDrawing& DefaultDrawing(unsigned grid, unsigned size) {
  static std::array<std::unique_ptr<quorvane::TDrawing>, std::size(kGrids) * std::size(kSizes)>
      drawings;
  std::unique_ptr<quorvane::TDrawing>& fresh = drawings[grid * std::size(kSizes) + size];
  if (!fresh) {
    fresh = std::make_unique<quorvane::TDrawing>();
    SetGrid(*fresh, kGrids[grid]);
    fresh->SetPictureSize(kSizes[size].width, kSizes[size].height);
    RecordingWindow window;
    fresh->Plocha(TPanelTexts{}, window);
  }
  return *fresh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const TPanelTexts panel =
      PanelFrom(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const bool build_up = (mode & 0x11) == 0x11;
  const bool redraw_after = (mode & 2) != 0;
  const unsigned grid_index = mode >> 5;
  unsigned size_index = (mode >> 2) & 3u;
  if (build_up && size_index == 0) size_index = 1;
  if (build_up && grid_index == 0) size_index = 3;
  const Size picture = kSizes[size_index];

  // The drawing lives as long as the program and is reused by every drawing.
  static quorvane::TDrawing d;
  SetGrid(d, kGrids[grid_index]);
  d.SetPictureSize(picture.width, picture.height);
  RecordingWindow window;
  bool faulted = false;
  std::string fault;
  try {
    if (build_up)
      d.Sroubuj(panel, window);
    else
      d.Plocha(panel, window);
  } catch (const quorvane::FloatFault& f) {
    faulted = true;
    fault = f.what();
  }

  if (d.Facets().Size() < 0 || d.Facets().Size() > d.Facets().Room()) Finding();
  if (d.Picture().Width() != picture.width || d.Picture().Height() != picture.height) Finding();
  if (window.shows > 1 || window.pauses.size() > 1) Finding();
  if (!build_up && window.repaints != (faulted ? 0 : 1)) Finding();
  if (build_up && !faulted && (window.repaints < 1 || window.pauses.size() != 1)) Finding();
  if (window.repaints != d.Stats().Repaints) Finding();

  if (build_up) {
    static quorvane::TDrawing e;
    SetGrid(e, kGrids[grid_index]);
    e.SetPictureSize(picture.width, picture.height);
    RecordingWindow end_only = quorvane::test::EndOnlyWindow();
    std::string end_only_fault;
    try {
      e.Sroubuj(panel, end_only);
    } catch (const quorvane::FloatFault& f) {
      end_only_fault = f.what();
    }
    if (end_only_fault != fault || e.Facets().Size() != d.Facets().Size()) Finding();
    const quorvane::TDrawStats &a = d.Stats(), &b = e.Stats();
    if (a.Frames != b.Frames || a.Repaints != b.Repaints || a.Strips != b.Strips ||
        a.Sorts != b.Sorts || a.Paintings != b.Paintings || a.Triangles != b.Triangles ||
        a.Filled != b.Filled)
      Finding();
    if (!quorvane::test::SameFacets(d.Facets(), e.Facets())) Finding();
    if (!(e.Picture() == d.Picture())) Finding();
  }

  if (redraw_after) {
    const quorvane::TDrawing& fresh = DefaultDrawing(grid_index, size_index);
    RecordingWindow again;
    try {
      d.Plocha(TPanelTexts{}, again);
    } catch (const quorvane::FloatFault&) {
      Finding();  // the defaults always draw
    }
    if (d.Facets().Size() != fresh.Facets().Size() || again.repaints != 1) Finding();
    if (grid_index == 0 && d.Facets().Size() != 1722) Finding();
    if (!quorvane::test::SameFacets(d.Facets(), fresh.Facets())) Finding();
    if (!(d.Picture() == fresh.Picture())) Finding();
  }
  return 0;
}
