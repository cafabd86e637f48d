// The CEC side of the stand-in HDMI transmitter: a simulated bus with the TV
// and scripted devices. Frames go over the wire one at a time on the task
// "standin_cec", which also calls the engine's CEC callback.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "decoder/bdvd_cec.h"
#include "decoder/hdmi_internal.h"
#include "decoder/periph_log.h"
#include "decoder/periph_task.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_modules.h"
#include "os/os.h"

namespace standin::cec {
namespace {

constexpr int kModuleOrder = 61;
constexpr u32 kQueueDepth = 64;
constexpr std::size_t kReceiveQueue = 16;
// Besides being the broadcast destination, this is the player's address until one is set, and the
// highest index into the answers.
constexpr u8 kBroadcast = BDVD_CEC_UNREGISTERED;
// The pending status also stands for "no result to report", both before the first frame and once a
// result has been read.
constexpr u32 kNothingFinished = bdvd_cec_xmit_pending;
// CEC bit timing: a 4.5 ms start bit, then ten 2.4 ms bits per block.
constexpr u32 kStartBitUs = 4500;
constexpr u32 kBlockUs = 24000;

enum class JobKind : u32 { PlayerFrame, DeviceFrame, Exit };

// Jobs travel through the OS message queue as raw bytes of a fixed size, so the frame sits in an
// array; a member that owns memory would not survive the copy.
struct Job {
    // Exit is the default, so a default-made Job is the message that stops the task.
    JobKind kind = JobKind::Exit;
    u32 generation = 0;  // a player frame from before the last enable or disable is dropped
    u8 initiator = 0;
    u8 destination = 0;
    u8 length = 0;
    std::array<u8, BDVD_CEC_MAX_FRAME> bytes{};
};

// A scripted answer: when the player sends this opcode to the device, or broadcasts it, the device
// puts the frame on the bus.
struct Reply {
    u8 device;
    u8 opcode;
    Frame frame;
};

// By default only address 0 and broadcasts are acked, so a poll of any other address is nacked
// until SetAnswer changes that.
std::array<Answer, 16> DefaultAnswers() {
    std::array<Answer, 16> a{};
    a.fill(Answer::Nack);
    a[0] = Answer::Ack;
    a[kBroadcast] = Answer::Ack;
    return a;
}

// The mutex guards both sides, for the bus task and the callers alike. The task is started,
// stopped and posted to without holding it.
struct State {
    std::mutex m;
    // The bus.
    std::array<Answer, 16> answers = DefaultAnswers();
    std::vector<Reply> replies;
    u32 refusals = 0;
    // The player's side.
    bool up = false;
    bool enabled = false;
    bdvd_hdmi_callback_fn callback = nullptr;
    void* context = nullptr;
    // Goes up at each reset of CEC. A player frame carries the value it was sent under, so one
    // left over from before a reset can be told apart.
    u32 generation = 0;
    u8 address = kBroadcast;
    // One player frame at a time: set when a frame is accepted, cleared when it ends with an ack
    // or a nack.
    bool transmitting = false;
    u32 xmitStatus = kNothingFinished;
    std::deque<Frame> received;
    std::vector<LogEntry> log;
    u32 callbacks = 0;
    // Notes which callback is being run, so that enabling and disabling can deal with one still in
    // progress.
    CallbackInFlight running;
    PeriphTask task;
};

State& S() {
    static auto* s = new State;
    return *s;
}

Job FrameJob(JobKind kind, u8 initiator, u8 destination, const u8* bytes, std::size_t length) {
    Job j;
    j.kind = kind;
    j.initiator = initiator;
    j.destination = destination;
    j.length = static_cast<u8>(std::min<std::size_t>(length, BDVD_CEC_MAX_FRAME));
    if (bytes && j.length) std::memcpy(j.bytes.data(), bytes, j.length);
    return j;
}

// A header block comes before the data, hence the extra one: a poll takes 28500 us and a two-byte
// message 4500 + 3 * 24000 = 76500 us.
u32 WireTimeUs(const Job& j) { return kStartBitUs + kBlockUs * (1u + j.length); }

// What the end of a frame on the wire calls for.
struct Outcome {
    bool notify = false;    // the player's callback is due
    bool overflow = false;  // a frame for the player found its receive queue full
};

// Runs on the CEC task once the frame has left the wire; queues the devices'
// scripted replies.
Outcome Finish(State& s, const Job& j, u64 now, std::vector<Job>& replies) {
    const std::vector<u8> bytes(j.bytes.begin(), j.bytes.begin() + j.length);
    LogEntry entry{now, Source::Player, j.length == 0, j.initiator, j.destination, bytes, Answer::Nack};
    const bool cable = hdmi::CableConnected();
    Outcome out;
    if (j.kind == JobKind::PlayerFrame) {
        // A stale frame leaves no log entry, status or callback, since the flags now belong to the
        // newer session.
        if (j.generation != s.generation) return out;  // CEC was reset under it
        // Without a cable every player frame is nacked, even to an address scripted to give no
        // answer.
        entry.outcome = cable ? s.answers[j.destination] : Answer::Nack;
        s.log.push_back(entry);
        // The silence is logged, but the transmission stays in progress: later sends are refused
        // until CEC is disabled and enabled again.
        if (entry.outcome == Answer::NoAnswer) return out;
        s.transmitting = false;
        s.xmitStatus = entry.outcome == Answer::Ack ? bdvd_cec_xmit_acked : bdvd_cec_xmit_nacked;
        out.notify = true;
        // A poll carries no opcode, so it sets off no replies; nor does a frame that wasn't acked.
        if (entry.outcome != Answer::Ack || j.length == 0) return out;
        // Every matching entry replies, in the order added. A broadcast matches the opcode for all
        // devices, so several may answer one frame.
        for (const Reply& r : s.replies) {
            if (r.opcode != j.bytes[0] || (j.destination != r.device && j.destination != kBroadcast))
                continue;
            replies.push_back(FrameJob(JobKind::DeviceFrame, r.device, r.frame.destination,
                                       r.frame.bytes.data(), r.frame.bytes.size()));
        }
        return out;
    }
    // A device's frame: the player takes what is broadcast or sent to its address.
    entry.source = Source::Device;
    // The player doesn't receive frames that carry its own address as initiator. With no address
    // set it still gets broadcasts from the other addresses.
    const bool toPlayer = cable && s.enabled && j.initiator != s.address &&
                          (j.destination == kBroadcast || j.destination == s.address);
    if (toPlayer) {
        entry.outcome = Answer::Ack;
        if (s.received.size() < kReceiveQueue) {
            s.received.push_back({j.initiator, j.destination, bytes});
            out.notify = true;
        } else {
            // The frame is lost and no callback is made; the task logs this once the lock is
            // released.
            out.overflow = true;
        }
    } else {
        // A frame not meant for the player is only logged, with the answer scripted for its
        // destination.
        entry.outcome = s.answers[j.destination];
    }
    s.log.push_back(entry);
    return out;
}

// Takes jobs in order, waits out each frame's time on the wire, settles it under the lock, then
// calls the player and queues the replies.
u32 CecTask(void*) {
    State& s = S();
    for (;;) {
        Job j;
        if (OS_MsgQReceive(s.task.queue(), &j, sizeof j, OS_WAIT_FOREVER) != 0) break;
        if (j.kind == JobKind::Exit) break;
        // The delay comes before the lock, so the state can be read and changed while the frame is
        // on the wire. An answer set in that time still decides the outcome.
        OS_TaskDelay(WireTimeUs(j));
        const u64 now = OS_GetTicks64();
        std::vector<Job> replies;
        bdvd_hdmi_callback_fn fn = nullptr;
        void* context = nullptr;
        Outcome out;
        {
            std::lock_guard lk(s.m);
            out = Finish(s, j, now, replies);
            // The check and running.begin share one lock, so a disable comes either before them,
            // and no call is made, or after them, and can see the call in progress.
            if (out.notify && s.enabled && s.callback) {
                fn = s.callback;
                context = s.context;
                ++s.callbacks;
                s.running.begin(fn, context);
            }
        }
        if (out.overflow) PeriphLog("standin_cec: receive queue full, frame from %u dropped", j.initiator);
        if (fn) {
            // Called without the lock because the callback may itself read the status or fetch a
            // frame, which take the same non-recursive mutex.
            fn(context);
            std::lock_guard lk(s.m);
            s.running.end();
        }
        // Replies go to the end of the queue, behind frames already waiting, and only after the
        // callback for the player's own frame has returned.
        for (Job& r : replies) {
            if (!s.task.post(&r, sizeof r))
                PeriphLog("standin_cec: bus queue full, reply of %u dropped", r.initiator);
        }
    }
    return 0;
}

// The caller holds the lock. Raising the generation cancels player frames still queued; the
// scripted answers, the replies and the log are left alone.
void ResetPlayerSide(State& s) {
    s.enabled = false;
    s.callback = nullptr;
    s.context = nullptr;
    ++s.generation;
    s.address = kBroadcast;
    s.transmitting = false;
    s.xmitStatus = kNothingFinished;
    s.received.clear();
}

int Init() {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        // A repeated Init succeeds without a second task. `up` is set only after the task has
        // started, so a failed start can be tried again.
        if (s.up) return 0;
        ResetPlayerSide(s);
        s.log.clear();
        s.callbacks = 0;
    }
    if (!s.task.start("standin_cec", kQueueDepth, sizeof(Job), CecTask, nullptr)) return -1;
    std::lock_guard lk(s.m);
    s.up = true;
    return 0;
}

void Uninit() {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (!s.up) return;
        // Cleared under the lock, so a second Uninit returns early. The stop follows outside the
        // lock, since the task may need the mutex to finish its current frame.
        s.up = false;
        ResetPlayerSide(s);
    }
    const Job exit{};
    s.task.stop(&exit, sizeof exit);
}

