// The per-disc resume file: its name from the disc identifier, its folder,
// and the record's byte layout in the file.
#pragma once

#include <cstddef>
#include <span>

#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/readdir/readdir.h"

constexpr std::size_t kResumeNameBytes = 2 * kDiscIdBytes + 1;

// The file name of a disc: the identifier's 16 bytes as 32 hexadecimal digits,
// so that no identifier can name a place outside the resume folder. False
// (and `out` empty) for an identifier of zero bytes, which names no disc.
bool resume_file_name(const u8* disc_id, char* out, std::size_t size);
// Sets rsm_file_path and rsm_tmp_file_path for nav_disc_id, making the resume
// folder when it is missing; both stay empty when the disc has no identifier
// or the folder cannot be made, so that nothing is read or stored.
void make_resume_paths();
// The record of rsm_file_path, all zeros when the file is missing or short;
// after a complete read, a temporary file left by an interrupted save is
// removed.
void load_location_file(tagNAV_DVD_LOCATION* record);

void encode_location(const tagNAV_DVD_LOCATION& record, std::span<u8, kLocationBytes> out);
tagNAV_DVD_LOCATION decode_location(std::span<const u8, kLocationBytes> bytes);
