// The export module: the painted triangles drawn with cairo as SVG, PDF or
// an anti-aliased raster, and frames encoded as a lossless animated WebP.
// Built as a shared module and loaded only when one of these exports runs.
#include "export/export_module.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <libdeflate.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

void SetError(char* error, size_t size, const std::string& text) {
  if (size == 0) return;
  std::snprintf(error, size, "%s", text.c_str());
}

// The raster's pixel (i, j) is the point (i, j) of the picture, while cairo's
// pixel (i, j) covers the square from (i, j) to (i + 1, j + 1): half a pixel
// of shift lines the two up.
constexpr double PixelCentre = 0.5;
// Each triangle is also stroked with its own colour, a pixel wide. The raster
// fills a triangle's outline pixels too, so this gives the vector picture
// the raster's coverage, and neighbours overlap instead of leaving the
// anti-aliased hairline of background between them.
constexpr double EdgeWidth = 1.0;

// The most patches one mesh pattern holds: cairo fails a mesh of many
// millions with "out of memory" whatever memory there is, so a longer run
// of smooth triangles is painted as several meshes, one after the other.
constexpr size_t RunPatches = size_t{1} << 20;

// The end of the run of smooth triangles from first: where they stop, or
// RunPatches on.
size_t SmoothRunEnd(const QvScene& scene, size_t first) {
  const size_t most = std::min(scene.count, first + RunPatches);
  size_t end = first;
  while (end < most && scene.triangles[end].smooth) ++end;
  return end;
}

void TrianglePath(cairo_t* cr, const QvTriangle& t) {
  cairo_move_to(cr, t.x[0], t.y[0]);
  cairo_line_to(cr, t.x[1], t.y[1]);
  cairo_line_to(cr, t.x[2], t.y[2]);
  cairo_close_path(cr);
}

// One patch of a mesh: the triangle with the corners' colours.
void AddPatch(cairo_pattern_t* mesh, const double (&x)[3], const double (&y)[3],
              const double (&levels)[3][3]) {
  cairo_mesh_pattern_begin_patch(mesh);
  cairo_mesh_pattern_move_to(mesh, x[0], y[0]);
  cairo_mesh_pattern_line_to(mesh, x[1], y[1]);
  cairo_mesh_pattern_line_to(mesh, x[2], y[2]);
  for (unsigned k = 0; k < 3; ++k)
    cairo_mesh_pattern_set_corner_color_rgb(mesh, k, levels[k][0] / 255.0, levels[k][1] / 255.0,
                                            levels[k][2] / 255.0);
  cairo_mesh_pattern_end_patch(mesh);
}

// Smooth triangles from first on, as long as they run, as the patches of
// one mesh pattern, painted in order: cairo keeps the blend in a PDF as a
// vector shading. A patch is not stroked; a mesh's patches meet without a
// seam. Returns the triangle after the run.
size_t DrawSmoothRun(cairo_t* cr, const QvScene& scene, size_t first) {
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  const size_t end = SmoothRunEnd(scene, first);
  for (size_t i = first; i < end; ++i) {
    const QvTriangle& t = scene.triangles[i];
    double levels[3][3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) levels[k][c] = t.corners[k][c];
    AddPatch(mesh, t.x, t.y, levels);
  }
  cairo_set_source(cr, mesh);
  cairo_paint(cr);
  cairo_pattern_destroy(mesh);
  return end;
}