// Registers the module during static initialisation; the bool exists only to give the lambda
// something to initialise.
[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"cec", kModuleOrder, Init, Uninit});
    return true;
}();

bool Usable(const char* call, const bdvd_output_hdmi* hdmi) {
    if (hdmi::IsOpenHandle(hdmi)) return true;
    PeriphLog("%s: %s", call, hdmi ? "not an open HDMI output" : "null HDMI output");
    return false;
}

// Hands a poll or a message of the player to the bus. A poll goes from the
// polled address to itself; a message from the player's address.
bdvd_result StartTransmission(const char* call, bool poll, u8 destination, const u8* bytes, u32 length) {
    State& s = S();
    Job j;
    const char* refused = nullptr;
    {
        // The decision is made under the lock, while logging and posting wait until it is
        // released.
        std::lock_guard lk(s.m);
        if (!s.enabled) {
            refused = "CEC is not enabled";
        } else if (s.transmitting) {
            // Planned refusals are tested last, so a call that would fail anyway doesn't use one
            // up.
            refused = "a transmission is in progress";
        } else if (s.refusals > 0) {
            --s.refusals;
            refused = "refused";
        } else {
            j = FrameJob(JobKind::PlayerFrame, poll ? destination : s.address, destination, bytes, length);
            j.generation = s.generation;
            // Set before the job is posted: a second caller is refused at once, and the task can't
            // finish the frame before the flag is up.
            s.transmitting = true;
            s.xmitStatus = kNothingFinished;
        }
    }
    if (refused) {
        PeriphLog("%s: frame to %u not sent: %s", call, destination, refused);
        return bdvd_err_failed;
    }
    if (!s.task.post(&j, sizeof j)) {
        PeriphLog("%s: frame to %u not sent: the bus queue is full", call, destination);
        std::lock_guard lk(s.m);
        // If CEC was reset in the meantime, the flag may belong to a newer frame and must not be
        // cleared.
        if (j.generation == s.generation) s.transmitting = false;
        return bdvd_err_failed;
    }
    return bdvd_ok;
}

