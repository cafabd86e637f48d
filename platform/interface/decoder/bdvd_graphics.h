/* Decoder chip platform: graphics. The platform's build of DirectFB (opened
 * through bdvd_dfb_ext_open) with its platform display layers, the extensions
 * that the platform adds to DirectFB (surfaces per view of a layer, stereo
 * presentation, surface managers, hardware surface access, memory fonts),
 * graphics memory and the hardware run-length decoder of BD graphics objects.
 *
 * DirectFB types are not included here: the interfaces appear as
 * struct _IDirectFB* and its kin, descriptions as const void* pointing to the
 * DirectFB description record named in the comment. Extension results are
 * DirectFB results: 0 success. */
#ifndef METANAV_DECODER_BDVD_GRAPHICS_H
#define METANAV_DECODER_BDVD_GRAPHICS_H

#include "decoder/bdvd.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;
struct _IDirectFBSurface;
struct _IDirectFBFont;

#ifdef __cplusplus
extern "C" {
#endif

/* A platform display layer (below DirectFB's display layer of the same id). */
typedef struct bdvd_dfb_ext_layer bdvd_dfb_ext_layer;
/* The platform's handle of a DirectFB surface's memory. */
typedef struct bdvd_graphics_surface bdvd_graphics_surface;

typedef enum bdvd_dfb_ext_layer_kind {
    bdvd_dfb_ext_layer_subpicture = 3, /* DVD sub-pictures and file subtitles */
    bdvd_dfb_ext_layer_pg = 4,         /* presentation graphics and text subtitles */
    bdvd_dfb_ext_layer_ig = 5          /* interactive graphics */
} bdvd_dfb_ext_layer_kind;

typedef struct bdvd_dfb_ext_layer_info {
    u32 layer_id; /* the DirectFB display layer id */
    bdvd_dfb_ext_layer_kind kind;
} bdvd_dfb_ext_layer_info;

/* mode: the engine passes 12 in its 256 MB memory mode, else 256. */
struct _IDirectFB* bdvd_dfb_ext_open(u32 mode);
void bdvd_dfb_ext_close(void);
/* The interface bdvd_dfb_ext_open handed out, while DirectFB is open; else null. */
struct _IDirectFB* bdvd_dfb_ext_get(void);
bdvd_dfb_ext_layer* bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_kind kind);
/* The open layer of a kind, as bdvd_dfb_ext_layer_open handed it out; null
 * when none is open. */
bdvd_dfb_ext_layer* bdvd_dfb_ext_layer_find(bdvd_dfb_ext_layer_kind kind);
bdvd_result bdvd_dfb_ext_layer_close(bdvd_dfb_ext_layer* layer);
bdvd_result bdvd_dfb_ext_layer_get(bdvd_dfb_ext_layer* layer, bdvd_dfb_ext_layer_info* info);
/* Holds the layer's presentation while a composition is drawn; the engine passes 0, 0. */
bdvd_result bdvd_dfb_ext_layer_lock(bdvd_dfb_ext_layer* layer, u32 arg_a, u32 arg_b);
bdvd_result bdvd_dfb_ext_layer_unlock(bdvd_dfb_ext_layer* layer);

/* What the graphics side knows of the video: playing (1) or not (0), the
 * current presentation time (45 kHz, 0 none) and the frame-rate code. */
bdvd_result bdvd_dfb_ext_set_video_status(u32 status);
bdvd_result bdvd_dfb_ext_set_current_pts(u32 pts);
bdvd_result bdvd_dfb_ext_set_video_rate(u32 rate);
/* Compacts graphics memory; the engine passes 0. */
bdvd_result bdvd_dfb_ext_defrag(u32 flags);
/* DirectFB video mode with a stereo packing: 0 none, 1 frame packing. */
bdvd_result bdvd_dfb_ext_set_video_mode_and_packing_format(struct _IDirectFB* dfb, u32 width, u32 height,
                                                           u32 bpp, u32 packing);

#define BDVD_DFB_CLEAR_RECTS_MAX 32u
typedef struct bdvd_dfb_clear_rect {
    u32 enabled; /* 0 or 1 */
    u32 x;
    u32 y;
    u32 width;
    u32 height;
} bdvd_dfb_clear_rect;

/* Rectangles to clear on a layer; done is called once, on a platform thread,
 * when they are cleared. */