// The edges of the smooth triangles that lie on an outline: for each
// triangle, bit k set when its side from corner k to corner k + 1 is not
// shared with another smooth triangle lying beyond it. Two triangles that
// meet edge to edge paint that side without a seam; an edge with nothing
// beyond it, or where the surface folds back over itself, is an outline.
std::vector<uint8_t> OutlineEdges(const QvScene& scene) {
  struct EdgeKey {
    double x0, y0, x1, y1;
    bool operator==(const EdgeKey&) const = default;
  };
  struct EdgeHash {
    size_t operator()(const EdgeKey& e) const {
      size_t h = 0;
      for (const double v : {e.x0, e.y0, e.x1, e.y1}) {
        // -0 and 0 are the same end (== says so), so they hash alike: + 0.0
        // makes a -0 a 0.
        const double same = v + 0.0;
        uint64_t bits;
        std::memcpy(&bits, &same, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ULL + (h >> 29);
      }
      return h;
    }
  };
  // Which sides of each edge, going from its lesser end to its greater, the
  // triangles that have it lie on: 1 the left, 2 the right.
  std::unordered_map<EdgeKey, uint8_t, EdgeHash> sides;
  std::vector<uint8_t> outline(scene.count, 0);
  const auto each_edge = [&](auto&& f) {
    for (size_t i = 0; i < scene.count; ++i) {
      const QvTriangle& t = scene.triangles[i];
      if (!t.smooth) continue;
      for (int k = 0; k < 3; ++k) {
        const int a = k, b = (k + 1) % 3, c = (k + 2) % 3;
        const bool ordered = std::pair(t.x[a], t.y[a]) < std::pair(t.x[b], t.y[b]);
        const int from = ordered ? a : b, to = ordered ? b : a;
        const double cross = (t.x[to] - t.x[from]) * (t.y[c] - t.y[from]) -
                             (t.y[to] - t.y[from]) * (t.x[c] - t.x[from]);
        f(i, k, EdgeKey{t.x[from], t.y[from], t.x[to], t.y[to]},
          uint8_t(cross > 0   ? 1
                  : cross < 0 ? 2
                              : 0));
      }
    }
  };
  each_edge([&](size_t, int, const EdgeKey& key, uint8_t side) { sides[key] |= side; });
  each_edge([&](size_t i, int k, const EdgeKey& key, uint8_t side) {
    const uint8_t beyond = side == 1 ? 2 : side == 2 ? 1 : 0;
    if (!(sides[key] & beyond)) outline[i] |= uint8_t(1 << k);
  });
  return outline;
}

// A mesh's patch is drawn without anti-aliasing, so an outline of patches
// alone is jagged. For the anti-aliased raster, a smooth triangle's outline
// edges are first stroked as a flat triangle's are, anti-aliased, the
// colour taken from a patch of the same blend that reaches beyond the
// stroke: the triangle grown about its incentre until its sides lie `reach`
// further out, the colours at the new corners those of the blend's plane
// there, held between the corners' own as the exact picture holds them. A
// triangle too thin to grow that far (to more than five times its size) is
// stroked with its mean colour. Then its own patch is painted over it.
void DrawSmoothTriangle(cairo_t* cr, const QvTriangle& t, uint8_t outline, double reach) {
  double levels[3][3];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) levels[k][c] = t.corners[k][c];
  if (outline != 0) {
    double side[3], perimeter = 0.0;
    for (int k = 0; k < 3; ++k) {
      // The side opposite corner k.
      side[k] =
          std::hypot(t.x[(k + 2) % 3] - t.x[(k + 1) % 3], t.y[(k + 2) % 3] - t.y[(k + 1) % 3]);
      perimeter += side[k];
    }
    const double area2 =
        std::fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]));
    const double inradius = perimeter > 0.0 ? area2 / perimeter : 0.0;
    for (int k = 0; k < 3; ++k)
      if (outline & (1 << k)) {
        cairo_move_to(cr, t.x[k], t.y[k]);
        cairo_line_to(cr, t.x[(k + 1) % 3], t.y[(k + 1) % 3]);
      }
    cairo_pattern_t* grown = nullptr;
    if (inradius * 4.0 >= reach) {
      const double scale = 1.0 + reach / inradius;
      double centre[2] = {0.0, 0.0}, mean[3] = {0.0, 0.0, 0.0}, low[3], high[3];
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min({levels[0][c], levels[1][c], levels[2][c]});
        high[c] = std::max({levels[0][c], levels[1][c], levels[2][c]});
      }
      for (int k = 0; k < 3; ++k) {
        const double w = side[k] / perimeter;
        centre[0] += w * t.x[k];
        centre[1] += w * t.y[k];
        for (int c = 0; c < 3; ++c) mean[c] += w * levels[k][c];
      }
      double x[3], y[3], far[3][3];
      for (int k = 0; k < 3; ++k) {
        x[k] = centre[0] + scale * (t.x[k] - centre[0]);
        y[k] = centre[1] + scale * (t.y[k] - centre[1]);
        for (int c = 0; c < 3; ++c)
          far[k][c] = std::clamp(mean[c] + scale * (levels[k][c] - mean[c]), low[c], high[c]);
      }
      grown = cairo_pattern_create_mesh();
      AddPatch(grown, x, y, far);
      cairo_set_source(cr, grown);
    } else {
      cairo_set_source_rgb(cr, t.red / 255.0, t.green / 255.0, t.blue / 255.0);
    }
    cairo_stroke(cr);
    if (grown) cairo_pattern_destroy(grown);
  }
  cairo_pattern_t* own = cairo_pattern_create_mesh();
  AddPatch(own, t.x, t.y, levels);
  cairo_set_source(cr, own);
  cairo_paint(cr);
  cairo_pattern_destroy(own);
}