const char* AnswerName(Answer a) {
    switch (a) {
        case Answer::Ack:
            return "ack";
        case Answer::Nack:
            return "nack";
        case Answer::NoAnswer:
            return "no answer";
    }
    return "?";
}

}  // namespace

// Resets only the scripted bus. The player's address, received frames and log stay as they are.
void ResetBus() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.answers = DefaultAnswers();
    s.replies.clear();
    s.refusals = 0;
}

void SetAnswer(u8 address, Answer answer) {
    if (address > kBroadcast) return;
    State& s = S();
    std::lock_guard lk(s.m);
    s.answers[address] = answer;
}

void AddReply(u8 device, u8 opcode, Frame reply) {
    if (device > kBroadcast || reply.destination > kBroadcast || reply.bytes.size() > BDVD_CEC_MAX_FRAME)
        return;
    // The device always becomes the reply's initiator, whatever the caller put in the frame.
    reply.initiator = device;
    State& s = S();
    std::lock_guard lk(s.m);
    s.replies.push_back({device, opcode, std::move(reply)});
}

// The frame takes the same path as a scripted reply: it waits its turn on the bus and its time on
// the wire before the player can see it.
void InjectFrame(Frame frame) {
    if (frame.initiator > kBroadcast || frame.destination > kBroadcast ||
        frame.bytes.size() > BDVD_CEC_MAX_FRAME) {
        PeriphLog("standin_cec: injected frame is not a CEC frame");
        return;
    }
    const Job j = FrameJob(JobKind::DeviceFrame, frame.initiator, frame.destination, frame.bytes.data(),
                           frame.bytes.size());
    if (!S().task.post(&j, sizeof j))
        PeriphLog("standin_cec: injected frame dropped, the bus is not running");
}

