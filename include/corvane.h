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
CRV_API void        CRV_LoadRGBA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t respectSelection); /* RGBA32 rectangle into a slot at (x, y), clipped; optional load coverage */
CRV_API void        CRV_LoadRGBA32(const uint8_t* src, int32_t srcStride, int32_t respectSelection); /* slot-sized RGBA32 into the current layer */
CRV_API void        CRV_LoadRGBA32Into(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height); /* as CRV_LoadRGBA32Layer respecting the selection */
CRV_API void        CRV_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t reserved, int32_t srcLength, int32_t layer); /* inflates a slot-sized RGBA32 zlib block into a slot; a bad block loads nothing */
CRV_API void        CRV_Load(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height); /* BGR24 into the current layer's top left, opaque */
CRV_API void        CRV_LoadRGB24(const uint8_t* src, int32_t srcStride, int32_t respectSelection); /* page-sized RGB24 into the current layer's colour */
CRV_API void        CRV_LoadRGB24ToAlpha(const uint8_t* src, int32_t srcStride, int32_t respectSelection); /* page-sized RGB24 into the current layer's alpha */
CRV_API void        CRV_GetRGBA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer); /* page-sized RGBA32 copy of a slot (high bytes) */
CRV_API void        CRV_GetRGBA32(uint8_t* dst, int32_t dstStride);               /* page-sized RGBA32 copy of the current layer */
CRV_API void        CRV_GetRGB24Layer(uint8_t* dst, int32_t dstStride, int32_t layer); /* page-sized RGB24 copy of a slot */
CRV_API void        CRV_GetRGB24(uint8_t* dst, int32_t dstStride);                /* page-sized RGB24 copy of the current layer */
CRV_API void        CRV_GetRGB24FromAlpha(uint8_t* dst, int32_t dstStride);       /* the current layer's alpha as grey RGB24 */
CRV_API void        CRV_GetRGBA64LayerRect(uint16_t* dst, int32_t dstStrideBytes, int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height); /* 16-bit rectangle from (x, y); only its part inside the slot */
CRV_API void        CRV_GetRGBA64Layer(uint16_t* dst, int32_t dstStrideBytes, int32_t layer); /* page-sized 16-bit copy of a slot */
CRV_API void        CRV_SetRGBA64Layer(const uint16_t* src, int32_t srcStrideBytes, int32_t layer); /* page-sized 16-bit write into a slot */
CRV_API int32_t     CRV_GetRGBA32LayerCompressed(uint8_t* dst, int32_t reserved, int32_t dstCapacity, int32_t layer, int32_t level); /* deflated RGBA32 slot at zlib level; its length, 0 on failure */
CRV_API int32_t     CRV_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row); /* run-length row of a slot (dst >= 5 x pageWidth bytes); byte count */
CRV_API void        CRV_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row); /* decodes one run-length row (src >= 5 x pageWidth bytes) */
CRV_API int32_t     CRV_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcRowPixels, int32_t reserved, uint8_t* dst); /* rectangle clipped to the page into packed RGBA32; 0 for null */
CRV_API int32_t     CRV_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcRowPixels, int32_t reserved, uint8_t* dst); /* rectangle into packed RGB24; 0 for null */
CRV_API int32_t     CRV_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width, int32_t height); /* rows from the start of src into dst at (x, y); 0 for null */
CRV_API int32_t     CRV_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width, int32_t height); /* RGB24 variant; 0 for null */
CRV_API int32_t     CRV_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstStride, int32_t width, int32_t height, const uint16_t* src, int32_t srcStrideBytes); /* width x height RGBA64 to RGBA32; 0 for null */
CRV_API int32_t     CRV_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStrideBytes); /* page-sized RGBA64 to RGB24; 0 for null */
CRV_API void        CRV_Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);        /* fills the current layer with (r, g, b, a) << 8 */
CRV_API void        CRV_ClearLayer(int32_t layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a); /* fills a slot with (r, g, b, a) << 8 */
CRV_API void        CRV_ClearMasked(uint8_t r, uint8_t g, uint8_t b, uint8_t a);  /* fills the current layer through the mask */
CRV_API void        CRV_ClearMaskedAlpha(uint8_t r, uint8_t g, uint8_t b, uint8_t a); /* fills through the mask and the alpha lock */
CRV_API void        CRV_ClearRGBA64(uint16_t* dst, int32_t dstStrideBytes, int32_t r16, int32_t g16, int32_t b16, int32_t a16); /* page-sized RGBA64 fill (values clamped to 0..65535) */
CRV_API void        CRV_ClearRGBA32(uint8_t* dst, int32_t dstStride, uint8_t r, uint8_t g, uint8_t b, uint8_t a); /* page-sized RGBA32 fill */
CRV_API void        CRV_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a); /* packed RGBA32 fill */
CRV_API void        CRV_RGBToRGBA(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24); /* copies R, G, B; destination alpha left */
CRV_API void        CRV_RGBAToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32); /* copies R, G, B */
CRV_API void        CRV_RGBToRGBAlpha(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24); /* destination alpha := (R + G + B) / 3 */
CRV_API void        CRV_RGBAlphaToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32); /* R = G = B := source alpha */
/* Run-length lines: records {count 1..255, R, G, B, A} or {count 1..255, grey}, high bytes
 * only. The decoders take no source length: the host's buffer must hold 5 x pixelCount
 * (grey: 2 x count) bytes, and no more is ever read. A record of count 0 ends the line,
 * a run past the line is cut at its end; nothing is written outside the line. */
CRV_API int32_t     CRV_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t pixelCount); /* run-length line (dst >= 5 x pixelCount bytes); byte count */
CRV_API void        CRV_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t pixelCount); /* decodes a line; reads at most 5 x pixelCount bytes */
CRV_API int32_t     CRV_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count); /* grey run-length line (dst >= 2 x count bytes); byte count */
CRV_API void        CRV_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count); /* decodes a grey line; reads at most 2 x count bytes */

/* ---- Colour models ------------------------------------------------------ */

