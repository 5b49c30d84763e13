/*
 * Turns a triangle picture, or a run of raster frames, into image files, picking the writer from
 * the path's extension. SVG text and plain raster pictures are produced in this program, while
 * PDF, scaled drawing and animated WebP go through a table of C functions from a shared library
 * that is loaded on first need. For PDF and scaled drawing the picture is first flattened into the
 * module's own structs. PDF and WebP bytes are gathered in memory and written in one atomic step,
 * so a failed export leaves the target path untouched.
 */
#include "export/exporter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "export/export_module.h"
#include "export/svg_document.h"
#include "io/atomic_file.h"
#include "io/picture_io.h"

namespace quorvane {

namespace {

constexpr char ModuleName[] = "quorvane-export.so";

// An empty result means the link could not be read; Load then skips the two places that depend on
// it.
std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// Either api is set and error is empty, or api is null and error says why.
struct LoadedModule {
  const QvExportApi* api = nullptr;
  std::string error;
};

// The first candidate that exists decides the outcome: if it fails to load or does not match, the
// search ends with that error instead of moving on to the next place.
LoadedModule Load() {
  const std::filesystem::path exe_dir = ExecutableDir();
  std::vector<std::filesystem::path> candidates;
  if (!exe_dir.empty()) {
    // Installed: the library directory relative to the executable's, so a
    // moved prefix still finds it. Built: executables lie two levels below
    // the build directory, the module in its lib/quorvane.
    candidates.push_back(exe_dir / QV_EXPORT_MODULE_FROM_BINDIR / ModuleName);
    // An executable in /b/src/tool gives /b/src/tool/../../lib/quorvane, which is /b/lib/quorvane.
    candidates.push_back(exe_dir / "../../lib/quorvane" / ModuleName);
  }
  candidates.push_back(std::filesystem::path(QV_EXPORT_MODULE_INSTALLED) / ModuleName);
  LoadedModule m;
  std::string tried;
  for (const std::filesystem::path& c : candidates) {
    std::error_code ec;
    if (!std::filesystem::exists(c, ec)) {
      tried += (tried.empty() ? "" : ", ") + c.lexically_normal().string();
      continue;
    }
    // RTLD_NOW resolves the module's functions here, so an unmet dependency shows up as a load
    // error and not in the middle of an export. RTLD_LOCAL keeps its symbols from satisfying those
    // of libraries loaded later.
    void* handle = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      m.error = std::string("cannot load the export module: ") + dlerror();
      return m;
    }
    using Entry = const QvExportApi* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, QV_EXPORT_ENTRY));
    const QvExportApi* api = entry ? entry() : nullptr;
    // The abi number is the table's first member, so it can be read before the rest of the layout
    // is trusted.
    if (!api || api->abi != QV_EXPORT_ABI) {
      m.error = "the export module " + c.string() + " does not match this program";
      dlclose(handle);
      return m;
    }
    // Kept loaded for the rest of the run.
    m.api = api;
    return m;
  }
  m.error = std::string("the export module ") + ModuleName + " is not installed (looked in " +
            tried + ")";
  return m;
}

// The filled triangles in the module's terms.
std::vector<QvTriangle> FilledTriangles(const TTrianglePicture& picture) {
  // Order is kept because later triangles paint over earlier ones. Unfilled ones are dropped, so
  // the result may be shorter than picture.Triangles.
  std::vector<QvTriangle> out;
  out.reserve(picture.Triangles.size());
  for (const TPaintedTriangle& t : picture.Triangles) {
    if (!t.Filled) continue;
    QvTriangle q;
    for (int k = 0; k < 3; ++k) {
      q.x[k] = t.Corners[k].x;
      q.y[k] = t.Corners[k].y;
    }
    q.red = t.Colour.red;
    q.green = t.Colour.green;
    q.blue = t.Colour.blue;
    q.smooth = t.Smooth ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
      q.corners[k][0] = t.CornerColours[k].red;
      q.corners[k][1] = t.CornerColours[k].green;
      q.corners[k][2] = t.CornerColours[k].blue;
    }
    out.push_back(q);
  }
  return out;
}

// The scene only borrows the triangle array: the vector must outlive it and stay unchanged while
// it is in use.
QvScene Scene(const TTrianglePicture& picture, const std::vector<QvTriangle>& triangles) {
  return QvScene{
      picture.Width,           picture.Height,   picture.Background.red, picture.Background.green,
      picture.Background.blue, triangles.data(), triangles.size()};
}

// The context must point to a std::string, which collects the pieces in the order they arrive.
int AppendBytes(void* context, const unsigned char* data, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return 1;
}

}  // namespace

OutputKind OutputKindFromPath(const std::string& path) {
  if (FormatFromPath(path) != PictureFormat::Unknown) return OutputKind::Raster;
  // Searching for either character keeps a dot in a directory name from counting: in "out.svg/pic"
  // the last match is the slash, so the kind is Unknown.
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return OutputKind::Unknown;
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (ext == ".svg") return OutputKind::Svg;
  if (ext == ".pdf") return OutputKind::Pdf;
  if (ext == ".webp") return OutputKind::Webp;
  return OutputKind::Unknown;
}

