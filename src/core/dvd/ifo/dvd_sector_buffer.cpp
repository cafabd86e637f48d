/*
 * Defines the shared sector buffer and the window pointer into it.
 */
#include "core/dvd/ifo/dvd_sector_buffer.h"

u8 lbuf[kLbufBytes];
u8* sbuf = lbuf;
