/* Decoder chip platform: displays, analog outputs, video formats, decode
 * windows (geometry, picture processing, stills), window scaling effects and
 * capture buffers. Settings records are read whole, changed field by field
 * and written back whole; fields a caller does not name go back as read. */
#ifndef METANAV_DECODER_BDVD_DISPLAY_H
#define METANAV_DECODER_BDVD_DISPLAY_H

#include "decoder/bdvd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct bdvd_display bdvd_display;
typedef struct bdvd_decode_window bdvd_decode_window;
typedef struct bdvd_output_component bdvd_output_component;
typedef struct bdvd_output_composite bdvd_output_composite;
typedef struct bdvd_output_svideo bdvd_output_svideo;
typedef struct bdvd_output_hdmi bdvd_output_hdmi; /* bdvd_hdmi.h */
typedef struct bdvd_capture_buffer bdvd_capture_buffer;

/* Display formats; 18 to 20 are the frame-packed stereoscopic formats. */
typedef enum bdvd_video_format_e {
    bdvd_video_format_480i = 0,
    bdvd_video_format_ntsc_japan = 1,
    bdvd_video_format_576i = 2,
    bdvd_video_format_pal_m = 3,
    bdvd_video_format_pal_n = 4,
    bdvd_video_format_pal_nc = 5,
    bdvd_video_format_secam = 6,
    bdvd_video_format_480p = 7,
    bdvd_video_format_576p = 8,
    bdvd_video_format_1080i = 9,
    bdvd_video_format_1080i50 = 10,
    bdvd_video_format_1080p60 = 11,
    bdvd_video_format_1080p24 = 12,
    bdvd_video_format_1080p30 = 13,
    bdvd_video_format_720p = 14,
    bdvd_video_format_720p50 = 15,
    bdvd_video_format_1080p25 = 16,
    bdvd_video_format_1080p50 = 17,
    bdvd_video_format_1080p24_3d = 18,
    bdvd_video_format_720p60_3d = 19,
    bdvd_video_format_720p50_3d = 20,
    bdvd_video_format_invalid = 21 /* no format */
} bdvd_video_format_e;
#define BDVD_VIDEO_FORMAT_COUNT 21

/* Display numbers of bdvd_display_open. */
enum {
    bdvd_display_primary = 1,  /* HD display: HDMI and component */
    bdvd_display_secondary = 2 /* SD display: composite, S-video, component when the HD display cannot */
};

typedef struct bdvd_display_settings {
    bdvd_video_format_e format;
    bdvd_output_component* component; /* null: not on this display */
    bdvd_output_composite* composite;
    bdvd_output_svideo* svideo;
    bdvd_output_hdmi* hdmi;
    u32 aspect_ratio;       /* 0 4:3, 1 16:9 */
    u32 content_mode;       /* 0 full, 2 box, 3 pan and scan */
    u8 stereo_3d;           /* display 0: 1080p60 carried frame-packed */
    u8 stereo_aux;          /* the byte right after the 3D byte: cleared when the engine turns 3D on */
    u8 stereo_plane0;       /* 1 when the video plane's stereo presentation type is not 1 */
    u8 stereo_view_inverse; /* three bytes after the 3D byte: the inverse of the host's 3D display flag */
} bdvd_display_settings;

/* Size and two further words of a display format. */
typedef struct bdvd_video_format_settings {
    u32 width;
    u32 height;
    u32 more[2]; /* passed through by the engine */
} bdvd_video_format_settings;

bdvd_display* bdvd_display_open(u32 index);
bdvd_result bdvd_display_close(bdvd_display* display);
bdvd_result bdvd_display_get(bdvd_display* display, bdvd_display_settings* settings);
bdvd_result bdvd_display_set(bdvd_display* display, const bdvd_display_settings* settings);
bdvd_result bdvd_display_mute(bdvd_display* display, bool mute);
bdvd_result bdvd_display_enable_pip_luma_key_mode(bdvd_display* display, bool enable);
bdvd_result bdvd_video_get_format_settings(bdvd_video_format_e format, bdvd_video_format_settings* settings);

/* Analog outputs, attached to a display through its settings. */
bdvd_output_component* bdvd_output_component_open(u32 index, u32 mode); /* the engine passes (1, 101) */
bdvd_output_composite* bdvd_output_composite_open(u32 index);
bdvd_output_svideo* bdvd_output_svideo_open(u32 index);

/* Decode windows: 1 the main window and 2 the picture-in-picture window on the
 * primary display, 3 the window on the secondary display. */
enum { bdvd_decode_window_main = 1, bdvd_decode_window_pip = 2, bdvd_decode_window_secondary_display = 3 };

typedef struct bdvd_rect {
    i32 x;
    i32 y;
    u32 width;
    u32 height;
} bdvd_rect;

