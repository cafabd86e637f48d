/*
 * Readers of MPEG-2 program-stream and transport-stream headers, for the host:
 * start codes, pack and PES headers with their clocks, sequence and GOP
 * headers, the DVD private-stream-1 sub-stream header, AC-3 sync information,
 * transport-packet payload offsets and PSI header byte orders. Stateless; the
 * engine itself calls none of them (its demultiplexer parses incrementally).
 *
 * Every reader takes the bytes it may read as a pointer and a length, and
 * reads nothing at or past their end: a header that does not fit answers a
 * null position (its record zeroed), MPG_NO_CLOCK for a clock, 0 for a word,
 * and a byte swap leaves a buffer too short for it as it was. Returned
 * positions may still lie past the caller's buffer when its bytes say so (a
 * packet length, say); the caller compares them with its end before reading
 * there.
 *
 * Records hold the header fields as plain copies, multi-byte fields in host
 * order. Clocks (SCR, PTS, DTS, PCR) are answered as the low 32 bits of their
 * 33-bit base. Pack headers are read as MPEG-2 lays them out.
 */
#ifndef METANAV_MPG_HEADERS_H
#define METANAV_MPG_HEADERS_H

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MPG_PACK_START_CODE 0x1BAu
#define MPG_SYSTEM_HEADER_CODE 0x1BBu
#define MPG_PRIVATE_STREAM_1_CODE 0x1BDu
#define MPG_PADDING_STREAM_CODE 0x1BEu
#define MPG_PRIVATE_STREAM_2_CODE 0x1BFu
#define MPG_SEQUENCE_HEADER_CODE 0x1B3u
#define MPG_EXTENSION_CODE 0x1B5u
#define MPG_GOP_CODE 0x1B8u
#define MPG_TRANSPORT_PACKET_BYTES 188u
#define MPG_NO_CLOCK 0xFFFFFFFFu /* (u32)-1: the header carries no such clock */

/* The 16 bytes from the pack start code on. */
typedef struct {
    u8 bytes[16];
} tagMPG_PACK;

typedef struct {
    u32 startCode;
    u16 packetLength;
    /* Of packets with a PES header; 0 for padding and private stream 2. */
    u8 flags1;
    u8 flags2; /* top two bits: PTS, DTS present */
    u8 headerDataLength;
} tagMPG_PES_HDR;

typedef struct {
    u32 startCode;
    u32 sizeAspectFrameRate; /* bytes 4 to 7 */
    u32 bitRateBufferFlags;  /* bytes 8 to 11 */
} tagMPG_SEQ_HDR;

typedef struct {
    u32 startCode;
    u32 profileSizeBitRate; /* bytes 4 to 7 */
    u8 bufferSizeExtension; /* byte 8 */
    u8 lowDelayFrameRate;   /* byte 9 */
} tagMPG_SEQ_EXT;

typedef struct {
    u32 startCode;
    u32 timeCodeFlags; /* bytes 4 to 7 */
} tagMPG_GOP;

/* The header at the start of a private-stream-1 payload. */
typedef struct {
    u8 subStreamId;
    u8 frameCount;
    u16 firstAccessUnit;
    u8 lpcm[3]; /* LPCM sub-streams (0xA0 to 0xAF): frame number, format, dynamic range */
} tagMPG_PS1_HDR;

/* The first seven bytes of an AC-3 frame: the sync information... */
typedef struct {
    u16 syncWord;
    u16 crc1;
    u8 rateAndFrameSize;
} tagMPG_AC3_SYNC_INFO;

/* ... and the first two bytes of the bit stream information. */
typedef struct {
    u8 versionAndMode;
    u8 codingMode;
} tagMPG_AC3_BSI;

/* ---- start codes ---------------------------------------------------------- */

/* The big-endian 32-bit word at p (the two name the same reading); 0 when
 * fewer than four bytes are given. */
u32 MpgShowStart(const u8* p, u32 length);
u32 MpgShowSyncCode(const u8* p, u32 length);
/* p + 4 */
const u8* MpgSkipStart(const u8* p);
/* The first q at or after p with q[0..2] = 00 00 01 and at least four bytes
 * before end. Without one: end - 3 (where the search stopped), or end when
 * fewer than four bytes lie between p and end. */