// Draws the scene; pixel is the size of one pixel of the result in the
// scene's units, or 0 for a vector document.
void DrawScene(cairo_t* cr, const QvScene& scene, double pixel) {
  cairo_set_source_rgb(cr, scene.red / 255.0, scene.green / 255.0, scene.blue / 255.0);
  cairo_rectangle(cr, 0, 0, scene.width, scene.height);
  cairo_fill(cr);
  cairo_translate(cr, PixelCentre, PixelCentre);
  cairo_set_line_width(cr, EdgeWidth);
  // Round joins: a mitre on a thin sliver would reach far beyond it.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The stroke reaches half its width beyond the triangle; a pixel of the
  // result takes its colour at its centre, up to half a pixel further.
  const double reach = EdgeWidth / 2.0 + pixel / 2.0;
  const std::vector<uint8_t> outline = pixel > 0.0 ? OutlineEdges(scene) : std::vector<uint8_t>();
  for (size_t i = 0; i < scene.count; ++i) {
    const QvTriangle& t = scene.triangles[i];
    if (t.smooth && pixel == 0.0) {
      i = DrawSmoothRun(cr, scene, i) - 1;
      continue;
    }
    if (t.smooth) {
      DrawSmoothTriangle(cr, t, outline[i], reach);
      continue;
    }
    TrianglePath(cr, t);
    cairo_set_source_rgb(cr, t.red / 255.0, t.green / 255.0, t.blue / 255.0);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  }
}

struct Stream {
  QvWriteBytes write;
  void* context;
};

cairo_status_t WriteStream(void* closure, const unsigned char* data, unsigned int length) {
  const Stream* s = static_cast<const Stream*>(closure);
  return s->write(s->context, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool CheckScene(const QvScene* scene, char* error, size_t error_size) {
  if (scene->width <= 0 || scene->height <= 0 || (scene->count > 0 && !scene->triangles)) {
    SetError(error, error_size, "empty picture");
    return false;
  }
  return true;
}

// The smooth triangles' runs, first and end, in the order they are drawn:
// each is one mesh pattern, and one shading of the PDF.
std::vector<std::pair<size_t, size_t>> SmoothRuns(const QvScene& scene) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < scene.count; ++i) {
    if (!scene.triangles[i].smooth) continue;
    const size_t end = SmoothRunEnd(scene, i);
    runs.emplace_back(i, end);
    i = end - 1;
  }
  return runs;
}

