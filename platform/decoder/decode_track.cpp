// One selected stream of a decoder: its PES assembly, its picture or frame
// reader, the units waiting for presentation and the clips they belong to.
#include "decode_internal.h"

namespace standin::decode {

void Track::select(bool by_pes_id, u16 new_pid, u8 new_id, u8 new_sub, bdvd_playback_index new_index,
                   std::unique_ptr<EsScanner> new_scanner, u32 new_reorder) {
    selected = true;
    pid = by_pes_id ? 0 : new_pid;
    stream_id = new_id;
    sub_stream_id = new_sub;
    index = new_index;
    reorder = new_reorder;
    // Data of the stream chosen before is no longer read: a PES packet it
    // left open ends here.
    foldCounters();
    assembler = PesAssembler{};
    scanner = std::move(new_scanner);
}

void Track::foldCounters() {
    if (!feed) return;
    const PesStats& s = assembler.stats();
    feed->pes.packets += s.packets;
    feed->pes.bad_headers += s.bad_headers;
    feed->pes.truncated += s.truncated;
    feed->pes.overrun_bytes += s.overrun_bytes;
    if (scanner) feed->resyncs += scanner->resyncs();
    assembler = PesAssembler{};
    if (scanner) scanner->clearCounters();
}

void Track::deselect() {
    selected = false;
    evidence = nullptr;
    discard();
}

void Track::discard() {
    if (feed) feed->dropped += pending.size();
    pending.clear();
    fifo_bytes = 0;
    foldCounters();
    if (scanner) scanner->reset();
    draining = false;
    clips.clear();
    newImplicitClip();
}

void Track::newImplicitClip() {
    Clip c;
    c.serial = ++next_clip_;
    c.implicit = true;
    clips.push_back(c);
}

void Track::dropSpentClips() {
    // A completed clip, or an implicit one that is not current, not ended by
    // a post-clip record and has nothing left to show, is of no more use.
    while (clips.size() > 1) {
        const Clip& c = clips.front();
        if (!c.completed && !(c.implicit && !c.posted && c.units == c.handled)) break;
        clips.pop_front();
    }
}

Clip* Track::findClip(u64 serial) {
    for (Clip& c : clips)
        if (c.serial == serial) return &c;
    return nullptr;
}

void Track::applyMark(const bdvd_clip_info& r) {
    const bool pre = r.kind == bdvd_clip_info_video_pre || r.kind == bdvd_clip_info_audio_pre;
    if (pre) {
        Clip c;
        c.serial = ++next_clip_;
        c.id = r.clip_id;
        c.start = r.start;
        c.stop = r.stop;
        clips.push_back(c);
    } else {
        Clip& c = current();
        c.posted = true;
        c.connection = Raw(r.connection);
        if (c.implicit) c.id = r.clip_id;  // data that came without a pre-clip record ends as this clip
        // Data after the end of a clip without a new pre-clip record belongs to no clip.
        newImplicitClip();
    }
    dropSpentClips();
}

void Track::pesStart(const PesHeader& h) {
    if (feed) {
        ++feed->pes_packets;
        if (h.has_pts && feed->pes_pts.size() < kRecordLimit) feed->pes_pts.push_back(h.pts);
    }
    if (scanner) scanner->pesStart(h.has_pts, h.pts);
}

void Track::pesPayload(std::span<const u8> bytes) {
    if (feed) feed->bytes += bytes.size();
    if (evidence) evidence::Write(evidence, bytes);
    if (scanner) scanner->data(bytes, *this);
}

void Track::pesEnd(bool) {
    if (scanner) scanner->pesEnd(*this);
}

void Track::unitStart(const EsUnit& es) {
    Unit u;
    u.es = es;
    // A stream that never gave a time stamp is timed from 0 by its durations.
    if (!u.es.pts_valid) {
        u.es.pts = have_unit_pts_ ? (prev_pts_ + prev_duration_) & kPesClockMask : 0;
        u.es.pts_valid = true;
    }
    have_unit_pts_ = true;
    prev_pts_ = u.es.pts;
    prev_duration_ = u.es.duration;
    u.serial = ++next_unit_;
    u.clip = current().serial;
    ++current().units;
    last_started_ = u.serial;
    pending.push_back(u);
    if (feed && feed->units.size() < kRecordLimit)
        feed->units.push_back({u.es.pts, u.es.pts_from_pes, static_cast<u8>(u.es.picture)});
}

void Track::unitBytes(u32 count) {
    // Bytes of a unit already presented are gone with it.
    if (pending.empty() || pending.back().serial != last_started_) return;
    pending.back().bytes += count;
    fifo_bytes += count;
}

}  // namespace standin::decode
