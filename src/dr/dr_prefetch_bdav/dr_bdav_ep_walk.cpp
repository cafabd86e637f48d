// The EP-map walk of BDAV trick play: after each picture read the target
// moves half a second per speed unit ahead (or behind) and the walk reads the
// entry nearest it, ties going to the entry it reached last.
#include "dr/dr_prefetch_bdav/dr_bdav_ep_walk.h"

#include <algorithm>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "util/log.h"

namespace {

constexpr i64 kTicksPerSpeedUnit = 22500;  // half a second at 45 kHz
constexpr u64 kPacket = 192;
constexpr char kEdgeLine[] =
    "Attempt to read off of or at the edge of trick boundaries (ok to see this print once at each edge "
    "condition)";

struct Entry {
    u32 r = 0, c = 0, f = 0;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& o) const {
        if (r != o.r) return r < o.r;
        if (c != o.c) return c < o.c;
        return f < o.f;
    }
};

class Walk {
public:
    Walk(const BdavTrickPlay& p, const BdavTrickReader& read, const BdavRecordEntered& entered)
        : p_{p}, read_{read}, entered_{entered}, first_{p.first}, last_{p.last} {}
    i32 Run();

private:
    const tagBDAV_CLPI_EP_MAP_STREAM& Record(u32 r) const { return p_.records[r]; }
    // The fine entries of coarse entry c of record r are [begin, end); false
    // when they cannot be bounded within the record's fine table.
    bool FineRange(u32 r, u32 c, u32* begin, u32* end) const;
    i64 Time(const Entry& e) const {
        return ClpiWordsTime(Record(e.r).coarse[e.c].word0, Record(e.r).fine[e.f].word);
    }
    u64 Byte(const Entry& e) const {
        return u64{ClpiWordsSpn(Record(e.r).coarse[e.c].word1, Record(e.r).fine[e.f].word)} * kPacket;
    }
    // The entry after e in file order; false when there is none.
    bool Following(const Entry& e, Entry* next) const;
    // Checks a range end's fine index against its coarse entry and brings it
    // into the range; false when the coarse entry lies outside the table.
    bool Bound(BdavEpPoint& point, const char* line) const;
    // Every entry of coarse entry c of record r within the range, in walk order.
    bool VisitCoarse(u32 r, u32 c);
    bool Visit(const Entry& e);
    bool ReadEntry(const Entry& e);
    bool ReadRange(const Entry& e, u64 start, u64 end, bool flush, bool mark);

    const BdavTrickPlay& p_;
    const BdavTrickReader& read_;
    const BdavRecordEntered& entered_;
    BdavEpPoint first_, last_;  // brought into their coarse entries' fine ranges
    bool started_ = false;
    Entry previous_{}, lastRead_{};
    i64 target_ = 0;
    u32 record_ = 0;  // the record of the entry visited last
};

bool Walk::FineRange(u32 r, u32 c, u32* begin, u32* end) const {
    const tagBDAV_CLPI_EP_MAP_STREAM& s = Record(r);
    if (!s.coarse || !s.fine || c >= s.number_of_coarse_entries) return false;
    *begin = ClpiWordsFirstFine(s.coarse[c].word0);
    *end = c + 1u < s.number_of_coarse_entries ? ClpiWordsFirstFine(s.coarse[c + 1].word0)
                                               : s.number_of_fine_entries;
    return *begin < *end && *end <= s.number_of_fine_entries;
}

bool Walk::Following(const Entry& e, Entry* next) const {
    u32 begin = 0, end = 0;
    if (FineRange(e.r, e.c, &begin, &end) && e.f + 1 < end) {
        *next = {e.r, e.c, e.f + 1};
        return true;
    }
    if (FineRange(e.r, e.c + 1, &begin, &end)) {
        *next = {e.r, e.c + 1, begin};
        return true;
    }
    if (e.r + 1 < p_.recordCount && FineRange(e.r + 1, 0, &begin, &end)) {
        *next = {e.r + 1, 0, begin};
        return true;
    }
    return false;
}

bool Walk::Bound(BdavEpPoint& point, const char* line) const {
    const tagBDAV_CLPI_EP_MAP_STREAM& s = Record(point.record);
    if (!s.coarse || !s.fine || point.coarse >= s.number_of_coarse_entries) return false;
    u32 begin = 0, end = 0;
    // A coarse entry without a fine range is skipped by the walk itself.
    if (!FineRange(point.record, point.coarse, &begin, &end)) return true;
    if (point.fine < begin || point.fine >= end) {
        AppLog(line, static_cast<long>(point.fine), begin, static_cast<long>(end) - 1);
        point.fine = std::clamp(point.fine, begin, end - 1);
    }
    return true;
}

bool Walk::ReadRange(const Entry& e, u64 start, u64 end, bool flush, bool mark) {
    start = std::max(start, p_.firstByte);
    end = std::min(end, p_.lastByte);
    const i64 time = Time(e);
    if (start >= end || time < p_.inTime) {
        Entry next{};
        const u32 spnNext = Following(e, &next) ? static_cast<u32>(Byte(next) / kPacket) : 0;
        AppLog("%s", kEdgeLine);
        AppLog("spnCurr: %u\n", static_cast<u32>(Byte(e) / kPacket));
        AppLog("spnNext: %u\n", spnNext);
        AppLog("boStart_of_read: %llu\n", static_cast<unsigned long long>(start));
        AppLog("boFirst:         %llu\n", static_cast<unsigned long long>(p_.firstByte));
        AppLog("boEnd_of_read:   %llu\n", static_cast<unsigned long long>(end));
        AppLog("boLast:          %llu\n", static_cast<unsigned long long>(p_.lastByte));
        AppLog("tCurr:           %ld\n", static_cast<long>(time));
        AppLog("tIn:             %u\n", p_.inTime);
        return true;
    }
    return read_(BdavTrickRead{start, end, flush, mark});
}

