/* corvane: the painting engine of a raster paint application.
 *
 * One page of RGBA64 layers (16 bits per channel, straight alpha) lives inside
 * the engine; the host calls these functions from one thread. 8-bit values
 * enter as value << 8 and leave as the high byte. Failures never raise: an
 * export returns its failure value (0, null or nothing) and leaves a fixed
 * text for CRV_GetLastError. Text is UTF-8; paths are POSIX paths.
 */
#ifndef CORVANE_H
#define CORVANE_H

#include <stdint.h>

#define CORVANE_VERSION_MAJOR 0
#define CORVANE_VERSION_MINOR 1
#define CORVANE_VERSION_PATCH 0

#if defined(CORVANE_BUILDING_LIBRARY)
#define CRV_API __attribute__((visibility("default")))
#else
#define CRV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Page lifecycle, memory, errors, seed, start directory ------------- */
CRV_API void        CRV_CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize, int32_t reserved); /* first page: sizes every buffer, mask all selected */
CRV_API void        CRV_NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize, int32_t reserved);     /* rebuilds page buffers; layers keep their pixels */
CRV_API void        CRV_DeleteImage(void);                                        /* frees everything page-sized, layers included */
CRV_API void*       CRV_Alloc(int32_t size);                                      /* host block; gives up undo history before failing */
CRV_API void        CRV_Free(void* block);                                        /* frees a CRV_Alloc block; null ignored */
CRV_API void        CRV_Memcpy(void* dst, const void* src, int32_t count);        /* copies count bytes when both pointers are set */
CRV_API void*       BankAdrs(void* block);                                        /* returns its argument */
CRV_API float       CRV_Floor(float x);                                           /* trunc(x) for x >= 0, trunc(x - 1) below */
CRV_API void        CRV_SetLastError(const char* text);                           /* stores at most 511 characters */
CRV_API const char* CRV_GetLastError(void);                                       /* the last error text; never cleared */
CRV_API void        CRV_SetRandomSeed(int32_t seed);                              /* seed of the tables and the calling thread's generator */
CRV_API void        CRV_SetStartDir(const char* path);                            /* stored when shorter than 1024 characters */
CRV_API int32_t     CRV_IsDisplayChanged(void);                                   /* 1 once after a display change, then 0 */

/* ---- Layers and the paint layer ----------------------------------------- */
CRV_API int32_t     CRV_CreateLayer(int32_t index, int32_t width, int32_t height); /* 1 ok; slot 1 opaque white, others transparent */
CRV_API void        CRV_DeleteLayer(int32_t index);                               /* frees the slot's pixels */
CRV_API void        CRV_SwapLayers(int32_t a, int32_t b);                         /* exchanges two whole slot records */
CRV_API void        CRV_SetLayer(int32_t index);                                  /* selects the current layer, refreshes the back buffer */
CRV_API int32_t     CRV_GetLayerNum(void);                                        /* the current layer index */
CRV_API int32_t     CRV_GetLayerCount(void);                                      /* slots holding pixels */
CRV_API void        CRV_SetLayerOptions(int32_t index, int32_t visible, int32_t alphaLocked, int32_t opacityPercent, const char* modeName); /* display options and blend mode */
CRV_API void        CRV_SetAlphaLayerOpacity(int32_t percent);                    /* opacity used by the alpha blend modes */
CRV_API void        CRV_GetLayerData(void* dst, int32_t index);                   /* copies pageWidth*pageHeight*8 bytes out */
CRV_API void        CRV_SetLayerData(const void* src, int32_t index);             /* copies pageWidth*pageHeight*8 bytes in */
CRV_API void        CRV_CopyLayerData(int32_t from, int32_t to);                  /* copies one slot's pixels into another */
CRV_API int32_t     CRV_IsLayerTransparent(int32_t index);                        /* 1 when empty or any alpha below 65280 */
CRV_API int32_t     CRV_IsSingleColor(int32_t index);                             /* 1 when every pixel equals pixel (0,0) */
CRV_API void        CRV_FindDataExtentsLayer(int32_t index, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);   /* box of non-transparent pixels, inclusive */
CRV_API void        CRV_FindDataExtentsLayerEX(int32_t index, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom); /* box of pixels differing from pixel (0,0) */
CRV_API int32_t     CRV_CreatePaintLayer(int32_t opacityPercent, int32_t strengthPercent, const char* modeName); /* prepares the stroke layer; returns its mode */
CRV_API int32_t     CRV_ClearPaintLayer(void);                                    /* zeroes the paint layer, empties its extents */
CRV_API void        CRV_ClearPaintLayer_old(void);                                /* older clear: 0xFF outside the extents, 0 inside */
CRV_API void        CRV_DeletePaintLayer(void);                                   /* frees the paint layer's pixels */
CRV_API void        CRV_SetPaintLayerExtents(int32_t left, int32_t top, int32_t right, int32_t bottom); /* stores the extents unchanged */
CRV_API void        CRV_SwapPaintLayer(int32_t index);                            /* exchanges the paint layer record with a slot */