/* ---- Alpha operations and pixel queries --------------------------------- */
CRV_API void        CRV_InvertAlpha(int32_t layer);                               /* alpha := 65535 - alpha over the slot */
CRV_API void        CRV_InvertAlpha_RGBA32(uint8_t* buf);                         /* page-sized RGBA32: alpha := 255 - alpha */
CRV_API void        CRV_SetLayerAlpha(int32_t layer, int32_t alpha16);            /* every alpha of the slot := the low 16 bits */
CRV_API void        CRV_NormalizeLayerAlpha(int32_t layer);                       /* colour-mode slot: bakes opacity into alpha, opacity := 256 */
CRV_API void        CRV_SetColorAlpha(uint8_t r, uint8_t g, uint8_t b);           /* current layer: alpha below 256 becomes (r, g, b) * 257 at alpha 0 */
CRV_API void        CRV_SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b); /* packed RGBA32: pixels with alpha 0 take the colour */
CRV_API void        CRV_SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b); /* packed RGBA32: every pixel takes the colour */
CRV_API void        CRV_SetAlphaFromRGBAImageColor(uint8_t* buf, uint8_t r, uint8_t g, uint8_t b); /* page-sized RGBA32: the key colour gets alpha 0 */
CRV_API void        CRV_ReplaceFromRGBAImageAlphaRange(uint8_t* buf, int32_t alpha, int32_t tolerancePercent, uint8_t r, uint8_t g, uint8_t b, uint8_t a); /* page-sized RGBA32: alphas within tolerance become (r, g, b, a) */
CRV_API void        CRV_BlurPaintLayerAlpha(void);                                /* softens the paint layer's alpha */
CRV_API void        CRV_CreateBlobFromImage(int32_t layer, int32_t mode);         /* turns the slot into a grey relief */
CRV_API void        CRV_SetPixelRGB24(uint8_t* buf, int32_t stride, int32_t x, int32_t y, int32_t r16, int32_t g16, int32_t b16); /* high bytes into a page-sized RGB24 buffer at (x, y) */
CRV_API int32_t     CRV_GetRed64(int32_t x, int32_t y);                           /* current layer's 16-bit red; 0 off the page */
CRV_API int32_t     CRV_GetGreen64(int32_t x, int32_t y);                         /* current layer's 16-bit green; 0 off the page */
CRV_API int32_t     CRV_GetBlue64(int32_t x, int32_t y);                          /* current layer's 16-bit blue; 0 off the page */
CRV_API int32_t     CRV_GetAlpha64(int32_t x, int32_t y);                         /* current layer's 16-bit alpha; 0 off the page */
CRV_API int32_t     CRV_GetRGBAAt(int32_t x, int32_t y, const uint16_t* pixels);  /* 0xRRGGBBAA of a page-sized RGBA64 image, clamped */
CRV_API int32_t     CRV_GetRGBAAtSurface(int32_t x, int32_t y);                   /* 0xRRGGBBAA of the current layer, clamped */
CRV_API int32_t     CRV_GetRGBAAtUnderLayer(int32_t x, int32_t y);                /* 0xRRGGBBAA of the back buffer, clamped */
CRV_API int32_t     CRV_GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer);      /* 0xRRGGBBAA of a slot, clamped */
CRV_API int32_t     CRV_GetRGBAAtTrace(int32_t x, int32_t y);                     /* 0xRRGGBBAA of the tracing image, clamped */
CRV_API int32_t     CRV_GetColorAt(int32_t x, int32_t y, const uint16_t* pixels); /* 0xAARRGGBB of a page-sized RGBA64 image; 0xFFFFFF off the page */
CRV_API int32_t     CRV_GetColorAtSurface(int32_t x, int32_t y);                  /* 0xAARRGGBB of the current layer */
CRV_API int32_t     CRV_GetColorAtUnderLayer(int32_t x, int32_t y);               /* 0xAARRGGBB of the back buffer */
CRV_API int32_t     CRV_GetColorAtLayer(int32_t x, int32_t y, int32_t layer);     /* 0xAARRGGBB of a slot */
CRV_API int32_t     CRV_GetColorAtTrace(int32_t x, int32_t y);                    /* 0xAARRGGBB of the tracing image */
CRV_API int32_t     CRV_GetColorAtPaintLayer(int32_t x, int32_t y);               /* 0xAARRGGBB of the paint layer */
CRV_API int32_t     CRV_GetColorAtHistory(int32_t x, int32_t y);                  /* 0xAARRGGBB of the back buffer while a step can be undone, else 0 */
CRV_API int32_t     CRV_GetColorAtMerged(int32_t x, int32_t y);                   /* 0xAARRGGBB of the composited page */

/* ---- Blending and merging ----------------------------------------------- */
CRV_API void        CRV_MergePixel(int32_t* dR, int32_t* dG, int32_t* dB, int32_t* dA, int32_t sR, int32_t sG, int32_t sB, int32_t sA, int32_t mode, int32_t opacity, int32_t alphaLocked); /* blends one pixel in place with a blend mode */
CRV_API void        CRV_SetAlphaLumHighlightStrength(float x);                    /* strength of the Alpha Lum Highlight mode */
CRV_API void        CRV_SetAlphaLumHighlightTransparent(float x);                 /* alpha factor of the Alpha Lum Highlight mode */
CRV_API void        CRV_SetAlphaSmoothLum4Values(int32_t low, int32_t high, int32_t knee, float strength); /* tone curve of the Alpha Smooth Lum4 mode */
CRV_API void        CRV_MergeLayer(int32_t from, int32_t to);                     /* merges a whole slot into another with its mode and mask */
CRV_API void        CRV_MergeLayerIntoRect(int32_t layer, uint16_t* out, int32_t x, int32_t y, int32_t width, int32_t height); /* merges a slot's rectangle into a packed RGBA64 buffer */
CRV_API void        CRV_MergeLayerInto(int32_t layer, uint16_t* out);             /* merges a slot into a page-sized RGBA64 buffer */
CRV_API void        CRV_MergeRect(uint16_t* out, int32_t x, int32_t y, int32_t width, int32_t height); /* composite of the visible page for a rectangle */
CRV_API void        CRV_Merge(uint16_t* out);                                     /* composite of the visible page */
CRV_API void        CRV_MergePaintLayer(int32_t layer);                           /* commits the stroke into a slot and clears the paint layer */
CRV_API void        CRV_MergeRGBA32Layer(const uint8_t* src, int32_t layer, int32_t mode, int32_t opacity); /* merges a page-sized RGBA32 image into a slot */
CRV_API void        CRV_SetMixMode(int32_t type, int32_t amount);                 /* dab mix mode and amount */
CRV_API void        CRV_SetTracingMode(int32_t flag);                             /* shows the tracing image in the display */

