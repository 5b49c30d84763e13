// Reading mesh files back in the tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace quorvane {

// Readers for what WriteMesh writes. An OBJ face is its corners' vertices;
// faces with other than four corners are refused.
bool ReadObjQuads(const std::string& path, std::vector<std::array<TPoint3D, 4>>& quads,
                  std::string& error);
struct TStlTriangle {
  std::array<float, 3> Normal;
  std::array<std::array<float, 3>, 3> Vertices;
};
bool ReadStl(const std::string& path, std::vector<TStlTriangle>& triangles, std::string& error);

}  // namespace quorvane