typedef enum bdvd_window_postproc_mode {
    bdvd_window_postproc_mode_0 = 0,
    bdvd_window_postproc_mode_1 = 1,
    bdvd_window_postproc_mode_2 = 2,
    bdvd_window_postproc_mode_3 = 3
} bdvd_window_postproc_mode;

/* Deinterlacer block, members in the order of the engine's deinterlacing record. */
typedef struct bdvd_window_deinterlacer {
    u32 mode; /* 0 to 7 */
    u8 switch_a[2];
    u32 param[11];
    u8 switch_b[2];
    u32 select2_a; /* two-state selectors hold 0 or 1 */
    u32 select2_b;
    u32 select4; /* 0 to 3 */
    u32 param_12;
    u32 select3; /* 0 to 2 */
    u32 select2_c;
    u8 switch_c[3];
} bdvd_window_deinterlacer;

/* Filter block, as the engine's filtering record maps it. */
typedef struct bdvd_window_filter {
    u8 switches[10]; /* filter switches 1 to 10, 0 or 1 */
    u32 params[17];  /* filter parameters 1 to 17 */
    u8 byte_1;
    u16 levels[6];
    i16 offsets[2];
} bdvd_window_filter;

typedef struct bdvd_decode_window_settings {
    bdvd_rect position; /* output pixels; all zeros: the whole output */
    bdvd_rect clip;     /* window units */
    u8 visible;
    u32 layer;       /* 1 on the main window while the BD-J background arrangement is on, else 0 */
    u32 mode;        /* picture-in-picture window: 2 shown, 0 hidden (follows the main window) */
    u8 restore_flag; /* set on the PiP window when it is shown again after a kept still; cleared on the
                        secondary display's window */
    u8 pip_aux;      /* cleared on the PiP window together with restore_flag */
    u8 deinterlacer_enable;
    u32 reverse32[2];           /* reverse 3:2 pull-down settings pair; (0, 0) default */
    u8 reverse22_enable;        /* reverse 2:2 pull-down allowed */
    u32 scale_factor_tolerance; /* percent */
    u8 pg_offset_id;            /* 3D offset sequence of the presentation-graphics plane; 0xFF none */
    u8 ig_offset_id;            /* the same for the interactive-graphics plane */
    i16 contrast;
    i16 saturation;
    i16 hue;
    i16 brightness;
    u8 auto_flesh;
    u8 green_stretch;
    u8 blue_stretch;
    u16 black_stretch;
    u16 white_stretch;
    bdvd_window_postproc_mode postproc_mode;
    u8 sharpness_enable;
    i16 sharpness;
    u8 luma_key_enable;
    u8 luma_key[3];
    bdvd_window_deinterlacer deinterlacer;
    bdvd_window_filter filter;
} bdvd_decode_window_settings;

bdvd_decode_window* bdvd_decode_window_open(u32 index, bdvd_display* display);
bdvd_result bdvd_decode_window_close(bdvd_decode_window* window);
bdvd_result bdvd_decode_window_get(bdvd_decode_window* window, bdvd_decode_window_settings* settings);
bdvd_result bdvd_decode_window_set(bdvd_decode_window* window, const bdvd_decode_window_settings* settings);

/* Still handling on a window: with the still display mode on, the window keeps
 * showing its last picture when its decoder is closed. */
bdvd_result bdvd_decode_set_still_display_mode(bdvd_decode_window* window, bool on);
bool bdvd_decode_is_still_display_on(bdvd_decode_window* window);
bdvd_result bdvd_decode_force_progressive_chromainterpolation(bdvd_decode_window* window, bool on);

/* Animated move and resize: every member a fraction {value, reference}. */
typedef struct bdvd_fraction {
    u32 value;
    u32 reference;
} bdvd_fraction;

typedef struct bdvd_window_scaling {
    bdvd_fraction source_x; /* of the decoded picture */
    bdvd_fraction source_y;
    bdvd_fraction source_width;
    bdvd_fraction source_height;
    bdvd_fraction target_x; /* of the output */
    bdvd_fraction target_y;
    bdvd_fraction target_width;
    bdvd_fraction target_height;
} bdvd_window_scaling;

/* The engine passes 0 for the last three arguments. */
bdvd_result bdvd_display_window_scaling(bdvd_decode_window* window, const bdvd_window_scaling* start,
                                        const bdvd_window_scaling* end, u32 count, u32 reserved_a,
                                        u32 reserved_b, u32 reserved_c);

/* Capture of the window's picture; the engine passes its host's values through. */
bdvd_result bdvd_acquire_capture_buffer(bdvd_decode_window* window, u32 arg_a, u32 arg_b, u32 arg_c,
                                        bdvd_capture_buffer** buffer);
bdvd_result bdvd_release_capture_buffer(bdvd_decode_window* window, bdvd_capture_buffer* buffer);
bdvd_result bdvd_convert_capture_buffer_to_cvf(bdvd_capture_buffer* buffer, i32 argument);

#ifdef __cplusplus
}
#endif

#endif
