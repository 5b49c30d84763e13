// Pictures beyond the exact raster, drawn from the painter's triangles: SVG,
// PDF and anti-aliased PNG at any scale; and lossless animated WebP of
// pictures. The work is done by the export module, loaded on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/picture.h"
#include "core/triangle_sink.h"

struct QvExportApi;
struct QvWebpAnimation;

namespace quorvane {

enum class VectorFormat { Svg, Pdf };

// What a file name's extension asks for: the exact raster (.png, .bmp,
// .ppm), the painted triangles (.svg, .pdf), or an animation (.webp).
enum class OutputKind { Raster, Svg, Pdf, Webp, Unknown };
OutputKind OutputKindFromPath(const std::string& path);

// The export module, loaded on the first call; null with a reason in error
// when it cannot be. Looked for beside the executable's install layout, in
// the build tree and in the install prefix.
const QvExportApi* ExportModule(std::string& error);

// The triangles that the raster filled, drawn over the background at the
// picture's size, each with a thin edge of its own colour so neighbours meet
// without seams. Written as WritePicture writes (notice as there).
bool WriteVectorPicture(const TTrianglePicture& picture, const std::string& path,
                        VectorFormat format, std::string& error, std::string* notice = nullptr);

// The same drawing anti-aliased at scale times the picture's size (each side
// rounded to whole pixels).
bool DrawScaledPicture(const TTrianglePicture& picture, double scale, TPicture& out,
                       std::string& error);
// DrawScaledPicture written as a PNG, as WritePicture writes.
bool WriteScaledPng(const TTrianglePicture& picture, double scale, const std::string& path,
                    std::string& error, std::string* notice = nullptr);

// The picture that a file name asks for: the exact raster in its format, or
// with a scale the triangles anti-aliased as PNG; or the triangles as SVG or
// PDF. Written as WritePicture writes.
bool WriteDrawnPicture(const std::string& path, const TPicture& raster,
                       const TTrianglePicture& triangles, double scale, std::string& error,
                       std::string* notice = nullptr);

// A lossless animated WebP that loops for ever, written atomically by
// Finish. Frames are encoded as they come.
class TWebpAnimation {
 public:
  TWebpAnimation() = default;
  TWebpAnimation(const TWebpAnimation&) = delete;
  TWebpAnimation& operator=(const TWebpAnimation&) = delete;
  ~TWebpAnimation();
  // Every frame must have the size of the first.
  bool Add(const TPicture& frame, int32_t duration_ms, std::string& error);
  int32_t Frames() const { return frames_; }
  bool Finish(const std::string& path, std::string& error, std::string* notice = nullptr);

 private:
  const QvExportApi* api_ = nullptr;
  QvWebpAnimation* animation_ = nullptr;
  int32_t width_ = 0, height_ = 0, frames_ = 0;
};

}  // namespace quorvane
