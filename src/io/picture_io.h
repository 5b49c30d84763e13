// Writing the 24-bit picture as PNG, BMP (24-bit) or PPM (binary P6), the
// format chosen by the file name's extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/picture.h"

namespace quorvane {

enum class PictureFormat { Png, Bmp, Ppm, Unknown };

// The format that a path's extension names (case-insensitive .png, .bmp,
// .ppm); Unknown otherwise.
PictureFormat FormatFromPath(const std::string& path);

// Writes the whole picture, pixel for pixel, through WriteFileAtomically: a
// failed write leaves an existing file intact. Returns false with a readable
// reason in error on failure; notice as there.
bool WritePicture(const TPicture& picture, const std::string& path, PictureFormat format,
                  std::string& error, std::string* notice = nullptr);

// The bytes of the picture as a PNG file: 8-bit RGB, unfiltered rows, one
// IDAT chunk compressed by libdeflate at a fast level.
std::vector<uint8_t> EncodePng(const TPicture& picture);

// The bytes of a width x height picture of red, green, blue and alpha bytes
// (rows without padding) as a PNG file of that colour type, framed and
// compressed as EncodePng does.
std::vector<uint8_t> EncodePngRgba(int32_t width, int32_t height, const uint8_t* rgba);

}  // namespace quorvane