/* ---- Pixel transfer and conversions ------------------------------------- */

/* ---- Colour models ------------------------------------------------------ */

/* ---- Alpha operations and pixel queries --------------------------------- */

/* ---- Blending and merging ----------------------------------------------- */

/* ---- Brush: tool settings, tips, texture -------------------------------- */

/* ---- Brush: dabs and blend buffers -------------------------------------- */

/* ---- Undo and redo ------------------------------------------------------ */
CRV_API void        CRV_SaveUndoBuffer(int32_t savePixels, int32_t saveMask);     /* records strokeDirtyRect as one undo step */
CRV_API void        CRV_SaveUndoBackBuffer(int32_t layer);                        /* back buffer := that layer and the mask */
CRV_API void        CRV_Undo(void);                                               /* undoes one step */
CRV_API void        CRV_Redo(void);                                               /* redoes one step */
CRV_API int32_t     CRV_CanUndo(void);                                            /* 1 when a step can be undone */
CRV_API int32_t     CRV_CanRedo(void);                                            /* 1 when a step can be redone */
CRV_API int32_t     CRV_GetUndoCount(void);                                       /* records holding pixels or a mask */
CRV_API int32_t     CRV_GetRedoCount(void);                                       /* undone steps that can be redone */
CRV_API void        CRV_ClearUndo(void);                                          /* drops the whole history */
CRV_API int32_t     CRV_SetUndoLevels(int32_t levels);                            /* clears history; stores min(levels, 500) */
CRV_API void        CRV_SetUndoMB(int32_t megabytes);                             /* fixed budget, or 0 to follow free memory */
CRV_API void        CRV_ReduceUndo(int32_t kilobytes);                            /* frees oldest steps until that much is freed */
CRV_API void        CRV_PauseUndo(void);                                          /* saving, undo and redo do nothing while paused */
CRV_API void        CRV_ResumeUndo(void);                                         /* ends the pause */
CRV_API void        CRV_InvalidateDirtyUndoCanvas(void);                          /* dirty rectangle := whole page */
CRV_API int32_t     CRV_GetTotalUndoMemory(void);                                 /* the budget in megabytes */
CRV_API int32_t     CRV_GetCurrentUndoMemory(void);                               /* megabytes held by the history */
CRV_API int32_t     CRV_StartFade(void);                                          /* applies the next undo step's pixels without counting it */
CRV_API void        CRV_UpdateFade(int32_t value);                                /* does nothing */
CRV_API void        CRV_EndFade(void);                                            /* does nothing */

/* ---- Selection mask ----------------------------------------------------- */

/* ---- Rendering and view settings ---------------------------------------- */
CRV_API void        CRV_SetGridSpacing(int32_t value);                            /* does nothing (kept for hosts) */

/* ---- Processing buffers and geometry ------------------------------------ */

/* ---- Native filters and filter adjustments ------------------------------ */

/* ---- Image files and the import buffer ---------------------------------- */

/* ---- Extensions (not in the original interface) ------------------------- */
CRV_API int32_t     CRV_GetVersion(void);                                         /* MAJOR * 10000 + MINOR * 100 + PATCH */
CRV_API void        CRV_SetThreadCount(int32_t threads);                          /* threads for row loops, caller included; 0 = all usable cores */
CRV_API int32_t     CRV_GetThreadCount(void);                                     /* threads row loops use */

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_H */
