// Packet channels: the PES packets of the bound PIDs (transport payloads
// joined, headers stripped) or bound PES ids of one playback's data, queued
// as batches in a ring of the channel's size. The channel's task calls the
// ready callback for the oldest batch once it is there and the batch before
// it has been given back, and the overflow callback when data did not fit.
// A graphics channel hands out its oldest batch until it is given back, and
// what is left of one given back in part is offered again. A subtitle channel
// (opened with _divx) hands each batch out once, in order, and offers the
// next as soon as the last is out: its consumer keeps the bytes and gives
// them back piece by piece, oldest first, as its frames end, and only the
// ring's room bounds what it keeps. Were the next batch to wait for the
// whole of the last, a frame of one track kept to its end would hold back
// the other track's packet of the same time until that had expired.
#include <algorithm>
#include <cstdio>

#include "decode_internal.h"
#include "os/os.h"
#include "util/pes.h"

using namespace standin::decode;

bool bdvd_packet::boundPid(u16 pid) const {
    return std::any_of(bindings.begin(), bindings.end(),
                       [pid](const bdvd_packet_pid_channel& b) { return b.pid != 0 && b.pid == pid; });
}

bool bdvd_packet::boundId(u8 id) const {
    return std::any_of(bindings.begin(), bindings.end(),
                       [id](const bdvd_packet_pid_channel& b) { return b.pid == 0 && b.stream_id == id; });
}

void bdvd_packet::push(std::vector<u8> batch) {
    PacketRecord& r = C().packet_records[record_slot];
    if (batch.size() > settings.buffer_size - std::min<size_t>(held, settings.buffer_size)) {
        ++r.dropped_batches;
        overflow_pending = true;
        return;
    }
    held += batch.size();
    r.bytes += batch.size();
    ++r.batches;
    batches.push_back(std::move(batch));
}

void bdvd_packet::wholePes(std::span<const u8> packet) { push({packet.begin(), packet.end()}); }

void bdvd_packet::transport(u16 pid, bool unit_start, std::span<const u8> payload) {
    Assembly& a = assembling[pid];
    PacketRecord& r = C().packet_records[record_slot];
    if (unit_start) {
        if (a.active && a.bytes.size() >= PesView::kPrefixBytes) {
            // Only an unbounded packet ends at the next one; a bounded one
            // cut short is incomplete and not delivered.
            if (PesView(a.bytes).packetLength() == 0)
                push(std::move(a.bytes));
            else
                ++r.truncated;
        } else if (a.active) {
            ++r.truncated;
        }
        a.bytes.assign(payload.begin(), payload.end());
        a.active = true;
    } else if (a.active) {
        if (a.bytes.size() + payload.size() > settings.buffer_size) {
            // Larger than the whole ring: it can never be delivered.
            a.active = false;
            a.bytes.clear();
            ++r.dropped_batches;
            overflow_pending = true;
            return;
        }
        a.bytes.insert(a.bytes.end(), payload.begin(), payload.end());
    } else {
        return;  // joined in the middle of a packet
    }
    if (a.bytes.size() >= 3 && !PesView(a.bytes).prefixOk()) {
        a.active = false;
        a.bytes.clear();
        ++r.truncated;
        return;
    }
    if (a.bytes.size() < PesView::kPrefixBytes) return;
    const PesView pes(a.bytes);
    if (pes.packetLength() != 0 && a.bytes.size() >= pes.packetBytes()) {
        a.bytes.resize(pes.packetBytes());
        a.active = false;
        push(std::move(a.bytes));
        a.bytes = {};
    }
}

void bdvd_packet::resetAssembly() { assembling.clear(); }