/* ---- Brush: tool settings, tips, texture -------------------------------- */
CRV_API void        CRV_SetTool(float tipScale, int32_t gritCellSize, int32_t gritCellThreshold, int32_t gritDotThreshold, int32_t edgeSoftness, int32_t colorVary, int32_t drawingLength, int32_t blendStrength, int32_t primaryColorStrength, int32_t blendRemix, int32_t option11, int32_t invertTip, int32_t option13, const char* gritSource, const char* tipFile, int32_t tipEffectValue); /* the whole tool: grit patterns, tip, one-shots cleared */
CRV_API void        CRV_SetSize(int32_t size);                                    /* tipSize = dabSize = size (at most maxBrushSize and 1000) */
CRV_API void        CRV_SetScaleSize(int32_t size);                               /* dabSize 1..tipSize (and 999), scaleMap spread over the tip */
CRV_API void        CRV_SetDensity(int32_t density);                              /* grit values above density - 1 are not painted */
CRV_API void        CRV_SetAlpha(int32_t percent);                                /* dab opacity; 100 or more = full */
CRV_API void        CRV_SetColorVary(int32_t vary);                               /* span of the per-dab grey offset; 0 = off */
CRV_API void        CRV_SetBlendStrength(int32_t strength);                       /* 0..256 pick-up from the blend buffer; 0 = off */
CRV_API void        CRV_SetBlendPrimaryColorStrength(int32_t strength);           /* 0..256 share of the dab colour in picked-up paint */
CRV_API void        CRV_SetBlendRemix(int32_t remix);                             /* non-zero: dabs write back into the blend buffer */
CRV_API void        CRV_SetAlphaLocked(int32_t locked);                           /* dabs into a layer keep its alpha */
CRV_API void        CRV_SetColorLocked(int32_t locked);                           /* dabs never write colour */
CRV_API void        CRV_SetBlobLocked(int32_t locked);                            /* alpha written only where old and new exceed 8191 */
CRV_API void        CRV_SetAlphaLevel(int32_t level);                             /* > 0: the fixed alpha a dab writes */
CRV_API void        CRV_SetImageBrushMode(int32_t mode);                          /* picked-up alpha scales the coverage */
CRV_API void        CRV_SetSolidBrushMode(int32_t mode);                          /* every counted tip pixel has full coverage */
CRV_API void        CRV_SetRotateBrushMode(int32_t mode, int32_t degrees);        /* tip rotation (applied when mode is 1) */
CRV_API void        CRV_SetColor(int32_t r, int32_t g, int32_t b);                /* dab colour from 8-bit values */
CRV_API void        CRV_SetColor16(int32_t r, int32_t g, int32_t b);              /* dab colour from 16-bit values */
CRV_API void        CRV_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3); /* four 8-bit bank colours for the bank mix modes */
CRV_API void        CRV_SetPixColorVary(int32_t vary);                            /* span of the per-pixel grey offset; 0 = off */
CRV_API void        CRV_SetPixLumVary(int32_t vary);                              /* span of the per-pixel lightness factor; 0 = off */
CRV_API void        CRV_DecDrawingLength(void);                                   /* one dab fewer before the next grit position */
CRV_API void        CRV_TempDisableBlend(void);                                   /* the next dab ignores the blend buffer */
CRV_API void        CRV_SetEraseModeOn(void);                                     /* the next dab erases */
CRV_API void        CRV_SetBrushShape(const char* tipFile, int32_t effectValue); /* tip from a script or image (cached), else the disc */
CRV_API void        CRV_SetBrushShape_ORIGINAL(const char* tipFile, int32_t effectValue); /* older tip builder: image files only */
CRV_API void        CRV_UnloadBrushShape(void);                                   /* frees the cached tip image */
CRV_API void        CRV_SetShapeBlur(int32_t blur);                               /* 0 = off, 1..100 blurs file tips before resampling */
CRV_API int32_t     CRV_CreateTexture(int32_t layerIndex);                        /* page texture from a layer's grey levels; 0 = no memory */
CRV_API void        CRV_DeleteTexture(void);                                      /* frees the page texture */

/* ---- Brush: dabs and blend buffers -------------------------------------- */
CRV_API void        CRV_DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue); /* one dab of the current tool at (x, y); high bytes of the colour count */
CRV_API void        CRV_DrawDabGritMask(int32_t x, int32_t y);                    /* one mask-maker dab at (x, y) in the dab colour */
CRV_API void        CRV_SetBlendBufferCount(int32_t count);                       /* allocates count (at most 20) cleared blend buffers, selects buffer 0 */
CRV_API void        CRV_SelectBlendBuffer(int32_t index);                         /* selects the current blend buffer, clamped to the count */
CRV_API void        CRV_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t colourShare, int32_t transparentFlag); /* picks up the current layer around (x, y) */
CRV_API void        CRV_CopyBlendBufferLayer(int32_t layerIndex, int32_t x, int32_t y, int32_t colourShare); /* picks up a layer around (x, y) */
CRV_API void        CRV_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t colourShare); /* picks up the undo back buffer around (x, y) */
CRV_API void        CRV_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t colourShare); /* the same as CRV_CopyBlendBufferUnderLayer */
CRV_API void        CRV_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t colourShare); /* picks up the tracing layer around (x, y) */
CRV_API void        CRV_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t colourShare, int32_t transparentFlag); /* picks up a page-sized RGBA64 image around (x, y) */
CRV_API void        CRV_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t colourShare); /* picks up the selection mask (mask-maker mode) */
CRV_API void        CRV_MixBlendBufferSurface(int32_t x, int32_t y, int32_t weight); /* mixes in the paint layer, else the current layer */
CRV_API void        CRV_MixBlendBufferLayer(int32_t layerIndex, int32_t x, int32_t y, int32_t weight); /* mixes in a layer */
CRV_API void        CRV_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t weight); /* mixes in the undo back buffer */
CRV_API void        CRV_MixBlendBufferHistory(int32_t x, int32_t y, int32_t weight); /* the same as CRV_MixBlendBufferUnderLayer */
CRV_API void        CRV_MixBlendBufferTrace(int32_t x, int32_t y, int32_t weight); /* mixes in the tracing layer */
CRV_API void        CRV_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t weight); /* mixes in a page-sized RGBA64 image with the mix mode */
CRV_API void        CRV_DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t ignored, int32_t strength); /* tints the blend buffer towards an 8-bit colour */
CRV_API void        CRV_ClearBlendBuffer(void);                                   /* the current blend buffer becomes transparent black */
CRV_API void        CRV_FillBlendBuffer(int32_t ignored1, int32_t ignored2, int32_t high, int32_t low); /* every 16-bit value becomes high * 256 + low */
CRV_API void        CRV_FilterBlendBuffer(int32_t kind, int32_t level);           /* grey, invert, thresholds or alpha from lightness */