void RefuseTransmissions(u32 count) {
    State& s = S();
    std::lock_guard lk(s.m);
    // Sets the number still to refuse; a new call replaces what was left.
    s.refusals = count;
}

std::vector<LogEntry> Log() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.log;
}

void ClearLog() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.log.clear();
}

// One line per frame: 12345 us, player 4 to 0, byte 36 hex and an ack read "12.345 ms player 4->0
// [36] ack". A frame without bytes shows "poll" in place of the brackets.
std::string Describe(const LogEntry& e) {
    char head[96];
    std::snprintf(head, sizeof head, "%llu.%03llu ms %s %u->%u ",
                  static_cast<unsigned long long>(e.time_us / 1000),
                  static_cast<unsigned long long>(e.time_us % 1000),
                  e.source == Source::Player ? "player" : "device", e.initiator, e.destination);
    std::string text = head;
    if (e.poll) {
        text += "poll";
    } else {
        text += "[";
        for (std::size_t i = 0; i < e.bytes.size(); ++i) {
            char b[4];
            std::snprintf(b, sizeof b, i ? " %02x" : "%02x", e.bytes[i]);
            text += b;
        }
        text += "]";
    }
    return text + " " + AnswerName(e.outcome);
}

bool Enabled() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.enabled;
}

u8 LogicalAddress() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.address;
}

// Counted just before each call is made, so one still running is included. Init sets it back to 0;
// disabling doesn't.
u32 CallbacksMade() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.callbacks;
}

}  // namespace standin::cec

using namespace standin;
using namespace standin::cec;

