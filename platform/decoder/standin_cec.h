// Inspection and control of the stand-in's simulated CEC bus, for tests and
// the host. Not part of the platform contract.
//
// The bus is the HDMI cable's CEC line with the devices on it: the TV at
// logical address 0 (physical address 0.0.0.0) and any devices tests add by
// giving their address an answer. Like the TV it survives bdvd_uninit until
// ResetBus; the platform's side (enabled, its logical address, the receive
// queue, the log) starts afresh at every bdvd_init.
//
// Behaviour the engine sees:
// - One frame is on the wire at a time, in the order handed over, each for as
//   long as CEC takes to send it: a 4.5 ms start bit and 24 ms per byte,
//   header included (a poll takes 28.5 ms). The callback given to
//   bdvd_output_hdmi_enable_cec runs on the task "standin_cec" after each of
//   the player's frames that ended (acknowledged or not) and after each frame
//   the player received.
// - How the player's frames end is up to the destination's answer: Ack gives
//   transmit status 0, Nack 28, NoAnswer no completion at all (the
//   transmitter stays busy until CEC is disabled). With the TV unplugged no
//   device answers: every frame ends with 28.
// - Reading the status hands out a finished transmission's status once and
//   then reads 5 again; the receive status is 0 while a frame waits.
// - Disabling CEC forgets the frame in flight, the receive queue and the
//   logical address (back to 15).
#pragma once

#include <string>
#include <vector>

#include "decoder/bdvd_cec.h"

namespace standin::cec {

enum class Answer : u8 { Ack, Nack, NoAnswer };

// The TV alone: address 0 and broadcasts acknowledge, every other address
// nacks; no scripted replies, no refusals.
void ResetBus();
// How frames to a logical address end (0 to 15; 15 is broadcast).
void SetAnswer(u8 address, Answer answer);

struct Frame {
    u8 initiator = 0;
    u8 destination = 0;
    std::vector<u8> bytes;  // opcode and operands; empty for a poll
};

// When a frame of the player with this opcode is acknowledged by `device`
// (sent to it or broadcast), the device then sends `reply` (its initiator is
// set to `device`). Scripts stay until ResetBus.
void AddReply(u8 device, u8 opcode, Frame reply);
// A device sends a frame on the bus (queued behind what is on the wire). The
// player receives it when CEC is enabled and it is broadcast or sent to the
// player's logical address.
void InjectFrame(Frame frame);
// The next `count` polls and transmissions the player hands over are refused.
void RefuseTransmissions(u32 count);

enum class Source : u8 { Player, Device };

struct LogEntry {
    u64 time_us = 0;  // OS clock when the frame ended on the wire
    Source source = Source::Player;
    bool poll = false;
    u8 initiator = 0;
    u8 destination = 0;
    std::vector<u8> bytes;
    Answer outcome = Answer::Nack;
};
// Every frame on the bus, in the order they ended.
std::vector<LogEntry> Log();
void ClearLog();
// "123.456 ms player 4->0 [83] ack" and the like, for failure messages.
std::string Describe(const LogEntry& entry);

bool Enabled();
u8 LogicalAddress();
u32 CallbacksMade();

}  // namespace standin::cec