/* ---- Brush: image brushes, splines and the point warp ------------------ */
CRV_API void        CRV_LoadImageBrush(const char* path);                         /* image brush from a file whose sides are at most maxBrushSize */
CRV_API void        CRV_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height); /* image brush from packed RGBA32 (sides 1..maxBrushSize) */
CRV_API void        CRV_LoadImageBrushArray(const char* path);                    /* frame strip from a file (square frames side by side); the image brush is cleared */
CRV_API void        CRV_CopyFromImageBrushArray(float position);                  /* image brush := strip frame trunc(frames * position), position held to 0..1 */
CRV_API void        CRV_FillImageBrush(int32_t red, int32_t green, int32_t blue); /* image brush := tipSize square of the 8-bit colour, opaque */
CRV_API void        CRV_ColorImageBrush(int32_t red, int32_t green, int32_t blue); /* recolours the image brush, keeping its alpha */
CRV_API void        CRV_CopyToImageBrush(void);                                   /* image brush := top-left tipSize square of the blend buffer */
CRV_API void        CRV_SizeImageBrush(void);                                     /* resamples the image brush to tipSize x tipSize */
CRV_API void        CRV_CopyFromImageBrush(int32_t percent);                      /* sizes, then blends the picture into the blend buffer (percent kept of the buffer) */
CRV_API void        CRV_RotateImageBrush(int32_t degrees);                        /* turns the sized picture anticlockwise by degrees */
CRV_API void        CRV_CopyFromImageBrushRotate(int32_t percent);                /* blends the turned picture into the blend buffer */
CRV_API void        CRV_SaveImageBrush(const char* path);                         /* writes the image brush as an RGBA PNG (replaced only when complete) */
CRV_API void        CRV_CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ignored); /* 100 Catmull-Rom points from P0 through P1 to P2 */
CRV_API int32_t     CRV_GetSplinePointCount(void);                                /* 0 before any spline, then 100 */
CRV_API int32_t     CRV_GetSplinePointX(int32_t index);                           /* x of a point, truncated; beyond the count the last point */
CRV_API int32_t     CRV_GetSplinePointY(int32_t index);                           /* y of a point, truncated; beyond the count the last point */
CRV_API void        CRV_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t respectSelection); /* pushes the processing source at (x1, y1) to (x2, y2) into the layer */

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
CRV_API void        CRV_EnableMask(int32_t flag);                                 /* maskEnabled := low byte: edits follow the mask */
CRV_API void        CRV_DisplayMask(int32_t flag);                                /* maskDisplayed := low byte: the display tints it */
CRV_API void        CRV_SetMaskMakerOn(void);                                     /* dabs paint the mask until the next CRV_SetTool */
CRV_API void        CRV_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t full); /* display tints (odd, even cells) and full strength */
CRV_API void        CRV_ClearMask(int32_t r, int32_t g, int32_t b);               /* fills with the grey of three 16-bit channels */
CRV_API void        CRV_InvertMask(void);                                         /* m := 65535 - m */
CRV_API void        CRV_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height); /* RGB24 grey image, black = selected */
CRV_API void        CRV_SaveMask(uint8_t* dst, int32_t stride);                   /* page-sized RGB24 grey image, black = selected */
CRV_API void        CRV_CombineMask(const uint8_t* src, int32_t stride, int32_t blackOnly, int32_t level, const char* op); /* "Add", "Subtract" or "Replace" an RGB24 grey image */
CRV_API void        CRV_CreateMaskFromImage(void);                                /* mask := grey (R + G + B) / 3 of the current layer */
CRV_API void        CRV_CreateMaskFromImageLuma(void);                            /* mask := grey (3R + 4G + B) >> 3 of the current layer */
CRV_API void        CRV_CreateMaskFromAlpha(void);                                /* mask := the current layer's alpha */
CRV_API void        CRV_CreateImageFromMask(void);                                /* current layer := the mask as an opaque grey image */
CRV_API void        CRV_CreateAlphaFromMask(int32_t kind);                        /* current alpha := m (0), + m (1), - m (2) */
CRV_API void        CRV_CreateMaskFromDiff_RGBA32(const uint8_t* bufA, const uint8_t* bufB, int32_t value); /* m := value where two page images differ */
CRV_API void        CRV_GetMaskData16(void* dst);                                 /* copies the raw plane out (pageWidth*pageHeight*2 bytes) */
CRV_API void        CRV_SetMaskData16(const void* src);                           /* copies the raw plane in */
CRV_API int32_t     CRV_GetMaskLineRLE(uint8_t* dst, int32_t row);                /* encodes one mask row; returns its bytes */
CRV_API void        CRV_PutMaskLineRLE(const uint8_t* src, int32_t row);          /* decodes one mask row; a line not ending at the row's end does nothing */
CRV_API int32_t     CRV_GetMask64(int32_t x, int32_t y);                          /* 65535 - m at (x, y), 0 when disabled or off the page */
CRV_API void        CRV_ApplyMaskToAlphaRect_RGBA32(uint8_t* buf, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1); /* scales alpha of a page rectangle copy by the mask */
CRV_API void        CRV_ApplyMaskToAlpha_RGBA32(uint8_t* buf);                    /* the same for a whole page-sized RGBA32 image */
CRV_API void        CRV_CreateMaskFromRGBAImageColor(const uint8_t* buf, int32_t r, int32_t g, int32_t b, int32_t level); /* marks pixels of exactly this colour */
CRV_API void        CRV_CreateMaskFromRGB24ImageColor(const uint8_t* buf, int32_t r, int32_t g, int32_t b, int32_t level); /* the same on an RGB24 image */
CRV_API void        CRV_CreateMaskFromFloodMask(const uint8_t* flood, int32_t level); /* marks pixels whose flood byte is 1 */
CRV_API void        CRV_CreateMaskFromRGBAImageColorRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b, int32_t tolerance, int32_t level); /* each channel within tolerance percent */
CRV_API void        CRV_CreateMaskFromRGBAImageAlphaRange(const uint8_t* buf, int32_t alpha, int32_t tolerance, int32_t level); /* alpha within tolerance percent */
CRV_API void        CRV_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b, int32_t tolerance, int32_t level); /* channel mean within tolerance percent */
CRV_API void        CRV_CreateMaskFromRGBAImageHueRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b, int32_t tolerance, int32_t level); /* HSV hue within tolerance * 1.8 degrees */
CRV_API void        CRV_CreateMaskFromRGBAImageHSLRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b, double hueRange, double satRange, double lumRange, int32_t level); /* HSL hue, saturation, lightness within ranges */

