// Reading back the mesh files that WriteMesh writes, for the tests.
#include "support/mesh_read.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace quorvane {

namespace {

// An empty file gives empty bytes and true, so each reader judges the contents itself.
bool Slurp(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// Works in two passes: the lines are parsed into vertices and faces, then the faces are resolved,
// so a face may name a vertex from a later line. After a parse error quads is untouched; after a
// missing vertex it holds the faces resolved before that one.
bool ReadObjQuads(const std::string& path, std::vector<std::array<TPoint3D, 4>>& quads,
                  std::string& error) {
  std::string text;
  if (!Slurp(path, text, error)) return false;
  std::vector<TPoint3D> vertices;
  std::vector<std::array<std::size_t, 4>> faces;
  std::size_t pos = 0, line_no = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const char* p = line.data() + 1;
    const char* const stop = line.data() + line.size();
    // std::from_chars does not pass over leading blanks, so this runs before each number.
    auto skip = [&] {
      while (p < stop && *p == ' ') ++p;
    };
    const auto bad = [&] {
      error = path + ":" + std::to_string(line_no) + ": not a vertex or a quad";
      return false;
    };
    if (line.size() > 1 && line[0] == 'v' && line[1] == ' ') {
      double xyz[3];
      for (double& v : xyz) {
        skip();
        const auto r = std::from_chars(p, stop, v);
        if (r.ec != std::errc()) return bad();
        p = r.ptr;
      }
      vertices.push_back({xyz[0], xyz[1], xyz[2]});
    } else if (line.size() > 1 && line[0] == 'f' && line[1] == ' ') {
      std::array<std::size_t, 4> face{};
      for (std::size_t& v : face) {
        skip();
        const auto r = std::from_chars(p, stop, v);
        // OBJ counts vertices from 1, and a zero would wrap round in face[k] - 1 below. The
        // unsigned parse also refuses a minus sign.
        if (r.ec != std::errc() || v == 0) return bad();
        p = r.ptr;
      }
      skip();
      // A fifth corner, or a corner written as 1/2/3, leaves text here and is refused.
      if (p != stop) return bad();
      faces.push_back(face);
    } else {
      return bad();
    }
  }
  quads.clear();
  for (const auto& face : faces) {
    std::array<TPoint3D, 4> quad;
    for (std::size_t k = 0; k < 4; ++k) {
      if (face[k] > vertices.size()) {
        error = path + ": a face names a vertex that does not exist";
        return false;
      }
      quad[k] = vertices[face[k] - 1];
    }
    quads.push_back(quad);
  }
  return true;
}

bool ReadStl(const std::string& path, std::vector<TStlTriangle>& triangles, std::string& error) {
  std::string bytes;
  if (!Slurp(path, bytes, error)) return false;
  // 80 bytes of header and 4 of triangle count come before the first triangle.
  if (bytes.size() < 84) {
    error = path + ": too short for a binary STL file";
    return false;
  }
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  // A triangle takes 50 bytes: 12 of normal, 36 of vertices and 2 that are not read. Two triangles
  // make a file of 184 bytes. Checked before the resize, so the count cannot ask for more
  // triangles than the file holds.
  if ((bytes.size() - 84) / 50 != count || (bytes.size() - 84) % 50 != 0) {
    error = path + ": the triangle count does not match the file's size";
    return false;
  }
  triangles.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* t = bytes.data() + 84 + 50 * std::size_t{i};
    std::memcpy(triangles[i].Normal.data(), t, 12);
    for (std::size_t k = 0; k < 3; ++k)
      std::memcpy(triangles[i].Vertices[k].data(), t + 12 + 12 * k, 12);
  }
  return true;
}

}  // namespace quorvane
