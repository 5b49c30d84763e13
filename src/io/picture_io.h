// Writing and reading the 24-bit picture as PNG (libpng), BMP (24-bit) or
// PPM (binary P6), the format chosen by the file name's extension.
#pragma once

#include <string>

#include "picture.h"

namespace quorvane {

enum class PictureFormat { Png, Bmp, Ppm, Unknown };

// The format that a path's extension names (case-insensitive .png, .bmp,
// .ppm); Unknown otherwise.
PictureFormat FormatFromPath(const std::string& path);

// Writes the whole picture, pixel for pixel. The file is written to a
// temporary name beside it and renamed over the target only when complete,
// so a failed write leaves an existing file intact. Returns false with a
// readable reason in error on failure.
bool WritePicture(const TPicture& picture, const std::string& path, PictureFormat format,
                  std::string& error);

// Reads a picture written by WritePicture (any of the three formats).
bool ReadPicture(const std::string& path, TPicture& picture, std::string& error);

}  // namespace quorvane
