// The host's words for recorded Blu-ray discs (BDAV): the listing of the
// directories or of one directory's playlists, the play of a playlist by
// number, and the identification of a directory's, playlist's or chapter's
// thumbnail. Playlists are numbered from 1, as the play command takes them;
// chapters as the engine counts them (0 the playlist's start when its first
// chapter mark lies later).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;
struct HostThumbnailCall;

// "bdav-play D N" from words[i] on: the engine command's parameter
// (directory in bits 16-23, playlist number in bits 0-15). False with `error` set.
bool HostParseBdavPlay(const std::vector<std::string>& words, size_t& i, u32& parameter, std::string& error);

// "dir D", "playlist D N" or "mark D N M" from words[i + 1] on, into the
// call's kind and identification words; `i` is left on the last word taken.
// False with `error` set.
bool HostParseBdavThumbnail(const std::vector<std::string>& words, size_t& i, HostThumbnailCall& call,
                            std::string& error);

// Without a directory: one line per directory (name, locked, loaded,
// playlists). With one, which must be loaded: one block per playlist (name,
// duration, record time, chapters with their times and names). False when
// no navigator runs, or the directory is not loaded or does not exist (said
// on standard error).
bool HostPrintBdavList(cMetaNav& engine, std::optional<u32> directory);