// The scale matters for raster paths only. Above zero, the picture is redrawn from the triangles
// and raster is ignored; otherwise raster is written as it is.
bool WriteDrawnPicture(const std::string& path, const TPicture& raster,
                       const TTrianglePicture& triangles, double scale, std::string& error,
                       std::string* notice) {
  switch (OutputKindFromPath(path)) {
    case OutputKind::Svg:
      return WriteVectorPicture(triangles, path, VectorFormat::Svg, error, notice);
    case OutputKind::Pdf:
      return WriteVectorPicture(triangles, path, VectorFormat::Pdf, error, notice);
    case OutputKind::Raster:
      if (scale > 0.0) {
        if (FormatFromPath(path) == PictureFormat::Png)
          return WriteScaledPng(triangles, scale, path, error, notice);
        error = path + ": a scaled picture is written as PNG only";
        return false;
      }
      return WritePicture(raster, path, FormatFromPath(path), error, notice);
    // Webp ends up here too, since a single picture is not written as an animation.
    default:
      error = path + ": not a picture format";
      return false;
  }
}

const QvExportApi* ExportModule(std::string& error) {
  static std::once_flag once;
  static LoadedModule module;
  // A failed load is remembered as well, so later calls report the same error without searching
  // again.
  std::call_once(once, [] { module = Load(); });
  if (!module.api) error = module.error;
  return module.api;
}

bool WriteVectorPicture(const TTrianglePicture& picture, const std::string& path,
                        VectorFormat format, std::string& error, std::string* notice) {
  // SVG returns before the module is asked for, so it works where the module is not installed.
  if (format == VectorFormat::Svg)
    return WriteBytesAtomically(path, SvgDocument(picture), error, notice);
  const QvExportApi* api = ExportModule(error);
  if (!api) {
    error = path + ": " + error;
    return false;
  }
  const std::vector<QvTriangle> triangles = FilledTriangles(picture);
  const QvScene scene = Scene(picture, triangles);
  std::string bytes;
  char reason[256] = "";
  if (!api->write_vector(&scene, QV_VECTOR_PDF, AppendBytes, &bytes, reason, sizeof reason)) {
    error = path + ": " + reason;
    return false;
  }
  return WriteBytesAtomically(path, bytes, error, notice);
}

bool DrawScaledPicture(const TTrianglePicture& picture, double scale, TPicture& out,
                       std::string& error) {
  const QvExportApi* api = ExportModule(error);
  if (!api) return false;
  const std::vector<QvTriangle> triangles = FilledTriangles(picture);
  const QvScene scene = Scene(picture, triangles);
  // Halves round away from zero: a width of 101 at scale 0.5 is 50.5 and becomes 51. The size is
  // set before drawing because the module fills the rows in place.
  out.SetSize(static_cast<int32_t>(std::lround(picture.Width * scale)),
              static_cast<int32_t>(std::lround(picture.Height * scale)));
  char reason[256] = "";
  if (!api->draw_scaled(&scene, out.Width(), out.Height(), out.ScanLine(0), out.Stride(), reason,
                        sizeof reason)) {
    error = reason;
    return false;
  }
  return true;
}

bool WriteScaledPng(const TTrianglePicture& picture, double scale, const std::string& path,
                    std::string& error, std::string* notice) {
  TPicture scaled;
  if (!DrawScaledPicture(picture, scale, scaled, error)) {
    // DrawScaledPicture reports errors without a path, so it is added here.
    error = path + ": " + error;
    return false;
  }
  return WritePicture(scaled, path, PictureFormat::Png, error, notice);
}

// A non-null animation_ implies that api_ is set, and a module that loaded successfully stays
// loaded, so the call is still valid here.
TWebpAnimation::~TWebpAnimation() {
  if (animation_) api_->webp_free(animation_);
}

bool TWebpAnimation::Add(const TPicture& frame, int32_t duration_ms, std::string& error) {
  char reason[256] = "";
  // The first frame starts the animation and fixes its size. If starting fails, animation_ stays
  // null and the next call tries again with its own frame's size.
  if (!animation_) {
    api_ = ExportModule(error);
    if (!api_) return false;
    width_ = frame.Width();
    height_ = frame.Height();
    animation_ = api_->webp_begin(width_, height_, reason, sizeof reason);
    if (!animation_) {
      error = reason;
      return false;
    }
  }
  // webp_add is given no dimensions and relies on those from webp_begin, so a smaller frame would
  // be read past its end.
  if (frame.Width() != width_ || frame.Height() != height_) {
    error = "the frames of an animation must have one size";
    return false;
  }
  if (!api_->webp_add(animation_, frame.ScanLine(0), frame.Stride(), duration_ms, reason,
                      sizeof reason)) {
    error = reason;
    return false;
  }
  ++frames_;
  return true;
}

// The animation is not released here; that is left to the destructor.
bool TWebpAnimation::Finish(const std::string& path, std::string& error, std::string* notice) {
  if (!animation_) {
    error = path + ": an animation needs at least one frame";
    return false;
  }
  std::string bytes;
  char reason[256] = "";
  if (!api_->webp_finish(animation_, AppendBytes, &bytes, reason, sizeof reason)) {
    error = path + ": " + reason;
    return false;
  }
  return WriteBytesAtomically(path, bytes, error, notice);
}

}  // namespace quorvane
