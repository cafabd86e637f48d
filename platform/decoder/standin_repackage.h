// The stand-in repackager's controls for tests: its scripted engine, chosen
// by the input's first line.
//
// A script is text, one command a line ('#' starts a comment line):
//   header MEDIA_TYPE STREAM_TYPE DURATION_MS   the header parse_header and
//   stream KIND NUMBER PES_ID CODEC [RATE [CHANNELS]]   get_header answer
//   refuse OP        OP fails: parse, open, start, stop, feed,
//                    set_position, set_read_interval, get_header,
//                    convert_timestamp
// and then the steps that process calls carry out, one step a call:
//   request OFFSET SIZE [SWAP]  an input request; process answers 0 until
//                               SIZE more bytes were fed or the end of input
//   output LENGTH               LENGTH bytes 00 01 02 ... as output data;
//                               what is not consumed is offered at the next
//                               call, which answers 1 (busy) meanwhile
//   pes ID PAYLOAD [PTS]        one PES packet of PAYLOAD bytes
//   subtitle STREAM LENGTH      subtitle data
//   memory SIZE                 a memory request; the memory comes back as
//                               a released buffer at the next call
//   hold                        the next fed buffer is released only at the
//                               next process call; a feed meanwhile is refused
//   busy COUNT                  process answers 1 (busy) COUNT times
//   input-error | idle | finish an event of that type
//   event TYPE                  an event of any type number, no fields
// A step answers 2 ("call again") unless said; after the last step process
// answers 0.
#pragma once

#include <cstddef>

#include "os/os_types.h"

namespace standin {

inline constexpr const char* kRepackageScriptMagic = "#metanav-repackage-script";

bool IsRepackageScript(const u8* head, size_t length);

}  // namespace standin