/* ---- Rendering and view settings ---------------------------------------- */
CRV_API void        CRV_Render(uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t w, int32_t h); /* composites the page area into B,G,R rows at the view scale */
CRV_API void        CRV_SetScale(int32_t scaleInt, float scaleFloat);             /* equal: 1:1; float larger: reduce by it; else enlarge by the int */
CRV_API void        CRV_SetViewSize(int32_t width, int32_t height);               /* most output columns and rows one render writes */
CRV_API void        CRV_SetOffset(int32_t x, int32_t y);                          /* stored view offset (not used by rendering) */
CRV_API void        CRV_SetAOI(int32_t a, int32_t b, int32_t c, int32_t d);       /* stored area of interest (not used by rendering) */
CRV_API void        CRV_SetTransCheckerColor(int32_t tone1, int32_t tone2);       /* 16-bit tones of the odd and even checker cells */
CRV_API void        CRV_SetGrid(int32_t unused);                                  /* Gaussian blur (radius 5, sigma 5) of the current layer, no undo */
CRV_API void        CRV_SetGridSpacing(int32_t value);                            /* does nothing (kept for hosts) */
CRV_API int32_t     CRV_SetWindowRedraw(void* window, int32_t redraw);            /* X window id: redraw on asks for an expose; 1 when sent */
CRV_API int32_t     CRV_RedrawWindow(void* window);                               /* X window id: exposes it and its children; 1 when sent */

/* ---- Processing buffers and geometry ------------------------------------ */
CRV_API void        CRV_IPLInit(int32_t reserved);                                         /* starts the imaging libraries (the wand environment) */
CRV_API void        CRV_IPLExit(void);                                                     /* imaging shutdown; the wand environment ends with the library */
CRV_API void        CRV_IPLAllocSrcBuffer32(void);                                         /* (re)allocates IPLSrcBuffer32 and refills it from the current layer */
CRV_API void        CRV_IPLFreeSrcBuffer32(void);                                          /* frees IPLSrcBuffer32 */
CRV_API void        CRV_IPLUpdateSrcBuffer32(void);                                        /* refills IPLSrcBuffer32 from the current layer when present */
CRV_API void        CRV_IPLSetSrcBuffer32(const uint8_t* image);                           /* copies a page-sized RGBA32 image into IPLSrcBuffer32 */
CRV_API void        CRV_ApplyMaskToAlpha_IPLSrcRGBA(void);                                 /* scales IPLSrcBuffer32's alpha by the enabled mask */
CRV_API void        CRV_IPLAllocDstBuffer32(void);                                         /* (re)allocates IPLDstBuffer32, contents kept when the size matches */
CRV_API void        CRV_IPLSetDstBuffer32(const uint8_t* image);                           /* copies a page-sized RGBA32 image into IPLDstBuffer32 */
CRV_API void        CRV_IPLFreeDstBuffer32(void);                                          /* frees IPLDstBuffer32 */
CRV_API void        CRV_IPLAllocSrcBuffer24(void);                                         /* (re)allocates IPLSrcBuffer24 and refills it as RGB24 */
CRV_API void        CRV_IPLFreeSrcBuffer24(void);                                          /* frees IPLSrcBuffer24 */
CRV_API void        CRV_IPLAllocDstBuffer24(void);                                         /* (re)allocates IPLDstBuffer24 */
CRV_API void        CRV_IPLFreeDstBuffer24(void);                                          /* frees IPLDstBuffer24 */
CRV_API void        CRV_ToolAllocSrcBuffer32(void);                                        /* (re)allocates ToolSrcBuffer32 and refills it from the current layer */
CRV_API void        CRV_ToolFreeSrcBuffer32(void);                                         /* frees ToolSrcBuffer32 */
CRV_API void        CRV_ToolAllocDstBuffer32(void);                                        /* (re)allocates ToolDstBuffer32 */
CRV_API void        CRV_ToolFreeDstBuffer32(void);                                         /* frees ToolDstBuffer32 */
CRV_API void        CRV_IPLAllocWrkBuffer(int32_t index);                                  /* (re)allocates work buffer 0..3 */
CRV_API void        CRV_IPLFreeWrkBuffer32(int32_t index);                                 /* frees work buffer 0..3 */
CRV_API void        CRV_IPLFreeAllWrkBuffer32(void);                                       /* frees work buffers 0..3 */
CRV_API void        CRV_IPLResize(int32_t newWidth, int32_t newHeight, const char* filterName); /* resamples layers 1..top to the new size */
CRV_API void        CRV_IPLResizePage(int32_t newWidth, int32_t newHeight, const char* anchor, int32_t r, int32_t g, int32_t b); /* canvas resize at an anchor, new border filled */
CRV_API void        CRV_IPLSeamCarvingRGBA(int32_t newWidth, int32_t newHeight, int32_t reserved); /* content-aware width change; the mask protects */
CRV_API void        CRV_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom); /* crops layers to the rectangle (clipped to the page) */
CRV_API void        CRV_IPLRotateLeft(void);                                               /* quarter turn anticlockwise of every layer */
CRV_API void        CRV_IPLRotateRight(void);                                              /* quarter turn clockwise of every layer */
CRV_API void        CRV_IPLFlipHorizontal(void);                                           /* mirrors every layer left to right */
CRV_API void        CRV_IPLFlipVertical(void);                                             /* mirrors every layer top to bottom */

/* ---- Native filters and filter adjustments ------------------------------ */
CRV_API void        CRV_AdjustRGBA32PreFilter(uint8_t* buffer, int32_t width, int32_t height); /* premultiplies alpha 1..254 */
CRV_API void        CRV_AdjustRGBA32PostFilter(uint8_t* buffer, int32_t width, int32_t height); /* un-premultiplies; alpha 254 becomes 255 */
CRV_API void        CRV_AdjustRGBA64PreFilter(uint16_t* buffer, int32_t width, int32_t height); /* premultiplies 16-bit pixels */
CRV_API void        CRV_AdjustRGBA64PostFilter(uint16_t* buffer, int32_t width, int32_t height); /* un-premultiplies 16-bit pixels */
CRV_API void        CRV_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buffer);           /* un-premultiplies a page-sized buffer when flag is set */
CRV_API void        CRV_AdjustRGBA32ByMaskAndTexture(uint8_t* buffer, int32_t width, int32_t height); /* scales alpha by the selection weight */
CRV_API void        CRV_AdjustRGBA32RectByMaskAndTexture(uint8_t* buffer, int32_t left, int32_t top, int32_t width, int32_t height); /* the same for a buffer placed at (left, top) */