// A run of smooth triangles as a free-form triangle mesh (ShadingType 4):
// each vertex a flag byte, x and y in 24 bits over the box [x0, x1] x
// [y0, y1], and its colour in three bytes, as the corners give it. A
// triangle that shares an edge with the one before (the second triangle of
// a facet shares the first's diagonal) adds one vertex, flagged 1 or 2 for
// which edge; any other starts anew with three.
std::string TriangleMesh(const QvScene& scene, size_t first, size_t end, double x0, double x1,
                         double y0, double y1) {
  struct Vertex {
    double x, y;
    uint8_t rgb[3];
    bool operator==(const Vertex& o) const {
      return x == o.x && y == o.y && std::memcmp(rgb, o.rgb, 3) == 0;
    }
  };
  std::string out;
  out.reserve((end - first) * 24);
  const auto put = [&](uint8_t flag, const Vertex& v) {
    const auto coordinate = [](double value, double low, double high) {
      const double q = std::round((value - low) / (high - low) * 16777215.0);
      return uint32_t(std::clamp(q, 0.0, 16777215.0));
    };
    const uint32_t x = coordinate(v.x, x0, x1), y = coordinate(v.y, y0, y1);
    const char bytes[10] = {char(flag),     char(x >> 16), char(x >> 8), char(x),
                            char(y >> 16),  char(y >> 8),  char(y),      char(v.rgb[0]),
                            char(v.rgb[1]), char(v.rgb[2])};
    out.append(bytes, sizeof bytes);
  };
  Vertex last[3];  // the mesh's previous triangle, va, vb, vc
  bool any = false;
  for (size_t i = first; i < end; ++i) {
    const QvTriangle& t = scene.triangles[i];
    Vertex v[3];
    for (int k = 0; k < 3; ++k) {
      v[k].x = t.x[k];
      v[k].y = t.y[k];
      std::memcpy(v[k].rgb, t.corners[k], 3);
    }
    // The corner of v beyond the edge {a, b}, if v has that edge.
    const auto beyond = [&](const Vertex& a, const Vertex& b) -> const Vertex* {
      for (int k = 0; k < 3; ++k)
        if ((v[(k + 1) % 3] == a && v[(k + 2) % 3] == b) ||
            (v[(k + 1) % 3] == b && v[(k + 2) % 3] == a))
          return &v[k];
      return nullptr;
    };
    const Vertex* d = nullptr;
    if (any && (d = beyond(last[1], last[2]))) {
      put(1, *d);
      const Vertex next[3] = {last[1], last[2], *d};
      std::copy(next, next + 3, last);
    } else if (any && (d = beyond(last[0], last[2]))) {
      put(2, *d);
      const Vertex next[3] = {last[0], last[2], *d};
      std::copy(next, next + 3, last);
    } else {
      for (int k = 0; k < 3; ++k) put(0, v[k]);
      std::copy(v, v + 3, last);
    }
    any = true;
  }
  return out;
}

// The number after key in text's [begin, end), or nan.
double NumberAfter(const std::string& text, size_t begin, size_t end, const char* key) {
  const size_t at = text.find(key, begin);
  if (at == std::string::npos || at >= end) return std::nan("");
  return std::strtod(text.c_str() + at + std::strlen(key), nullptr);
}

// The bytes in the zlib format that FlateDecode reads, compressed by
// libdeflate as the PNG writer compresses, at a slower, smaller level; empty
// when that fails.
constexpr int ShadingLevel = 9;
std::string ZlibStream(const std::string& bytes) {
  libdeflate_compressor* const compressor = libdeflate_alloc_compressor(ShadingLevel);
  if (compressor == nullptr) return {};
  std::string packed(libdeflate_zlib_compress_bound(compressor, bytes.size()), '\0');
  packed.resize(libdeflate_zlib_compress(compressor, bytes.data(), bytes.size(), packed.data(),
                                         packed.size()));
  libdeflate_free_compressor(compressor);
  return packed;
}

