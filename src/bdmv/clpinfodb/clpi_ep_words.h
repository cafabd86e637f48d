// The arithmetic of one EP-map entry point over its raw words, shared by the
// BD-ROM and the recorded-disc clip databases and their prefetchers.
// coarse word 0: first fine index in bits 31-14, coarse time in bits 13-0;
// coarse word 1: coarse source packet number (bits 31-17 used);
// fine word: I-end code in bits 30-28, fine time in bits 27-17, low source
// packet bits in bits 16-0.
#pragma once

#include "util/types.h"

// The entry's time in 45 kHz ticks: the coarse time's lowest bit is carried
// by the fine time's highest one.
inline constexpr u32 ClpiWordsTime(u32 coarseWord0, u32 fineWord) {
    return ((coarseWord0 & 0x3FFEu) << 18) | (((fineWord >> 17) & 0x7FFu) << 8);
}
inline constexpr u32 ClpiWordsSpn(u32 coarseWord1, u32 fineWord) {
    return (coarseWord1 & 0xFFFE0000u) | (fineWord & 0x1FFFFu);
}
inline constexpr u32 ClpiWordsFirstFine(u32 coarseWord0) { return coarseWord0 >> 14; }
inline constexpr u32 ClpiWordsIEndCode(u32 fineWord) { return (fineWord >> 28) & 7u; }
// Source packets that the I-picture at an entry point spans, by its I-end
// code (0 and 7: none given).
inline constexpr u32 kClpiIEndPackets[8] = {0, 683, 1366, 2048, 3072, 4779, 6827, 0};
