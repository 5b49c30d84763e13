/* The plain C boundary between the tools and the export module, which holds
   everything that needs cairo or libwebp. The module is loaded with dlopen
   only when such an export runs, so drawing the exact picture never pays for
   loading those libraries. */
#ifndef QUORVANE_EXPORT_MODULE_H
#define QUORVANE_EXPORT_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a type or function below changes. */
#define QV_EXPORT_ABI 2

/* A filled triangle: corners in picture pixels before rounding (x is the
   column, y the row; a pixel's centre lies on whole numbers), and its colour.
   When smooth is nonzero the colour blends across it from corner k's red,
   green and blue in corners[k]; red, green and blue are then their mean. */
typedef struct QvTriangle {
  double x[3], y[3];
  uint8_t red, green, blue;
  uint8_t smooth;
  uint8_t corners[3][3];
} QvTriangle;

/* A picture of width x height pixels: a background and triangles painted
   over it in order. */
typedef struct QvScene {
  int32_t width, height;
  uint8_t red, green, blue;
  const QvTriangle* triangles;
  size_t count;
} QvScene;

/* Receives the bytes of a file in pieces; returns nonzero when it kept them. */
typedef int (*QvWriteBytes)(void* context, const unsigned char* data, size_t size);

enum { QV_VECTOR_SVG = 0, QV_VECTOR_PDF = 1 };

typedef struct QvWebpAnimation QvWebpAnimation;

/* Every function returns nonzero on success; on failure it writes a reason
   of at most error_size bytes, ending in a zero byte, into error. */
typedef struct QvExportApi {
  int abi;
  /* The scene as an SVG document or a one-page PDF, width x height units. */
  int (*write_vector)(const QvScene* scene, int kind, QvWriteBytes write, void* context,
                      char* error, size_t error_size);
  /* The scene anti-aliased at out_width x out_height pixels, into rows of
     blue, green, red bytes, stride bytes apart. */
  int (*draw_scaled)(const QvScene* scene, int32_t out_width, int32_t out_height, uint8_t* bgr,
                     size_t stride, char* error, size_t error_size);
  /* A lossless animated WebP of width x height pictures that loops forever. */
  QvWebpAnimation* (*webp_begin)(int32_t width, int32_t height, char* error, size_t error_size);
  /* The next frame, rows of blue, green, red bytes, shown for duration_ms. */
  int (*webp_add)(QvWebpAnimation* animation, const uint8_t* bgr, size_t stride,
                  int32_t duration_ms, char* error, size_t error_size);
  /* The whole file through write. */
  int (*webp_finish)(QvWebpAnimation* animation, QvWriteBytes write, void* context, char* error,
                     size_t error_size);
  void (*webp_free)(QvWebpAnimation* animation);
} QvExportApi;

/* The module's one exported symbol. */
const QvExportApi* quorvane_export_api(void);
#define QV_EXPORT_ENTRY "quorvane_export_api"

#ifdef __cplusplus
}
#endif

#endif