// cairo writes each mesh pattern as a tensor-product patch mesh
// (ShadingType 7), a triangle a patch of 16 points in 32-bit coordinates and
// four 16-bit colours, uncompressed: 153 bytes a triangle. Each such shading
// is written again as the same triangles in a free-form triangle mesh,
// compressed: the same blend, as exact (8-bit colours are what the corners
// have; a coordinate to a 16-millionth of the run's box), at a tenth of the
// size or less. The objects after it move, so the cross-reference table is
// written anew. Anything not as expected (another cairo, another layout)
// leaves the document as cairo wrote it.
void CompactShadings(std::string& pdf, const QvScene& scene) {
  const std::vector<std::pair<size_t, size_t>> runs = SmoothRuns(scene);
  if (runs.empty()) return;
  const size_t startxref = pdf.rfind("startxref\n");
  if (startxref == std::string::npos) return;
  const size_t xref = size_t(std::strtoull(pdf.c_str() + startxref + 10, nullptr, 10));
  if (xref >= startxref || pdf.compare(xref, 7, "xref\n0 ") != 0) return;
  char* after = nullptr;
  const size_t objects = size_t(std::strtoull(pdf.c_str() + xref + 7, &after, 10));
  const size_t table = size_t(after - pdf.c_str()) + 1;  // past the line's end
  constexpr size_t Entry = 20;
  if (*after != '\n' || objects < 2 || table + objects * Entry > startxref) return;
  // The shadings cairo wrote, in the file's order.
  struct Shading {
    size_t begin, end;  // the object, "N 0 obj" to past "endobj\n"
  };
  std::vector<std::pair<size_t, size_t>> in_order;  // offset, object number
  for (size_t n = 1; n < objects; ++n) {
    const size_t line = table + n * Entry;
    if (pdf[line + 17] != 'n') continue;
    in_order.emplace_back(size_t(std::strtoull(pdf.c_str() + line, nullptr, 10)), n);
  }
  std::sort(in_order.begin(), in_order.end());
  std::vector<Shading> shadings;
  for (const auto& [offset, n] : in_order) {
    const std::string head = std::to_string(n) + " 0 obj\n";
    if (offset >= xref || pdf.compare(offset, head.size(), head) != 0) return;
    const size_t stream = pdf.find("stream\n", offset);
    const size_t endobj = pdf.find("endobj\n", offset);
    if (endobj == std::string::npos) return;
    if (stream == std::string::npos || stream > endobj) continue;
    if (pdf.find("/ShadingType 7", offset) > stream) continue;
    const double length = NumberAfter(pdf, offset, stream, "/Length ");
    if (!(length >= 0 && length < double(xref))) return;
    const size_t close = pdf.find("endobj\n", stream + 7 + size_t(length));
    if (close == std::string::npos || close >= xref) return;
    shadings.push_back({offset, close + 7});
  }
  if (shadings.size() != runs.size()) return;
  // The new objects, each checked against its run: cairo's patch count.
  std::vector<std::string> written;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto [first, end] = runs[k];
    const Shading& s = shadings[k];
    if (NumberAfter(pdf, s.begin, s.end, "/Length ") != 153.0 * double(end - first)) return;
    double x0 = scene.triangles[first].x[0], x1 = x0, y0 = scene.triangles[first].y[0], y1 = y0;
    for (size_t i = first; i < end; ++i)
      for (int c = 0; c < 3; ++c) {
        x0 = std::min(x0, scene.triangles[i].x[c]);
        x1 = std::max(x1, scene.triangles[i].x[c]);
        y0 = std::min(y0, scene.triangles[i].y[c]);
        y1 = std::max(y1, scene.triangles[i].y[c]);
      }
    // Whole numbers, which the reader takes exactly as they are meant.
    x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1) + 1.0, y1 = std::ceil(y1) + 1.0;
    if (!(std::fabs(x0) < 1e9 && std::fabs(x1) < 1e9 && std::fabs(y0) < 1e9 && std::fabs(y1) < 1e9))
      return;
    const std::string mesh = TriangleMesh(scene, first, end, x0, x1, y0, y1);
    std::string packed = ZlibStream(mesh);
    if (packed.empty()) return;
    const size_t number_end = pdf.find(' ', s.begin);
    char dict[400];
    std::snprintf(dict, sizeof dict,
                  "%s 0 obj\n<< /ShadingType 4\n   /ColorSpace /DeviceRGB\n"
                  "   /BitsPerCoordinate 24\n   /BitsPerComponent 8\n   /BitsPerFlag 8\n"
                  "   /Decode [%.0f %.0f %.0f %.0f 0 1 0 1 0 1]\n   /Filter /FlateDecode\n"
                  "   /Length %zu\n>>\nstream\n",
                  pdf.substr(s.begin, number_end - s.begin).c_str(), x0, x1, y0, y1, packed.size());
    written.push_back(dict + packed + "\nendstream\nendobj\n");
  }
  // The document with the new objects, every offset after one moved on.
  std::string out;
  out.reserve(pdf.size());
  size_t from = 0;
  std::vector<std::pair<size_t, long long>> moved;  // from this old offset on, by this much
  long long shift = 0;
  for (size_t k = 0; k < shadings.size(); ++k) {
    out.append(pdf, from, shadings[k].begin - from);
    out += written[k];
    from = shadings[k].end;
    shift += (long long)written[k].size() - (long long)(shadings[k].end - shadings[k].begin);
    moved.emplace_back(from, shift);
  }
  out.append(pdf, from, xref - from);
  const auto new_offset = [&](size_t old) {
    long long by = 0;
    for (const auto& [at, s] : moved)
      if (old >= at) by = s;
    return size_t((long long)old + by);
  };
  out.append(pdf, xref, table - xref);
  for (size_t n = 0; n < objects; ++n) {
    std::string line = pdf.substr(table + n * Entry, Entry);
    if (line[17] == 'n') {
      char digits[11];
      std::snprintf(digits, sizeof digits, "%010zu",
                    new_offset(size_t(std::strtoull(line.c_str(), nullptr, 10))));
      line.replace(0, 10, digits);
    }
    out += line;
  }
  out.append(pdf, table + objects * Entry, startxref - (table + objects * Entry));
  out += "startxref\n" + std::to_string(new_offset(xref)) + "\n%%EOF\n";
  pdf.swap(out);
}