namespace standin::decode {

u32 PacketTaskEntry(void* argument) {
    auto* p = static_cast<bdvd_packet*>(argument);
    for (;;) {
        bdvd_packet_callback_fn call = nullptr;
        void* context = nullptr;
        {
            Guard g;
            if (p->quit) break;
            PacketRecord& r = C().packet_records[p->record_slot];
            context = p->settings.context;
            if (p->started && p->overflow_pending) {
                p->overflow_pending = false;
                call = p->settings.overflow;
                ++r.overflow_calls;
            } else if (p->started && !p->outstanding &&
                       (p->divx ? p->handed_count < p->batches.size() : !p->batches.empty())) {
                p->outstanding = true;
                call = p->settings.ready;
                ++r.ready_calls;
            }
        }
        if (call) {
            call(context);
            continue;
        }
        OS_SemTakeTrack(p->wake, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    return 0;
}

}  // namespace standin::decode

namespace {

#define CHECK_PACKET(g, p, name)                                              \
    do {                                                                      \
        if (!ValidPacket(p)) {                                                \
            (g).log("%s: not an open packet channel (%p)", name, (void*)(p)); \
            return bdvd_err_failed;                                           \
        }                                                                     \
    } while (0)

bdvd_packet* Open(bdvd_playback_index index, const bdvd_packet_settings* s, bool divx) {
    const char* name = divx ? "bdvd_packet_open_divx" : "bdvd_packet_open";
    {
        Guard g;
        g.call("%s(%u, %u)", name, index, s ? s->buffer_size : 0);
        if (!C().up) {
            g.log("%s: the platform is not up", name);
            return nullptr;
        }
        if (index == BDVD_PLAYBACK_INDEX_NONE || !s || s->buffer_size == 0) {
            g.log("%s: %s", name, !s ? "null settings" : index == 0 ? "playback index 0" : "ring size 0");
            return nullptr;
        }
    }
    const u32 wake = OS_SemBCreateNamed(0, 0, "bdvd packet wake");
    if (wake == 0 || wake == OS_INVALID_HANDLE) {
        Log("%s: no semaphore", name);
        return nullptr;
    }
    auto* p = new bdvd_packet;
    p->index = index;
    p->settings = *s;
    p->divx = divx;
    p->wake = wake;
    {
        Guard g;
        Core& c = C();
        if (!c.up) {
            g.release();
            OS_SemDelete(wake);
            delete p;
            return nullptr;
        }
        PacketRecord r;
        r.open = true;
        r.divx = divx;
        r.index = index;
        r.buffer_size = s->buffer_size;
        p->record_slot = c.packet_records.size();
        c.packet_records.push_back(r);
        c.packets.push_back(p);
    }
    const u32 task = OS_TaskSpawnParam("bdvd packet", kTaskPriority, kTaskStack, PacketTaskEntry, p, 0u);
    Guard g;
    if (task == 0 || task == OS_INVALID_HANDLE) {
        g.log("%s: no task", name);
        auto& list = C().packets;
        list.erase(std::find(list.begin(), list.end(), p));
        C().packet_records[p->record_slot].open = false;
        g.release();
        OS_SemDelete(wake);
        delete p;
        return nullptr;
    }
    p->task = task;
    return p;
}

bdvd_result AddBinding(bdvd_packet* p, const bdvd_packet_pid_channel* channel, u32 mode, const char* name) {
    Guard g;
    g.call("%s(%p, pid 0x%x, id 0x%x, %u)", name, (void*)p, channel ? channel->pid : 0,
           channel ? channel->stream_id : 0, mode);
    CHECK_PACKET(g, p, name);
    if (!channel || (channel->pid == 0 && channel->stream_id == 0) || channel->pid > 0x1FFF) {
        g.log("%s: %s", name, channel ? "binding names neither a PID nor a PES id" : "null binding");
        return bdvd_err_failed;
    }
    p->bindings.push_back(*channel);
    C().packet_records[p->record_slot].bindings.push_back(*channel);
    return bdvd_ok;
}

}  // namespace

extern "C" {

bdvd_packet* bdvd_packet_open(bdvd_playback_index index, const bdvd_packet_settings* settings) {
    return Open(index, settings, false);
}

bdvd_packet* bdvd_packet_open_divx(bdvd_playback_index index, const bdvd_packet_settings* settings) {
    return Open(index, settings, true);
}

bdvd_result bdvd_packet_add_pid_channel(bdvd_packet* p, const bdvd_packet_pid_channel* channel, u32 mode) {
    return AddBinding(p, channel, mode, "bdvd_packet_add_pid_channel");
}

bdvd_result bdvd_packet_add_pid_channel_divx(bdvd_packet* p, const bdvd_packet_pid_channel* channel,
                                             u32 mode) {
    return AddBinding(p, channel, mode, "bdvd_packet_add_pid_channel_divx");
}

bdvd_result bdvd_packet_start(bdvd_packet* p) {
    Guard g;
    g.call("bdvd_packet_start(%p)", (void*)p);
    CHECK_PACKET(g, p, "bdvd_packet_start");
    p->started = true;
    C().packet_records[p->record_slot].started = true;
    g.give(p->wake);
    return bdvd_ok;
}

bdvd_result bdvd_packet_stop(bdvd_packet* p) {
    Guard g;
    g.call("bdvd_packet_stop(%p)", (void*)p);
    CHECK_PACKET(g, p, "bdvd_packet_stop");
    // Bindings and queued batches stay; a packet being joined is lost.
    p->started = false;
    p->resetAssembly();
    C().packet_records[p->record_slot].started = false;
    return bdvd_ok;
}

bdvd_result bdvd_packet_close(bdvd_packet* p) {
    const u32 self = OS_TaskIdSelf();
    {
        Guard g;
        g.call("bdvd_packet_close(%p)", (void*)p);
        CHECK_PACKET(g, p, "bdvd_packet_close");
        if (self == p->task) {
            g.log("bdvd_packet_close: called from the channel's own callback");
            return bdvd_err_failed;
        }
        auto& list = C().packets;
        list.erase(std::find(list.begin(), list.end(), p));
        p->quit = true;
        PacketRecord& r = C().packet_records[p->record_slot];
        r.open = false;
        r.started = false;
        g.give(p->wake);
    }
    EndTask(p->task);
    OS_SemDelete(p->wake);
    delete p;
    return bdvd_ok;
}

bdvd_result bdvd_packet_recv(bdvd_packet* p, u8** data, u32* length) {
    Guard g;
    CHECK_PACKET(g, p, "bdvd_packet_recv");
    if (!data || !length) {
        g.log("bdvd_packet_recv: null out pointer");
        return bdvd_err_failed;
    }
    if (p->divx) {
        // Each batch once: handing one out again would have its bytes queued twice.
        if (p->handed_count == p->batches.size()) return bdvd_err_failed;
        std::vector<u8>& next = p->batches[p->handed_count];
        *data = next.data() + (p->handed_count == 0 ? p->front_offset : 0);
        *length = static_cast<u32>(next.size() - (p->handed_count == 0 ? p->front_offset : 0));
        ++p->handed_count;
        ++C().packet_records[p->record_slot].received;
        p->outstanding = false;
        g.give(p->wake);
        return bdvd_ok;
    }
    if (p->batches.empty()) return bdvd_err_failed;  // nothing now: not an error worth a line
    std::vector<u8>& front = p->batches.front();
    *data = front.data() + p->front_offset;
    *length = static_cast<u32>(front.size() - p->front_offset);
    if (!p->handed_out) ++C().packet_records[p->record_slot].received;
    p->handed_out = true;
    return bdvd_ok;
}

bdvd_result bdvd_packet_done(bdvd_packet* p, u32 length) {
    Guard g;
    CHECK_PACKET(g, p, "bdvd_packet_done");
    if (length == 0) return bdvd_ok;
    if (p->batches.empty() || (p->divx && p->handed_count == 0)) {
        g.log("bdvd_packet_done: %u bytes given back, none handed out", length);
        return bdvd_err_failed;
    }
    std::vector<u8>& front = p->batches.front();
    size_t left = front.size() - p->front_offset;
    if (length > left) {
        g.log("bdvd_packet_done: %u bytes given back, the batch had %zu", length, left);
        length = static_cast<u32>(left);
    }
    p->front_offset += length;
    p->held -= length;
    C().packet_records[p->record_slot].released += length;
    if (p->front_offset == front.size()) {
        p->batches.pop_front();
        p->front_offset = 0;
        p->handed_out = false;
        if (p->divx) --p->handed_count;
    }
    if (p->divx) return bdvd_ok;  // the next batch was offered when this one went out
    // What is left of a graphics batch given back in part counts as the next batch.
    p->outstanding = false;
    g.give(p->wake);
    return bdvd_ok;
}

}  // extern "C"

namespace standin::decode {

std::vector<PacketRecord> Packets() {
    Guard g;
    return C().packet_records;
}

}  // namespace standin::decode
