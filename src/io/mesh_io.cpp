/*
 * Turns a surface's four-cornered facets into the bytes of a mesh file and hands them to the
 * atomic writer. A caller gets the format from the path, filters the store with SelectMeshFacets,
 * then passes the kept facets to WriteMesh, which builds the whole file in memory before writing.
 * The two encoders share no state; only the STL one can drop facets, and it reports how many.
 */
#include "io/mesh_io.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "io/atomic_file.h"

namespace quorvane {

namespace {

static_assert(std::endian::native == std::endian::little,
              "binary STL is little-endian; this writer copies floats as they lie");

bool HoldsFailureValue(const TFacet& f) {
  for (const TPoint3D& c : f.Corners)
    if (c.x == FailureValue || c.y == FailureValue || c.z == FailureValue) return true;
  return false;
}

// Guards the casts to float in EncodeStl, since converting a double beyond float's range is
// undefined. Infinities fail the test; a NaN compares false and passes.
bool FitsFloat(const TFacet& f) {
  constexpr double max = std::numeric_limits<float>::max();
  for (const TPoint3D& c : f.Corners)
    if (std::fabs(c.x) > max || std::fabs(c.y) > max || std::fabs(c.z) > max) return false;
  return true;
}

void AppendNumber(std::string& out, double v) {
  char buf[32];
  // Gives the shortest text that reads back as the same double (0.1 becomes "0.1"), in any locale.
  // The longest such text is 24 characters, so the buffer always suffices.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string EncodeObj(const std::vector<TFacet>& facets) {
  std::string out = "# Quorvane surface: " + std::to_string(facets.size()) + " facets\n";
  for (const TFacet& f : facets)
    for (const TPoint3D& c : f.Corners) {
      out += "v ";
      AppendNumber(out, c.x);
      out += ' ';
      AppendNumber(out, c.y);
      out += ' ';
      AppendNumber(out, c.z);
      out += '\n';
    }
  for (std::size_t i = 0; i < facets.size(); ++i) {
    // OBJ numbers vertices from 1, and the loop above wrote four per facet without sharing: facet
    // 1 gets "f 5 6 7 8".
    const std::size_t v = 4 * i + 1;
    out += "f " + std::to_string(v) + ' ' + std::to_string(v + 1) + ' ' + std::to_string(v + 2) +
           ' ' + std::to_string(v + 3) + '\n';
  }
  return out;
}

void PutFloat(std::string& out, float v) {
  char bytes[4];
  std::memcpy(bytes, &v, 4);
  out.append(bytes, 4);
}

// The unit normal of the triangle a, b, c by the right hand, (b - a) x (c - a);
// zero for a degenerate triangle.
std::array<float, 3> UnitNormal(const TPoint3D& a, const TPoint3D& b, const TPoint3D& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The negated test also catches a NaN length, which "length <= 0.0" would let through to the
  // division.
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
  return {static_cast<float>(nx / length), static_cast<float>(ny / length),
          static_cast<float>(nz / length)};
}

std::string EncodeStl(const std::vector<TFacet>& facets, int32_t& out_of_range) {
  out_of_range = 0;
  std::string body;
  uint32_t triangles = 0;
  for (const TFacet& f : facets) {
    // A facet is dropped whole, so the triangle count stays twice the number of facets kept.
    if (!FitsFloat(f)) {
      ++out_of_range;
      continue;
    }
    const auto& k = f.Corners;
    for (const auto& t : {std::array{k[0], k[1], k[2]}, std::array{k[2], k[3], k[0]}}) {
      // Each half gets its own normal, as the four corners need not lie in one plane.
      for (const float n : UnitNormal(t[0], t[1], t[2])) PutFloat(body, n);
      for (const TPoint3D& p : t) {
        PutFloat(body, static_cast<float>(p.x));
        PutFloat(body, static_cast<float>(p.y));
        PutFloat(body, static_cast<float>(p.z));
      }
      body.append(2, '\0');  // attribute byte count
      ++triangles;
    }
  }
  // The header must not begin with "solid", which marks the text form.
  std::string out = "Quorvane surface mesh, binary STL";
  // The header is exactly 80 bytes, which puts the count at offset 80 and the first 50-byte
  // triangle at 84.
  out.resize(80, ' ');
  char count[4];
  std::memcpy(count, &triangles, 4);
  out.append(count, 4);
  return out + body;
}

}  // namespace

MeshFormat MeshFormatFromPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory, as in "out.stl/mesh", which has no
  // extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return MeshFormat::Unknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "obj") return MeshFormat::Obj;
  if (ext == "stl") return MeshFormat::Stl;
  return MeshFormat::Unknown;
}

TMeshFacets SelectMeshFacets(const TFacetStore& facets, bool with_ribbon) {
  TMeshFacets mesh;
  for (const TFacet& f : facets) {
    // The ribbon test comes first, so a left-out ribbon facet with a failed corner counts in
    // Ribbon, not in Failed.
    if (!with_ribbon && IsAxisRibbonFacet(f)) {
      ++mesh.Ribbon;
    } else if (HoldsFailureValue(f)) {
      ++mesh.Failed;
    } else {
      mesh.Facets.push_back(f);
    }
  }
  return mesh;
}

bool WriteMesh(const std::vector<TFacet>& facets, const std::string& path, MeshFormat format,
               int32_t& out_of_range, std::string& error, std::string* notice) {
  out_of_range = 0;
  if (notice) notice->clear();
  if (format == MeshFormat::Unknown) {
    error = path + ": the extension names no mesh format (.obj or .stl)";
    return false;
  }
  // Dropped facets don't make the write fail; a caller learns of them only from out_of_range.
  const std::string bytes =
      format == MeshFormat::Obj ? EncodeObj(facets) : EncodeStl(facets, out_of_range);
  return WriteBytesAtomically(path, bytes, error, notice);
}

}  // namespace quorvane
