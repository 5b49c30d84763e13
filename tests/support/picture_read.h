// Reading pictures back in the tests: what WritePicture wrote, in any of its
// three formats, into a picture of the same layout.
#pragma once

#include <string>

#include "core/picture.h"

namespace quorvane {

// Reads a picture written by WritePicture (PNG, BMP or PPM, told apart by the
// file's first bytes). Returns false with a readable reason in error.
bool ReadPicture(const std::string& path, TPicture& picture, std::string& error);

}  // namespace quorvane