/* ---- Drawing tools ------------------------------------------------------ */
CRV_API void        CRV_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance, const char* mode); /* fill bucket, six mode texts; tolerance 0..50000 */
CRV_API void        CRV_ColorRGBA32FromFloodMask(uint8_t* buf, const uint8_t* flood, int32_t r, int32_t g, int32_t b, int32_t a); /* page-sized: pixels whose flood byte is 1 become (r, g, b, a) */
CRV_API void        CRV_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t opacityPercent); /* filled rectangle (x2 excluded, y2 included) merged into the current layer */
CRV_API void        CRV_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t opacityPercent); /* filled ellipse in that span, radii at least 2, merged into the current layer */
CRV_API void        CRV_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4, int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* type); /* "Linear" or radial gradient of 0..4 colours merged into the current layer */
CRV_API void        CRV_IPLMaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent, int32_t blackOnly, const char* op); /* ellipse combined into the mask ("Add", "Subtract", "Replace") */
CRV_API void        CRV_IPLMaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent, int32_t blackOnly, const char* op); /* rectangle (both corners included) combined into the mask */
CRV_API void        CRV_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t percent, const char* mode); /* magic wand into the mask, eight mode texts */
CRV_API void        CRV_IPLPan(int32_t dx, int32_t dy, int32_t wrapMode, int32_t r, int32_t g, int32_t b, int32_t a, int32_t applyMask); /* IPLSrcBuffer32 shifted (0 clear, 1 tile, 2 mirror, else fill) and merged over the current layer */

/* ---- Drawing tools: text and the text brush ----------------------------- */
CRV_API int32_t     CRV_ChooseFont(void);                                         /* no dialog on Linux: 0 (cancelled); set fonts with CRV_SetTextFontPattern */
CRV_API int32_t     CRV_ChooseTextBrushFont(void);                                /* no dialog on Linux: 0 (cancelled); see CRV_SetTextBrushFontPattern */
CRV_API void        CRV_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t unused1, int32_t unused2, int32_t unused3, int32_t unused4, const char* text, int32_t smooth); /* UTF-8 text, first line's top at (x, y), through IPLSrcBuffer32 and the selection */
CRV_API void        CRV_BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text, const char* folder); /* folder/clipN.png per character, RGBA, 3937 px/m */

/* ---- Filter catalogue ---------------------------------------------------- */
CRV_API int32_t     CRV_IPLImageProcess(int32_t reserved, const char* filterName, int32_t seed, int32_t s1, int32_t s2, int32_t s3, int32_t s4, int32_t s5, int32_t s6, int32_t option, int32_t variant, int32_t f1, int32_t f2, int32_t f3, int32_t f4, int32_t f5, int32_t f6, int32_t r, int32_t g, int32_t b, const char* path); /* runs a named filter on the current layer; 0 without the 32-bit IPL buffers, else 1 */
CRV_API void        CRV_ProcessBuffer_HSLAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift, int32_t satShift, int32_t lightShift); /* HSL shift of an RGBA32 buffer (degrees, percent, percent) */
CRV_API void        CRV_ProcessBuffer_HSVAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift, int32_t satShift, int32_t valueShift); /* the same in the HSV model */
CRV_API int32_t     CRV_IPLPhotoPop(int32_t amount, double saturation, int32_t flag);   /* sharpen, hyper contrast and saturation on the current layer; 1 when written */
CRV_API void        CRV_PhotoshopPluginScan(int32_t folder);                              /* lists host plug-ins (none on this system) */
CRV_API const char* CRV_PhotoshopPluginNextName(void);                                    /* next listed plug-in, "" when none is left */
CRV_API void        CRV_BlurMoreBufferRGB24(uint8_t* buffer, int32_t width, int32_t height, int32_t size, int32_t amount); /* in place: box mean of size / 5 mixed in by amount percent */

/* ---- Lua filter scripts -------------------------------------------------- */
CRV_API void        CRV_LuaFilterRun(const char* scriptPath, int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6); /* runs a script over the processing buffers; the result goes into the current layer */

/* ---- Filter catalogue: the bump displacement steps --------------------- */
CRV_API void        CRV_IPLDisplacementBumpRGBA(const uint8_t* bump, double strength, int32_t rgb); /* the current layer displaced by a page-sized image's grey slope (strength * 5), IPLSrcBuffer32 premultiplied by the caller */
CRV_API void        CRV_IPLDisplacementBumpISLFile(const char* path, double strength, int32_t tileRandom, int32_t rgb); /* the same with an effect script's tiled render as the bump; nothing when the script does not render */

/* ---- Image files and the import buffer ---------------------------------- */
CRV_API uint8_t     CRV_ReadFromFile(const char* fileName);                               /* 1 = read into NewRGBA (metafiles at the page size) */
CRV_API uint8_t     CRV_ReadFromFileRAW(const char* fileName);                            /* any format ImageMagick reads, into NewRGBA */
CRV_API uint8_t     CRV_ImportFromFile(const char* fileName);                             /* the same as CRV_ReadFromFileRAW */
CRV_API uint8_t     CRV_ReadFromFileRAW_OLD(const char* fileName);                        /* camera RAW through LibRaw into NewRGBA, alpha 255 */
CRV_API int32_t     CRV_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* fileName); /* 1 when the file is width x height; copies RGB24 */
CRV_API int32_t     CRV_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* fileName); /* 1 when the file is width x height; copies RGBA32 */
CRV_API int32_t     CRV_GetNewRGBAWidth(void);                                            /* width of the import buffer */
CRV_API int32_t     CRV_GetNewRGBAHeight(void);                                           /* height of the import buffer */
CRV_API int32_t     CRV_IsNewRGBA32Transparent(void);                                     /* 1 when any alpha is below 255 */
CRV_API void        CRV_GetNewRGBA32(uint8_t* dst);                                       /* copies the import buffer as RGBA32 */
CRV_API void        CRV_GetNewRGBA24(uint8_t* dst);                                       /* copies the import buffer as packed RGB24 */
CRV_API void        CRV_GetNewBGR24(uint8_t* dst, int32_t dstStride);                     /* copies the import buffer as BGR24 rows */
CRV_API int32_t     CRV_SetInNewRGBA(void);                                               /* loads the import buffer into the current layer at (0, 0) */
CRV_API void        CRV_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height); /* the import buffer resampled, as packed RGB24 */
CRV_API int32_t     CRV_DeleteNewRGBA(void);                                              /* frees the import buffer (size kept) */
CRV_API int32_t     CRV_WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height, const char* fileName, const char* extension, int32_t dpi); /* .bmp .png .gif .jpg .pcx .psd .emf .wmf; 1 = written */
CRV_API int32_t     CRV_WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height, const char* fileName, const char* extension, int32_t dpi); /* .png .tga .tif; 1 = written */
CRV_API int32_t     CRV_SavePageToFileRGB24(const char* fileName, const char* extension, int32_t dpi); /* composited page as .bmp .png .jpg; returns 0 */
CRV_API int32_t     CRV_SavePageToFileRGB32(const char* fileName, const char* extension, int32_t dpi); /* composited page as .png .tga .tif; returns 0 */
CRV_API uint8_t     CRV_MakeThumbnail(const char* sourceFile, const char* destFile, int32_t size); /* 24-bit BMP, longer side = size; returns 0 */
CRV_API uint8_t     CRV_MakeWebPic(const char* sourceFile, const char* destFile, int32_t maxWidth, int32_t maxHeight); /* JPEG q75 fitted in the box; returns 0 */
CRV_API int32_t     CRV_GetDPIFromFile(const char* fileName);                             /* resolution snapped to 96/150/200/300/450/600, else 72 */
CRV_API int32_t     CRV_GetWidthFromPNG(const char* fileName);                            /* PNG width, 0 when not a PNG */
CRV_API int32_t     CRV_GetHeightFromPNG(const char* fileName);                           /* PNG height, 0 when not a PNG */
CRV_API int32_t     CRV_RenameFile(const char* oldName, const char* newName);             /* 1 when renamed */