// A build that sets SOURCE_DATE_EPOCH (seconds since 1970, UTC) asks for
// files that depend on their content only: the PDF's creation date
// is then that time instead of the clock's.
void SetReproducibleDate(cairo_surface_t* surface) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(epoch, &end, 10);
  if (errno != 0 || *end != '\0' || seconds < 0) return;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) return;
  char date[32];
  if (std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return;
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
}

int WriteVector(const QvScene* scene, int kind, QvWriteBytes write, void* context, char* error,
                size_t error_size) {
  if (!CheckScene(scene, error, error_size)) return 0;
  std::string bytes;
  Stream stream{[](void* into, const unsigned char* data, size_t size) {
                  static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data),
                                                          size);
                  return 1;
                },
                &bytes};
  cairo_surface_t* surface = nullptr;
  // The SVG is written by the program itself (export/svg_document.h).
  if (kind == QV_VECTOR_PDF) {
    surface =
        cairo_pdf_surface_create_for_stream(WriteStream, &stream, scene->width, scene->height);
    SetReproducibleDate(surface);
  } else {
    SetError(error, error_size, "unknown vector format");
    return 0;
  }
  cairo_t* cr = cairo_create(surface);
  DrawScene(cr, *scene, 0.0);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the document through the stream.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    SetError(error, error_size, cairo_status_to_string(status));
    return 0;
  }
  CompactShadings(bytes, *scene);
  if (!write(context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
    SetError(error, error_size, "write failed");
    return 0;
  }
  return 1;
}