const u8* MpgFindStart(const u8* p, const u8* end);
/* The first start code equal to `code` in [p, p + length) with its four bytes
 * inside; p when there is none, null when code is 0. */
const u8* MpgFindStartCode(const u8* p, u32 length, u32 code);
/* 1 for the pack, system header, private stream 1 and 2, padding, first audio
 * (0x1C0) and first video (0x1E0) codes; 0 for every other code. */
u32 MpgIsPes(u32 code);

/* ---- program-stream packets ------------------------------------------------- */

/* Copies the pack's 16 bytes (fewer when the bytes given end sooner, the rest
 * 0); answers the position after the pack header and its stuffing, or null
 * when they do not fit. */
const u8* MpgReadPack(tagMPG_PACK* record, const u8* p, u32 length);
u32 MpgGetPackStuffingLength(const tagMPG_PACK* record); /* 0 to 7 */
u32 MpgGetPackSCR32(const tagMPG_PACK* record);
/* Fills the record; answers p + 6 for padding and private stream 2 (no PES
 * header), else p + 9 + the header data length. */
const u8* MpgReadPESHdr(tagMPG_PES_HDR* record, const u8* p, u32 length);
/* The PES packet's PTS or DTS at p, or MPG_NO_CLOCK when its flags say it has
 * none (padding and private stream 2 have none) or its bytes are not given.
 * The low 32 bits of the 33-bit count. */
u32 MpgGetPESPTS32(const u8* p, u32 length);
u32 MpgGetPESDTS32(const u8* p, u32 length);
/* The position after what starts at p with `code`: a pack header and its
 * stuffing; a system header (6 + its length) and any 3-byte stream entries
 * right after it (those given); any other packet (6 + its length). */
const u8* MpgSkipPacket(u32 code, const u8* p, u32 length);
/* Fill their record from the start code at p; answer p + 12, p + 10, p + 8. */
const u8* MpgReadSeqHdr(tagMPG_SEQ_HDR* record, const u8* p, u32 length);
const u8* MpgReadExtSeqHdr(tagMPG_SEQ_EXT* record, const u8* p, u32 length);
const u8* MpgReadGop(tagMPG_GOP* record, const u8* p, u32 length);
/* From the first payload byte of a private-stream-1 packet; answers the
 * position of the sub-stream's data: p + 4, or p + 7 for LPCM. */
const u8* MpgReadPS1Hdr(tagMPG_PS1_HDR* record, const u8* p, u32 length);
/* From the AC-3 sync word at p; answers p + 7. */
const u8* MpgReadAC3Hdrs(tagMPG_AC3_SYNC_INFO* first, tagMPG_AC3_BSI* second, const u8* p, u32 length);

/* ---- transport stream --------------------------------------------------------- */

/* The payload of a 188-byte transport packet, by its adaptation-field
 * control: packet + 4 without an adaptation field, after the field with one,
 * packet + 188 when there is no payload (or the field's length says it fills
 * the packet or more); a reserved control (00) is logged and answers packet. */
const u8* MpgGetPayload(const u8* packet, u32 length);
/* The PCR of the adaptation field at `field` (its length byte), or
 * MPG_NO_CLOCK when the field carries none. */
u32 MpgGetPCR(const u8* field, u32 length);
/* Byte orders of PSI headers, swapped in place. */
void MpgConvertPSIHeader(u8* h, u32 length);       /* bytes 1 and 2 */
void MpgConvertPATHeader(u8* h, u32 length);       /* bytes 0 and 1 */
void MpgConvertPASNumber(u8* h, u32 length);       /* bytes 0 and 1, 2 and 3 */
void MpgConvertPMTHeader(u8* h, u32 length);       /* bytes 0 and 1, 5 and 6, 7 and 8 */
void MpgConvertPidDescriptor(u8* h, u32 length);   /* bytes 1 and 2, 3 and 4 */
void MpgConvertTransportHeader(u8* h, u32 length); /* changes nothing */

#ifdef __cplusplus
}
#endif

#endif