extern "C" bdvd_result bdvd_output_hdmi_enable_cec(bdvd_output_hdmi* hdmi, bdvd_hdmi_callback_fn callback,
                                                   void* context) {
    if (!Usable("bdvd_output_hdmi_enable_cec", hdmi)) return bdvd_err_failed;
    State& s = S();
    {
        std::lock_guard lk(s.m);
        // Only a change from disabled to enabled starts a new session. Enabling again just swaps
        // the callback and context, and a frame on the wire goes on.
        if (!s.enabled) {
            ++s.generation;
            s.transmitting = false;
            s.xmitStatus = kNothingFinished;
        }
        s.enabled = true;
        s.callback = callback;
        s.context = context;
    }
    // The predicate tells whether the callback now running is still the registered pair. Disabling
    // passes one that is always false, since no callback remains valid then.
    s.running.awaitWithdrawn(s.m, [&s](bdvd_hdmi_callback_fn fn, void* ctx) {
        return s.enabled && fn == s.callback && ctx == s.context;
    });
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_disable_cec(bdvd_output_hdmi* hdmi) {
    if (!Usable("bdvd_output_hdmi_disable_cec", hdmi)) return bdvd_err_failed;
    State& s = S();
    {
        std::lock_guard lk(s.m);
        // Frames received but not yet fetched are dropped too, and the address returns to the
        // unregistered one, so it must be set again after the next enable.
        ResetPlayerSide(s);
    }
    s.running.awaitWithdrawn(s.m, [](bdvd_hdmi_callback_fn, void*) { return false; });
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_set_cec_addr(bdvd_output_hdmi* hdmi, u8 logical_address) {
    if (!Usable("bdvd_output_hdmi_set_cec_addr", hdmi)) return bdvd_err_failed;
    // The unregistered address is accepted here, unlike in the poll below, which has no single
    // device to ask there.
    if (logical_address > kBroadcast) {
        PeriphLog("bdvd_output_hdmi_set_cec_addr: no logical address %u", logical_address);
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    s.address = logical_address;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_test_cec_addr(bdvd_output_hdmi* hdmi, u8 logical_address) {
    if (!Usable("bdvd_output_hdmi_test_cec_addr", hdmi)) return bdvd_err_failed;
    if (logical_address >= kBroadcast) {
        PeriphLog("bdvd_output_hdmi_test_cec_addr: no logical address %u to poll", logical_address);
        return bdvd_err_failed;
    }
    // Success means only that the poll was handed to the bus. Whether the address answered shows
    // later in the transmit status.
    return StartTransmission("bdvd_output_hdmi_test_cec_addr", true, logical_address, nullptr, 0);
}

extern "C" bdvd_result bdvd_output_hdmi_xmit_cec_message(bdvd_output_hdmi* hdmi, u8 destination,
                                                         const u8* buffer, u32 length) {
    if (!Usable("bdvd_output_hdmi_xmit_cec_message", hdmi)) return bdvd_err_failed;
    // The length counts the opcode and operands, not the header. A length of 0 needs no buffer and
    // goes out as a bare header, which the log shows as a poll.
    if (destination > kBroadcast || length > BDVD_CEC_MAX_FRAME || (length > 0 && !buffer)) {
        PeriphLog("bdvd_output_hdmi_xmit_cec_message: bad frame (destination %u, %u bytes%s)", destination,
                  length, length > 0 && !buffer ? ", no buffer" : "");
        return bdvd_err_failed;
    }
    return StartTransmission("bdvd_output_hdmi_xmit_cec_message", false, destination, buffer, length);
}

extern "C" bdvd_result bdvd_output_hdmi_recv_cec_message(bdvd_output_hdmi* hdmi, u8* destination,
                                                         u8* initiator, u8* buffer, u32* length) {
    if (!Usable("bdvd_output_hdmi_recv_cec_message", hdmi)) return bdvd_err_failed;
    if (!destination || !initiator || !buffer || !length) {
        PeriphLog("bdvd_output_hdmi_recv_cec_message: null argument");
        return bdvd_err_failed;
    }
    State& s = S();
    u32 need = 0;
    {
        std::lock_guard lk(s.m);
        if (s.received.empty()) return bdvd_err_failed;  // nothing waits
        const Frame& f = s.received.front();
        need = static_cast<u32>(f.bytes.size());
        // *length is the buffer's capacity on entry and the frame's size on return. If the frame
        // doesn't fit, it stays first in the queue and the call can be repeated with more room.
        if (need <= *length) {
            *destination = f.destination;
            *initiator = f.initiator;
            if (need) std::memcpy(buffer, f.bytes.data(), need);
            *length = need;
            s.received.pop_front();
            return bdvd_ok;
        }
    }
    PeriphLog("bdvd_output_hdmi_recv_cec_message: a %u-byte buffer is too small for the %u-byte frame",
              *length, need);
    return bdvd_err_failed;
}

extern "C" bdvd_result bdvd_output_hdmi_get_cec_status(bdvd_output_hdmi* hdmi, bdvd_cec_status* status) {
    if (!Usable("bdvd_output_hdmi_get_cec_status", hdmi)) return bdvd_err_failed;
    if (!status) {
        PeriphLog("bdvd_output_hdmi_get_cec_status: null status");
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    status->xmit_status = s.xmitStatus;
    // 0 says that a frame is waiting and 1 that none is.
    status->recv_status = s.received.empty() ? 1u : 0u;
    // Reading the transmit result uses it up: a second call before another frame has finished
    // reports pending.
    s.xmitStatus = kNothingFinished;
    return bdvd_ok;
}
