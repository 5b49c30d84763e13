// The painting of the sorted store for a drawing beyond the designed one:
// the facets are shaded and projected on several threads, then filled far to
// near, each thread writing its own rows; with a depth buffer every pixel
// keeps the nearest surface. Any number of threads gives the same pixels,
// counts, triangles for the sink and first fault; without a depth buffer the
// picture is PaintFacets' own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/draw_stats.h"
#include "core/geometry.h"

namespace quorvane {

class TCamera;
class TDraw3D;
class TDepthBuffer;
class TFacetStore;
class TSurfaceLook;
class ITriangleSink;

// What the paintings of one drawing keep from one to the next: each
// worker's room for its triangles, so that an angle change allocates, and
// first touches, nothing again.
class TFinePaintingScratch {
 public:
  TFinePaintingScratch();
  ~TFinePaintingScratch();
  TFinePaintingScratch(const TFinePaintingScratch&) = delete;
  TFinePaintingScratch& operator=(const TFinePaintingScratch&) = delete;

  // Worker w's room and the room of piece k of a chunk, known to the
  // painting alone.
  struct TWorker;
  struct TPiece;
  std::vector<std::unique_ptr<TWorker>> Workers;
  std::vector<std::unique_ptr<TPiece>> Pieces;
};

struct TFinePainting {
  TDraw3D& View;
  TDrawStats& Stats;
  ITriangleSink* Sink = nullptr;
  // Null for the painting far to near, each triangle over what is there.
  TDepthBuffer* Depth = nullptr;
  int32_t Threads = 1;
  // Null for the designed colours; else the colours of the facets, prepared
  // for the store as it is painted, and with smooth shading the colours at
  // their corners, blended across each triangle.
  const TSurfaceLook* Look = nullptr;
  // Null for a painting that keeps nothing for the next.
  TFinePaintingScratch* Scratch = nullptr;
};

// What PaintFacets does for facets last down to 0, each as the triangles
// (K0, K1, K2) and (K2, K3, K0), the same pixels of each triangle filled;
// with a depth buffer a pixel takes a triangle's colour only when the
// buffer's rule lets it. A fault propagates as PaintFacets raises it, with
// everything before it painted.
void PaintFacetsFine(const TFinePainting& painting, const TFacetStore& facets, int32_t last);

// The nearness of a point seen from the camera's eye, 1 / its depth along
// the view: what a triangle's pixels interpolate linearly, for the central
// projection maps it to the picture linearly. 0 for a point beside or behind
// the eye.
double Nearness(const TCamera& camera, const TPoint3D& p);

}  // namespace quorvane