/* ---- Pen tablet --------------------------------------------------------- */
CRV_API int32_t     CRV_InitTablet(void* window);                                 /* opens a tablet context for the window; 0 = no tablet */
CRV_API void        CRV_CloseTablet(void);                                        /* closes the context */
CRV_API void        CRV_SetTabletOrigin(void);                                    /* origin := the window's client origin on the screen */
CRV_API void        CRV_ResetTabletPressure(void);                                /* pressure := 10, queued packets dropped */
CRV_API int32_t     CRV_ReadTabletPackets(void);                                  /* reads up to 256 queued packets; their count */
CRV_API int32_t     CRV_ReadTabletPressure(int32_t index);                        /* 1..100; without packets climbs by 25 to 100 */
CRV_API int32_t     CRV_ReadRawTabletPressure(int32_t index);                     /* 0..100 of packet index, 0 without a tablet */
CRV_API int32_t     CRV_IsPacketInvert(int32_t index);                            /* 1 when the packet came from the eraser end */
CRV_API int32_t     CRV_PacketStatus(int32_t index);                              /* the packet's status word, 0 past the count */
CRV_API int32_t     CRV_ReadTabletX(int32_t index);                               /* packet x in client coordinates, 0 past the count */
CRV_API int32_t     CRV_ReadTabletY(int32_t index);                               /* packet y in client coordinates, 0 past the count */

/* ---- Scanner ------------------------------------------------------------ */
CRV_API uint8_t     CRV_IsTwain(void);                                            /* 1 when scanning is available */
CRV_API uint8_t     CRV_TwainSelectSource(void);                                  /* 1 when a scanner is selected (no dialog) */
CRV_API uint8_t     CRV_TwainAcquire(void);                                       /* scans into NewRGBA (alpha 255); 1 = filled */

/* ---- System queries ----------------------------------------------------- */
CRV_API int32_t     CRV_GetWindowBackgroundColor(void);                           /* button-face colour 0x00BBGGRR (fixed) */
CRV_API int32_t     CRV_GetWindowTextColor(void);                                 /* button-text colour 0x00BBGGRR (fixed) */
CRV_API int32_t     CRV_GetWindowCaptionSize(void);                               /* caption height in pixels (fixed) */
CRV_API int32_t     CRV_GetWindowSmallCaptionSize(void);                          /* small caption height (fixed) */
CRV_API int32_t     CRV_GetWindowFixedFrameSize(void);                            /* fixed frame width (fixed) */
CRV_API int32_t     CRV_GetWindowSizedFrameSize(void);                            /* sizing frame width (fixed) */
CRV_API int32_t     CRV_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom); /* host window := (left, top, right - 1, bottom - 1); 0 = not moved */
CRV_API int32_t     CRV_IsCompositionEnabled(void);                               /* 1 when a compositing manager runs */
CRV_API const char* CRV_GetDirInfo(void);                                         /* a fixed system data directory */
CRV_API int32_t     CRV_GetTotalPhyMemory(void);                                  /* megabytes of physical memory (cgroup limit applied) */
CRV_API int32_t     CRV_GetAvailPhyMemory(void);                                  /* megabytes available */
CRV_API int32_t     CRV_GetTotalPgMemory(void);                                   /* physical memory plus swap, megabytes */
CRV_API int32_t     CRV_GetAvailPgMemory(void);                                   /* available memory plus free swap, megabytes */
CRV_API int32_t     CRV_GetTotalVirMemory(void);                                  /* address space (its limit), megabytes */
CRV_API int32_t     CRV_GetAvailVirMemory(void);                                  /* address space not yet mapped, megabytes */

/* ---- Animation and document export -------------------------------------- */
CRV_API int64_t     CRV_CreateAVI(const char* fileName, int32_t periodMs);                /* opens a movie of the page size, period >= 1 ms; 1 = created, 0 = failed */
CRV_API void        CRV_WriteAVI(const char* bitmapFileName);                             /* adds a BMP file of the movie's size and depth as a frame */
CRV_API void        CRV_WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height); /* adds a packed RGB24 frame of the movie's size */
CRV_API int32_t     CRV_CloseAVI(void);                                                   /* writes the indexes and closes; 1 = complete, 0 = no movie or failed */
CRV_API int32_t     CRV_CreateGIF(const char* fileName, int32_t delayMs, const uint8_t* palette); /* looping GIF of the page size; palette: 256 x B,G,R,reserved or null; delayMs / 10, 0 = failed */
CRV_API void        CRV_WriteGIF_RGB24(const uint8_t* pixels, int32_t width, int32_t height); /* adds a frame of the page size with its own dithered palette */
CRV_API int32_t     CRV_CloseGIF(void);                                                   /* writes the trailer and closes; 1 = complete, 0 = no animation or failed */
CRV_API void        CRV_I2PDF_Reset(void);                                                /* forgets the added images and the PDF settings */
CRV_API void        CRV_I2PDF_AddImage(const char* imageFileName);                        /* adds an image file as the next PDF page */
CRV_API void        CRV_I2PDF_MakePDF(const char* pdfFileName);                           /* one page per image at 96 dpi, 20 pt grey borders; deletes the images only on success */
CRV_API void        CRV_I2PDF_MakePDFSlideshow(const char* pdfFileName);                  /* the same, full screen, box-in transition of 1 s, 4 s per page */
/* ---- Clipboard and screen capture --------------------------------------- */
/* Copies go out with the clipboard's alpha convention (an opaque image travels with alpha 0);
   other programs are offered a PNG with true alpha. The EX2 cache ignores later copies:
   call CRV_ClearClipEX2Cache after each new copy. */