bool Walk::ReadEntry(const Entry& e) {
    const Entry first{first_.record, first_.coarse, first_.fine};
    const bool firstOfWalk = !started_;
    u64 start = Byte(e);
    if (p_.wholeEntries && firstOfWalk && e == first) start = p_.firstByte;
    const Entry last{last_.record, last_.coarse, last_.fine};
    Entry next{};
    const u64 endByte = Following(e, &next) && !(last < next) ? Byte(next) : p_.lastByte;

    started_ = true;
    // In reverse the target stays where it was rather than go below 0.
    const i64 time = Time(e), step = p_.speed * kTicksPerSpeedUnit;
    if (!p_.reverse)
        target_ = time + step;
    else if (time >= step)
        target_ = time - step;
    const u64 picture = u64{kClpiIEndPackets[ClpiWordsIEndCode(Record(e.r).fine[e.f].word)]} * kPacket;
    if (p_.speed != 0) {
        const u64 end = picture != 0 ? std::min(endByte, start + picture) : endByte;
        return ReadRange(e, start, end, true, true);
    }
    if (p_.wholeEntries && picture != 0 && start + picture < endByte) {
        if (!ReadRange(e, start, start + picture, true, true)) return false;
        return ReadRange(e, start + picture, endByte, false, false);
    }
    return ReadRange(e, start, endByte, true, true);
}

bool Walk::Visit(const Entry& e) {
    if (started_ && e.r != record_ && entered_) entered_(static_cast<u32>(Time(e)));
    record_ = e.r;
    if (!started_ || p_.speed == 0) {
        previous_ = lastRead_ = e;
        return ReadEntry(e);
    }
    const i64 time = Time(e);
    if (p_.reverse ? time > target_ : time < target_) {
        previous_ = e;
        return true;
    }
    const i64 before = Time(previous_);
    const bool takePrevious = !(previous_ == lastRead_) && (p_.reverse ? before - target_ < target_ - time
                                                                       : target_ - before < time - target_);
    if (!takePrevious) {
        previous_ = lastRead_ = e;
        return ReadEntry(e);
    }
    const Entry chosen = previous_;
    previous_ = lastRead_ = chosen;
    if (!ReadEntry(chosen)) return false;
    // The entry reached is weighed again against the new target.
    return Visit(e);
}

bool Walk::VisitCoarse(u32 r, u32 c) {
    u32 begin = 0, end = 0;
    if (!FineRange(r, c, &begin, &end)) {
        AppLog("EP walk: coarse entry %u of record %u has no fine range in the table, skipped\n", c, r);
        return true;
    }
    if (r == first_.record && c == first_.coarse) begin = std::max(begin, first_.fine);
    if (r == last_.record && c == last_.coarse) end = std::min(end, last_.fine + 1);
    if (p_.reverse) {
        for (u32 f = end; f-- > begin;)
            if (!Visit({r, c, f})) return false;
    } else {
        for (u32 f = begin; f < end; ++f)
            if (!Visit({r, c, f})) return false;
    }
    return true;
}

i32 Walk::Run() {
    if (!p_.records || first_.record >= p_.recordCount || last_.record >= p_.recordCount ||
        !Bound(first_,
               "\n\n@@@@@ Trickplay start out of bounds: fiTrickStart=%ld, lower limit=%u upper "
               "limit=%ld @@@@@\n\n\n") ||
        !Bound(last_,
               "\n\n@@@@@ Trickplay end out of bounds: fiTrickEnd=%ld, lower limit=%u upper "
               "limit=%ld @@@@@\n\n\n") ||
        Entry{last_.record, last_.coarse, last_.fine} < Entry{first_.record, first_.coarse, first_.fine}) {
        AppLog(
            "EP walk: range of record %u coarse %u to record %u coarse %u does not fit the map of %u "
            "records\n",
            first_.record, first_.coarse, last_.record, last_.coarse, p_.recordCount);
        return -1;
    }
    // The coarse entries of record r within the range: [from, to].
    auto span = [&](u32 r, u32* from, u32* to) {
        const u32 count = Record(r).number_of_coarse_entries;
        *from = r == first_.record ? first_.coarse : 0;
        *to = r == last_.record ? last_.coarse : count - 1u;
        return count != 0;
    };
    u32 from = 0, to = 0;
    if (p_.reverse) {
        for (u32 r = last_.record + 1; r-- > first_.record;) {
            if (!span(r, &from, &to)) continue;
            for (u32 c = to + 1; c-- > from;)
                if (!VisitCoarse(r, c)) return 0;
        }
    } else {
        for (u32 r = first_.record; r <= last_.record; ++r) {
            if (!span(r, &from, &to)) continue;
            for (u32 c = from; c <= to; ++c)
                if (!VisitCoarse(r, c)) return 0;
        }
    }
    return 0;
}

}  // namespace

i32 BdavWalkEntryPoints(const BdavTrickPlay& play, const BdavTrickReader& read,
                        const BdavRecordEntered& entered) {
    return Walk{play, read, entered}.Run();
}
