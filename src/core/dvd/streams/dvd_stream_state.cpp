/*
 * Holds the stream state shared by selection and VOB start.
 */
#include "core/dvd/streams/dvd_stream.h"

u8 which_sp = 0;
u8 a_drc_fs = 0;
u16 astn_in_pre_stop = 0;