typedef struct bdvd_dfb_clear_rects {
    u32 count;
    bdvd_dfb_clear_rect rects[BDVD_DFB_CLEAR_RECTS_MAX];
    u32 update_mode; /* 0 or 1 */
    void (*done)(void* context);
    void* context;
} bdvd_dfb_clear_rects;
bdvd_result bdvd_dfb_ext_set_clear_rects(bdvd_dfb_ext_layer* layer, const bdvd_dfb_clear_rects* request);

/* Extensions of DirectFB. view: 1 the base view (left eye), 2 the dependent
 * view (right eye). */
int bdvd_dfb_ext_layer_get_view_surface(struct _IDirectFBDisplayLayer* layer, u32 view,
                                        struct _IDirectFBSurface** surface);
/* type 1 or 2. */
int bdvd_dfb_ext_layer_set_stereo_presentation_type(struct _IDirectFBDisplayLayer* layer, u32 type);
/* Shifts an eye surface by direction (-1, 0, +1) times value; 0xFFFFF: follow the offset sequence. */
int bdvd_dfb_ext_surface_set_offset(struct _IDirectFBSurface* surface, i32 direction, u32 value);

typedef struct bdvd_dfb_surface_manager bdvd_dfb_surface_manager;
/* Allocation strategy: 0 the default, DSMT_SURFACEMANAGER_FIRSTFIT first fit. */
typedef u32 bdvd_dfb_surface_manager_strategy;
#ifndef DSMT_SURFACEMANAGER_FIRSTFIT
#define DSMT_SURFACEMANAGER_FIRSTFIT 1u
#endif
/* A pool of heap_size bytes of graphics memory; aux_size: the callers pass
 * 1024 or a second size. */
int bdvd_dfb_ext_create_surface_manager(struct _IDirectFB* dfb, u32 heap_size, u32 aux_size,
                                        bdvd_dfb_surface_manager_strategy strategy,
                                        bdvd_dfb_surface_manager** manager);
/* description: a DFBSurfaceDescription. */
int bdvd_dfb_surface_manager_create_surface(bdvd_dfb_surface_manager* manager, const void* description,
                                            struct _IDirectFBSurface** surface);
int bdvd_dfb_surface_manager_release(bdvd_dfb_surface_manager* manager);

/* The platform handle of a surface's memory (its back buffer). */
int bdvd_dfb_ext_surface_get_back_buffer_context(struct _IDirectFBSurface* surface,
                                                 bdvd_graphics_surface** handle);
/* Locks a surface for the hardware (run-length decoding into it) and unlocks it. */
int bdvd_dfb_ext_surface_hw_lock(struct _IDirectFBSurface* surface);
int bdvd_dfb_ext_surface_hw_unlock(struct _IDirectFBSurface* surface);
/* Waits for the hardware to finish with a surface; called before a plane surface is released. */
int bdvd_dfb_ext_surface_complete(struct _IDirectFBSurface* surface);
/* A font from bytes in memory; description: a DFBFontDescription. */
int bdvd_dfb_ext_create_memory_font(struct _IDirectFB* dfb, const void* data, u32 size,
                                    const void* description, struct _IDirectFBFont** font);

/* The two addresses of a surface's memory: uncached and cached. */
bdvd_result bdvd_graphics_get_surface_address(bdvd_graphics_surface* handle, void** uncached, void** cached);
/* Every copy into graphics memory the hardware reads. */
bdvd_result bdvd_graphics_memcpy(void* destination, const void* source, u32 count);

/* Hardware run-length decoding of BD graphics objects. */
typedef struct bdvd_rle bdvd_rle;

typedef struct bdvd_rle_settings {
    u32 channel;     /* presentation graphics 0 base, 1 dependent; interactive 2, 3 */
    u32 buffer_size; /* the ring the platform supplies; 0 none */
    u32 caller_ring; /* 1: the caller keeps its own ring in graphics memory */
} bdvd_rle_settings;

typedef struct bdvd_rle_decode_request {
    u32 command;    /* 1 */
    const u8* data; /* the run-length data */
    u32 length;
    u8 flag;                            /* 0 */
    u32 reserved;                       /* 0 */
    bdvd_graphics_surface* destination; /* the hardware-locked destination surface */
} bdvd_rle_decode_request;

/* buffer may be null; it receives the ring of buffer_size bytes. */
bdvd_result bdvd_rle_open(const bdvd_rle_settings* settings, bdvd_rle** channel, void** buffer);
/* Non-zero: not decoded (the caller decodes in software). */
bdvd_result bdvd_rle_decode(bdvd_rle* channel, const bdvd_rle_decode_request* request);
bdvd_result bdvd_rle_close(bdvd_rle* channel);

#ifdef __cplusplus
}
#endif

#endif