CRV_API void        CRV_ToClipboard(int32_t useMask);                                     /* the current layer (mask folded in when asked), encoded */
CRV_API void        CRV_ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2); /* the rectangle between the corners, clipped to the page, mask folded in, encoded */
CRV_API void        CRV_RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, int32_t useMask); /* a copy of host RGBA32 pixels, encoded; the host's pixels are not changed */
CRV_API uint8_t     CRV_FromClipboard(void);                                              /* 1 = the clipboard image is in NewRGBA (alpha decoded) */
CRV_API uint8_t     CRV_FromClipboardInto(int32_t x, int32_t y, int32_t centred);        /* 1 = pasted over the current layer through the selection */
CRV_API uint8_t     CRV_ScreenCapture(void);                                              /* 1 = the primary monitor is in NewRGBA, alpha 255 */
CRV_API uint8_t     CRV_ScreenCaptureInto(void);                                          /* 1 = the screen pasted at (0, 0) over the current layer */
CRV_API uint8_t     CRV_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred, int32_t smooth, int32_t opacity, int32_t toPaintLayer, int32_t maskAndTexture); /* scaled to size, turned by angle/100 degrees (positive = clockwise on screen), cached, merged; returns 0 */
CRV_API uint8_t     CRV_FromClipboardWarpSize(int32_t x, int32_t y, int32_t width, int32_t height, int32_t smooth, int32_t opacity, int32_t toPaintLayer, int32_t maskAndTexture); /* stretched to width x height and merged at (x, y); returns 0 */
CRV_API int32_t     CRV_ClearClipEX2Cache(void);                                          /* frees the EX2 paste cache; 1 = done */
CRV_API void        CRV_ClipboardFlip(int32_t horizontal);                                /* mirrors the clipboard image (1 = left-right, else top-bottom) */
CRV_API int32_t     CRV_FromClipboardToFile(const char* fileName, const char* extension, int32_t dpi); /* clipboard image written as .png .tga .tif; 0 without an image */
CRV_API int32_t     CRV_ToClipboardFromFile(const char* fileName);                        /* an image file onto the clipboard, encoded; 1 = done */
CRV_API void        CRV_FromClipboardToImageBrush(int32_t size);                  /* the clipboard image, longer side = size, centred in a size x size image brush */
CRV_API void        CRV_FromClipboardToImageBrushFile(const char* fileName, int32_t size); /* the same square written as a 300 dpi PNG */
CRV_API void        CRV_FromClipboardToShapeFile(const char* fileName, int32_t size, int32_t angle); /* a size x size grey brush-shape PNG from the clipboard image */

/* ---- Extensions (not in the original interface) ------------------------- */
CRV_API int32_t     CRV_GetVersion(void);                                         /* MAJOR * 10000 + MINOR * 100 + PATCH */
CRV_API void        CRV_SetThreadCount(int32_t threads);                          /* threads for row loops, caller included; 0 = all usable cores */
CRV_API int32_t     CRV_GetThreadCount(void);                                     /* threads row loops use */
CRV_API const char* CRV_GetMergeModeName(int32_t mode);                           /* display name of blend mode 0..54, or null */
/* Pen tablet fed by the host (GTK, Qt, Wayland): declare the pressure axis, then
   CRV_InitTablet opens this feed instead of looking for an XInput pen. */
CRV_API void        CRV_SetTabletPressureRange(int32_t minimum, int32_t maximum); /* declares a host-fed pen with this pressure axis */
CRV_API int32_t     CRV_PushTabletPacket(int32_t status, int32_t screenX, int32_t screenY, int32_t pressure); /* queues a packet; 0 without a feed */
CRV_API void        CRV_EndTabletFeed(void);                                      /* ends the host feed and empties its queue */
/* Scanners: the device list is discovered once and cached. */
CRV_API int32_t     CRV_GetScannerCount(int32_t refresh);                         /* devices found; refresh != 0 asks again */
CRV_API const char* CRV_GetScannerName(int32_t index);                            /* device name, valid until the next call; null outside */
CRV_API uint8_t     CRV_SelectScanner(const char* name);                          /* 1 when that device is chosen for scans */
CRV_API int32_t     CRV_SetAVICodec(int32_t codec, int32_t quality);              /* codec of later movies: 0 uncompressed, 1 MJPEG (default, quality 90); 0 = unknown */

/* Fonts of the text tool and the text brush, as fontconfig patterns
 * ("DejaVu Sans:bold:pixelsize=48", ":underline" added by corvane). */
CRV_API int32_t     CRV_SetTextFontPattern(const char* pattern);                  /* 1 = text-tool font set; 0 = refused (last error), font kept */
CRV_API int32_t     CRV_SetTextBrushFontPattern(const char* pattern);             /* 1 = text-brush font set; 0 = refused (last error), font kept */
CRV_API const char* CRV_GetTextFontPattern(void);                                 /* the text-tool pattern as set ("" = fontconfig's default) */
CRV_API const char* CRV_GetTextBrushFontPattern(void);                            /* the text-brush pattern as set ("" = fontconfig's default) */
CRV_API int32_t     CRV_GetFontFamilyCount(void);                                 /* lists the installed families afresh; their count */
CRV_API const char* CRV_GetFontFamilyName(int32_t index);                         /* family of the last listing, sorted; null out of range */

/* The filter catalogue's names. */
CRV_API const char* CRV_GetFilterName(int32_t index);                             /* catalogue name index 0.., in call order; null past the end */
CRV_API int32_t     CRV_IsFilterAvailable(const char* filterName);                /* 1 when CRV_IPLImageProcess runs a recipe for the name */

/* Lua filter scripts: host callbacks and bounds. Callbacks run on the thread that called
   CRV_LuaFilterRun and must not call the engine; a null callback shows nothing. */
typedef void (*CRV_LuaMessageCallback)(const char* text, const char* caption, void* user);
typedef void (*CRV_LuaDebugCallback)(const char* text, void* user);
CRV_API void        CRV_SetLuaMessageCallback(CRV_LuaMessageCallback callback, void* user); /* message_box and "Lua Script Error" texts */
CRV_API void        CRV_SetLuaDebugCallback(CRV_LuaDebugCallback callback, void* user); /* output_debug_string and print */
CRV_API void        CRV_SetLuaTimeBudget(int32_t milliseconds);                   /* wall-clock budget of a run; <= 0: 30000 */
CRV_API void        CRV_SetLuaMemoryLimit(int32_t megabytes);                     /* memory cap of a run; <= 0: 256 */
CRV_API void        CRV_CancelLuaFilter(void);                                    /* ends the running script as a script error; any thread */
CRV_API void        CRV_PressEscape(void);                                        /* the Escape key was pressed (any thread): is_escape, then cancel after 1 s; the X display's key counts too while a script runs */

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_H */
