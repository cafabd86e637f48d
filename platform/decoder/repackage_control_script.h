// The stand-in repackager's scripted engine: a file whose first bytes are a
// control header plays the script written there instead of being demuxed, so
// that tests can have the repackager ask for any input, hand out any output,
// ask for memory, report damaged input or refuse a call, in the order they
// choose. Like the demuxing engine, it calls back only from within `process`,
// `feed` and `stop`, on the caller's thread.
//
// The control header is text, one item a line, '#' starting a comment:
//
//   METANAV-REPACKAGE-SCRIPT           the magic, the file's first bytes
//   media T                            the header's container type (word 0)
//   stream-type T                      the header's stream type (word 1)
//   stream KIND ID [PES CODEC [RATE [CHANNELS]]]
//                                      one track of the header, in order:
//                                      KIND 1 audio, 2 video, 3 subtitle; ID
//                                      its number in the container; PES its
//                                      PES id; CODEC the audio format, video
//                                      codec or subtitle format; RATE the
//                                      audio's Hz or the video's frames per
//                                      1000 s; CHANNELS the audio's
//   duration MS
//   fail OP                            OP answers a failure: parse, open,
//                                      start, stop, interval, position,
//                                      header, convert, add
//   timestamp-add N                    convert_timestamp answers input + N
//   end                                the end of the control header
//
// and, in the order they run, the steps of `process`:
//
//   request OFFSET SIZE [SWAP]         input request (OFFSET '+': where the
//                                      last request ended); `process` then
//                                      answers 0 until SIZE bytes were fed or
//                                      it is told the input has ended
//   ask OFFSET SIZE [SWAP]             the same request without the wait
//   wait-fed N                         answers 0 until N bytes were fed since
//                                      the last request, or the input ended
//   output fed                         hands out every byte fed and not yet
//                                      handed out
//   output N                           hands out N bytes of a counting pattern
//   pes ID PAYLOAD [PTS]               hands out one PES packet of stream ID
//                                      (its header written by bmedia_pes_*)
//                                      whose PAYLOAD bytes go on with the
//                                      counting pattern
//   subtitle STREAM LENGTH [PART]      subtitle data of stream STREAM,
//                                      LENGTH bytes 'S', PART the chunk's
//                                      state (0 whole, 1 first, 3 middle,
//                                      2 last)
//   memory SIZE                        memory request; the memory is kept
//   release                            gives back the memory kept
//   error                              input data error
//   idle                               the idle event
//   finish                             all data received
//   busy N / again N                   the next N calls answer 1 / 2
//   event T                            an event of raw type T, no data
//   refuse-feed N                      the next N feeds are refused
//   hold                               the next buffer fed is the last one
//                                      taken: later feeds are refused until
//                                      the next `process` gives it back
//   wait-eoi                           answers 0 until the input has ended
//   repeat                             back to the first step
//
// Once the steps have run, `process` answers 0. Output the receiver does not
// consume whole is offered again, the rest of it, first thing at the next
// `process`, which answers 1 (busy) until it is taken; `stop` drops it.
// Buffers fed are given back (buffer released) at the next `process` or
// `stop`; `stop` also gives back the memory kept.
//
// Every call is written to a journal that tests read: "parse type=5",
// "open type=5 no_seek=0 extra=0 header=1 kind=0 ids=", "multiplex", "add",
// "interval -2", "position 1000", "start", "header", "feed 32768",
// "feed 100 refused", "process eoi=0", "output 64 consumed=64",
// "subtitle 20 consumed=20", "convert 900", "stop", "close".
#pragma once

#include <string>
#include <vector>

#include "decoder/bdvd_repackage.h"

namespace standin {

// The control header's magic.
inline constexpr char kRepackageControlScriptMagic[] = "METANAV-REPACKAGE-SCRIPT";

// The file (through `io` when given, else `fileName`) starts with the control
// header. A read through `io` leaves its position at 0.
bool RepackageScriptDetect(const bdvd_repackage_io* io, const char* fileName);

bdvd_result RepackageScriptParseHeader(const bdvd_repackage_parse_params* params,
                                       bdvd_repackage_header* header);
// Null when the script fails "open" or cannot be read.
bdvd_repackage_api* RepackageScriptOpen(const bdvd_repackage_bmedia_open_params* params);
// A multiplexer that plays the first stream added (a scripted one or any
// other engine's, through its table) and closes every stream added when it
// is closed.
bdvd_repackage_api* RepackageScriptMultiplexOpen(const bdvd_repackage_multiplex_open_params* params);

// The journal of every scripted engine, in call order.
std::vector<std::string> RepackageScriptJournal();
void RepackageScriptJournalClear();
// Scripted engines open now.
int RepackageScriptLiveEngines();

}  // namespace standin
