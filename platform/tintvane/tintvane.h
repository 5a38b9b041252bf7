/*
 * Tintvane: the filter library that yields overlay pictures, layer lists and effect pictures.
 *
 * A flat C interface. Handles are pointers the library made; releasing one twice, or releasing a
 * pointer the library did not make, does nothing. All functions are synchronous and may be called
 * from any thread.
 *
 * Pictures ("TVIM" data): 16-byte header -- 'T' 'V' 'I' 'M', int32 width, int32 height, int32 bytes
 * per row -- then rows top-down of 32-bit pixels, bytes B, G, R, A, alpha not premultiplied. An image
 * handle is the address of its picture data, so callers hand the handle on as picture bytes
 * (Vidloom entry 128 / 859 accept this layout). The comment "entry N" gives the export ordinal.
 */
#ifndef TINTVANE_H
#define TINTVANE_H

#include <stdint.h>

#if defined(TINTVANE_BUILDING)
#define TV_API __attribute__((visibility("default")))
#else
#define TV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One layer of a layer list (64-byte entries on 32-bit builds; wider here, same order of fields). */
typedef struct tv_layer {
    const char *name;    /* layer name, or null for an empty layer */
    const void *data;    /* TVIM picture */
    int32_t size;        /* bytes of data */
    int32_t reserved;
    double blur;         /* -> Vidloom 1000 */
    int32_t value24;     /* -> 691 (100 = none) */
    int32_t saturation;  /* -> 129 (100 = none) */
    int32_t contrast;    /* -> 554 (100 = none) */
    int32_t hue;         /* -> 781 (0 = none) */
    double values40[2];  /* -> 685 */
    int32_t values56[2]; /* -> 407 (100, 100) */
} tv_layer;

/* The layer list record: second field the count, third the entries. */
typedef struct tv_layer_list {
    int32_t version; /* 1 */
    int32_t count;
    tv_layer *layers;
} tv_layer_list;

/* entry 8: the layers of a layer path at a frame index. A layer path is a folder: every picture file
 * in it (sorted by name) is one layer, showing frame `index` (modulo its frame count). Any other path
 * gives a list with count 0. Always leaves a list in *list; the previous list passed in is released
 * (or reused). */
TV_API void tvLoadLayers(const char *path, int index, tv_layer_list **list);

/* entry 4: a picture. An existing file gives its frame `indexOrStrength` (modulo the frame count);
 * otherwise the text names one of the library's effects ("vignette", "warm", "cool", "sepia", "fade",
 * "grain", and the image filters of motions: "Zoom Blur", "Tile Zoom Blur", "Tile Zoom Blur 1",
 * "Flip Roll Up" / "Down" / "Left" / "Right", "Blurry Roll Down", "Blurry Roll Left",
 * "Blurry Cross Right Up", "Ripple") drawn at strength 0..100 (256 x 256). Leaves the image (or 0 when nothing fits) in *image and
 * its byte size in *size; a previous image passed in is released first. */
TV_API void tvLoadImage(const char *pathOrEffect, int indexOrStrength, void **image, int *size);

/* entry 5: release an image or effect handle. */
TV_API void tvReleaseImage(void *image);

/* entry 9: release a layer list. */
TV_API void tvReleaseLayers(tv_layer_list *list);

/* No ordinal: live handles (images + lists), for leak checks. */
TV_API int tvLiveHandles(void);

#ifdef __cplusplus
}
#endif

#endif
