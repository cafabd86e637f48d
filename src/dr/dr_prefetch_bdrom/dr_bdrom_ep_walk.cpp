// The entry-point walk of BD-ROM trick play: each chosen picture sets a target
// half a second per speed unit ahead (or behind) and the walk takes the entry
// nearest it, ties going to the entry it has reached; application type 2
// takes every entry, at normal speed in two reads.
#include "dr/dr_prefetch_bdrom/dr_bdrom_ep_walk.h"

#include <algorithm>

#include "util/log.h"

namespace {

constexpr i64 kTicksPerSpeedUnit = 22500;  // half a second at 45 kHz

struct Entry {
    i64 c = 0;
    i64 f = 0;
    bool operator==(const Entry&) const = default;
};

class Walk {
public:
    Walk(const BdromEpTables& t, const BdromTrickPlay& p, const BdromTrickReader& r)
        : t_{t}, p_{p}, read_{r} {}

    i32 Run();

private:
    // The fine entries of coarse entry c are [begin, end); false (logged)
    // when c lies outside the coarse table or its range runs backwards or past
    // the fine table.
    bool FineRange(i64 c, i64* begin, i64* end) const;
    i64 Time(const Entry& e) const { return ClpiEntryTime(t_.coarse[e.c], t_.fine[e.f]); }
    u64 Byte(i64 c, i64 f) const { return u64{ClpiEntrySpn(t_.coarse[c], t_.fine[f])} * 192; }
    // Reads the chosen entry; false when the walk must end.
    bool ReadEntry(const Entry& e, i64 fineEnd);
    // One clamped read; false when the reader ended the walk.
    bool ReadRange(u64 start, u64 end, bool pictureMark, i64 time);