int DrawScaled(const QvScene* scene, int32_t out_width, int32_t out_height, uint8_t* bgr,
               size_t stride, char* error, size_t error_size) {
  if (!CheckScene(scene, error, error_size)) return 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out_width, out_height);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    const double sx = double(out_width) / scene->width, sy = double(out_height) / scene->height;
    cairo_scale(cr, sx, sy);
    DrawScene(cr, *scene, 1.0 / std::min(sx, sy));
    status = cairo_status(cr);
    cairo_destroy(cr);
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    SetError(error, error_size, cairo_status_to_string(status));
    return 0;
  }
  cairo_surface_flush(surface);
  // RGB24 keeps a pixel in a native 32-bit word: 0x00RRGGBB.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int src_stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < out_height; ++y) {
    const unsigned char* src = data + size_t(src_stride) * size_t(y);
    uint8_t* dst = bgr + stride * size_t(y);
    for (int32_t x = 0; x < out_width; ++x) {
      uint32_t word;
      std::memcpy(&word, src + 4 * size_t(x), 4);
      dst[3 * x] = uint8_t(word);
      dst[3 * x + 1] = uint8_t(word >> 8);
      dst[3 * x + 2] = uint8_t(word >> 16);
    }
  }
  cairo_surface_destroy(surface);
  return 1;
}

}  // namespace

struct QvWebpAnimation {
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config;
  WebPPicture picture;
  int32_t width = 0, height = 0;
  int timestamp = 0;
};

namespace {

void FreeWebp(QvWebpAnimation* a) {
  if (!a) return;
  WebPPictureFree(&a->picture);
  if (a->encoder) WebPAnimEncoderDelete(a->encoder);
  delete a;
}

QvWebpAnimation* WebpBegin(int32_t width, int32_t height, char* error, size_t error_size) {
  auto* a = new (std::nothrow) QvWebpAnimation;
  if (!a) {
    SetError(error, error_size, "out of memory");
    return nullptr;
  }
  a->width = width;
  a->height = height;
  WebPAnimEncoderOptions options;
  bool ok = WebPAnimEncoderOptionsInit(&options) && WebPConfigInit(&a->config) &&
            WebPPictureInit(&a->picture);
  if (ok) {
    options.anim_params.loop_count = 0;  // for ever
    // Lossless frames only, each a key frame now and then for seeking.
    options.allow_mixed = 0;
    // Lossless at a low effort: the pictures are flat colour areas, which
    // compress well even so, and a build-up has 81 frames.
    ok = WebPConfigLosslessPreset(&a->config, 1) && WebPValidateConfig(&a->config);
  }
  if (ok) {
    a->encoder = WebPAnimEncoderNew(width, height, &options);
    a->picture.use_argb = 1;
    a->picture.width = width;
    a->picture.height = height;
    ok = a->encoder && WebPPictureAlloc(&a->picture);
  }
  if (!ok) {
    SetError(error, error_size, "cannot start the WebP encoder");
    FreeWebp(a);
    return nullptr;
  }
  return a;
}

int WebpAdd(QvWebpAnimation* a, const uint8_t* bgr, size_t stride, int32_t duration_ms, char* error,
            size_t error_size) {
  if (!WebPPictureImportBGR(&a->picture, bgr, int(stride)) ||
      !WebPAnimEncoderAdd(a->encoder, &a->picture, a->timestamp, &a->config)) {
    SetError(error, error_size,
             std::string("WebP encoding failed: ") + WebPAnimEncoderGetError(a->encoder));
    return 0;
  }
  a->timestamp += duration_ms;
  return 1;
}

int WebpFinish(QvWebpAnimation* a, QvWriteBytes write, void* context, char* error,
               size_t error_size) {
  // A last, empty addition gives the last frame its duration.
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAdd(a->encoder, nullptr, a->timestamp, nullptr) ||
      !WebPAnimEncoderAssemble(a->encoder, &data)) {
    SetError(error, error_size,
             std::string("WebP encoding failed: ") + WebPAnimEncoderGetError(a->encoder));
    WebPDataClear(&data);
    return 0;
  }
  const int ok = write(context, data.bytes, data.size);
  WebPDataClear(&data);
  if (!ok) SetError(error, error_size, "write failed");
  return ok;
}

const QvExportApi Api = {QV_EXPORT_ABI, WriteVector, DrawScaled, WebpBegin,
                         WebpAdd,       WebpFinish,  FreeWebp};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QvExportApi* quorvane_export_api(void) {
  return &Api;
}
