// The view state and the operations on the view window's picture: sizing and
// clearing it, the world-to-pixel mapping, lines and filled triangles, the
// camera and the central projection.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "picture.h"

namespace quorvane {

class TDraw3D {
 public:
  // The image's bitmap; ImageWidth x ImageHeight is the image control's size.
  TPicture Picture;
  int32_t ImageWidth = 0, ImageHeight = 0;

  // The colour of the facet being painted.
  uint8_t FaceRed = 0, FaceGreen = 0, FaceBlue = 0;
  // Projection kind; 2 is the central projection.
  uint8_t ProjKind = 0;
  // Light angles (degrees) and the unit vector toward the light.
  double AlfaLight = 0.0, BetaLight = 0.0;
  TPoint3D LightDir;
  // Distance of the eye from the origin; the eye; the picture plane's unit
  // normal toward the eye.
  double CenterDist = 0.0;
  TPoint3D Eye, ViewNormal;
  // World-to-pixel mapping.
  double ScaleX = 0.0, ScaleY = 0.0, ShiftX = 0.0, ShiftY = 0.0;
  // Images in the picture plane of the unit vectors along x, y and z.
  TPlanePoint AxisX, AxisY, AxisZ;
  // World window, parameter limits and steps.
  double X1 = 0.0, X2 = 0.0, Y1 = 0.0, Y2 = 0.0;
  double R1 = 0.0, R2 = 0.0, RStep = 0.0;
  double S1 = 0.0, S2 = 0.0, SStep = 0.0;

  // Sizes the image and its bitmap; the pixels are not cleared.
  void SetPictureSize(int32_t width, int32_t height);
  // Every pixel of the image gets the colour.
  void ClearPicture(uint8_t red, uint8_t green, uint8_t blue);
  // The mapping that takes the corner (x1, y2) to pixel (0, 0) and (x2, y1)
  // to (W, H). Equal edges divide by zero.
  void SetWindow(double x1, double x2, double y1, double y2);
  // The column of u and the row of v, rounded half to even; the invalid
  // operation fault when the result does not fit a 32-bit integer.
  int32_t PixelX(double u) const;
  int32_t PixelY(double v) const;
  // A Bresenham line, drawn only when both ends lie in the picture.
  void DrawLine(const TPixelPoint& p, const TPixelPoint& q, uint8_t red, uint8_t green,
                uint8_t blue);
  // Fills each row of the triangle from its leftmost to its rightmost outline
  // pixel, the outline (DrawLine's three lines P1P2, P2P3, P1P3) included.
  // Returns false, drawing nothing, when its bounding box leaves the bitmap.
  bool FillTriangle(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3,
                    uint8_t red, uint8_t green, uint8_t blue);
  // Whether FillTriangle would draw the triangle: its bounding box lies in
  // the bitmap.
  bool TriangleInPicture(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3) const;

  // Places the eye (written to eye, normally the field Eye) from the
  // horizontal angle alfa, the vertical angle beta (degrees) and the distance,
  // and sets ProjKind, ViewNormal and the axis images.
  void SetCamera(TPoint3D& eye, double alfa, double beta, double distance);
  // The point where the line from the eye through p meets the picture plane.
  void CentralToPlane(const TPoint3D& p, TPoint3D& q) const;
  // Picture-plane coordinates of a point of the plane.
  void Project(const TPoint3D& p, TPlanePoint& uv) const;
  // The pixels of the three corners projected from the eye; faults as the
  // projection and the mapping do.
  void ProjectFacetTriangle(const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3,
                            TPixelPoint& p1, TPixelPoint& p2, TPixelPoint& p3) const;
  // Projects the three corners from the eye and fills the triangle of their
  // pixels. Returns what FillTriangle returned.
  bool DrawFacetTriangle(const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3, uint8_t red,
                         uint8_t green, uint8_t blue);
};

}  // namespace quorvane