    const BdromEpTables& t_;
    const BdromTrickPlay& p_;
    const BdromTrickReader& read_;
};

bool Walk::FineRange(i64 c, i64* begin, i64* end) const {
    if (c < 0 || c >= t_.coarseCount) {
        AppLog("EP walk: coarse entry %lld outside the table of %u\n", static_cast<long long>(c),
               t_.coarseCount);
        return false;
    }
    *begin = ClpiFirstFineOf(t_.coarse[c]);
    *end = c + 1 < t_.coarseCount ? ClpiFirstFineOf(t_.coarse[c + 1]) : t_.fineCount;
    if (*begin > *end || *end > t_.fineCount) {
        AppLog("EP walk: coarse entry %lld has fine entries %lld to %lld of %u\n", static_cast<long long>(c),
               static_cast<long long>(*begin), static_cast<long long>(*end) - 1, t_.fineCount);
        return false;
    }
    return true;
}

bool Walk::ReadRange(u64 start, u64 end, bool pictureMark, i64 time) {
    start = std::max(start, p_.firstByte);
    end = std::min(end, p_.lastByte);
    if (start > p_.lastByte || end < p_.firstByte || start >= end || time < p_.inTime) {
        AppLog(
            "Attempt to read off of or at the edge of trick boundaries (ok to see this print once at each "
            "edge "
            "condition)");
        AppLog("boStart_of_read: %llu\n", static_cast<unsigned long long>(start));
        AppLog("boFirst:         %llu\n", static_cast<unsigned long long>(p_.firstByte));
        AppLog("boEnd_of_read:   %llu\n", static_cast<unsigned long long>(end));
        AppLog("boLast:          %llu\n", static_cast<unsigned long long>(p_.lastByte));
        AppLog("tCurr:           %u\n", static_cast<u32>(time));
        AppLog("tIn:             %u\n", p_.inTime);
        return true;
    }
    return read_(BdromTrickRead{start, end, pictureMark});
}

bool Walk::ReadEntry(const Entry& e, i64 fineEnd) {
    const bool allEntries = p_.applicationType == 2;
    u64 start = Byte(e.c, e.f);
    if (allEntries && e.c == 0 && e.f == 0) start = p_.firstByte;
    // The next entry in file order bounds the picture's interval. It lies in
    // the tables: f + 1 <= lastFine < fineCount, and past c's range c is not
    // the last coarse entry.
    u64 endByte = p_.lastByte;
    if (e.f + 1 < fineEnd)
        endByte = Byte(e.c, e.f + 1);
    else if (e.f + 1 <= t_.lastFine)
        endByte = Byte(e.c + 1, e.f + 1);

    u64 readEnd = endByte;
    bool marked = true;
    if (p_.speed != 0 || allEntries) {
        const u64 picture = BdromIPictureBytes(ClpiIEndCode(t_.fine[e.f]));
        if (picture != 0) {
            readEnd = start + picture;
            if (readEnd > endByte) readEnd = endByte, marked = false;
        }
    }
    const i64 time = Time(e);
    if (!ReadRange(start, readEnd, marked, time)) return false;
    // The rest of the interval, when the first read stopped at the picture.
    if (allEntries && p_.speed == 0 && marked && readEnd < endByte)
        return ReadRange(readEnd, endByte, false, time);
    return true;
}

i32 Walk::Run() {
    if (!t_.coarse || !t_.fine || t_.coarseCount == 0 || t_.fineCount == 0) {
        AppLog("EP walk: no EP tables\n");
        return -1;
    }
    const i64 firstC = t_.firstCoarse, lastC = t_.lastCoarse, firstF = t_.firstFine, lastF = t_.lastFine;
    i64 begin = 0, end = 0, lastBegin = 0, lastEnd = 0;
    if (firstC > lastC || firstF > lastF || !FineRange(firstC, &begin, &end) ||
        !FineRange(lastC, &lastBegin, &lastEnd) || firstF < begin || firstF >= end || lastF < lastBegin ||
        lastF >= lastEnd) {
        AppLog("EP walk: range of coarse %u-%u, fine %u-%u does not fit the tables (%u coarse, %u fine)\n",
               t_.firstCoarse, t_.lastCoarse, t_.firstFine, t_.lastFine, t_.coarseCount, t_.fineCount);
        return -1;
    }

    const bool backward = p_.backward;
    const i64 step = backward ? -1 : 1;
    const i64 timeStep = p_.speed * kTicksPerSpeedUnit;
    Entry cur = backward ? Entry{lastC, lastF} : Entry{firstC, firstF};
    Entry previous = cur, lastChosen = cur;
    i64 target = 0;

    for (;;) {
        if (backward ? (cur.c < firstC || cur.f < firstF) : (cur.c > lastC || cur.f > lastF)) return 0;
        if (!FineRange(cur.c, &begin, &end)) return -1;
        while (backward ? (cur.f >= begin && cur.f >= firstF) : (cur.f < end && cur.f <= lastF)) {
            if (p_.applicationType == 2) {
                if (!ReadEntry(cur, end)) return 0;
                cur.f += p_.speed != 0 ? p_.speed * step : step;
                continue;
            }
            i64 time = Time(cur);
            if (!(cur == previous)) {
                const i64 tp = Time(previous);
                if (backward ? time > target : time < target) {
                    previous = cur;
                    cur.f += step;
                    continue;
                }
                const bool takePrevious =
                    backward ? tp - target < target - time : target - tp < time - target;
                if (takePrevious && !(previous == lastChosen)) {
                    cur = previous;
                    if (!FineRange(cur.c, &begin, &end)) return -1;
                    time = tp;
                }
            }
            target = backward && time <= timeStep ? 0 : time + step * timeStep;
            previous = lastChosen = cur;
            if (!ReadEntry(cur, end)) return 0;
            cur.f += step;
        }
        cur.c += step;
    }
}

}  // namespace

i32 BdromWalkEntryPoints(const BdromEpTables& tables, const BdromTrickPlay& play,
                         const BdromTrickReader& read) {
    return Walk{tables, play, read}.Run();
}
