// The navigator's status codes turned into the host's events, in place, and
// handed to the one status sender. The navigator speaks in its own codes so
// that a result (0 done, 1 failed, 2 refused) and the operation it answers
// travel together; the host only knows its event types.
#include <array>
#include <utility>

#include "core/vrm/pbm/vrm_pbm.h"
#include "util/log.h"

namespace {

constexpr uintptr_t kUnchanged = ~uintptr_t{0};

// For the codes whose host event depends on the result in p1 (0, 1, 2):
// the host type and p1 for each, kUnchanged where the record goes as it came.
struct ByResult {
    u32 code;
    std::array<uintptr_t, 3> type;
    std::array<uintptr_t, 3> p1;
};

constexpr ByResult kByResult[] = {
    {0, {2, 0, 54}, {0, 2, 2}},
    {1, {2, 0, 54}, {0, 2, 2}},
    {2, {2, 0, 54}, {0, 2, 2}},
    {12, {2, 0, 54}, {0, 2, 2}},
    {3, {10, 0, 54}, {0, 10, 10}},
    {4, {10, 0, 54}, {1, 10, 10}},
    {7, {2, 0, kUnchanged}, {0, 57, kUnchanged}},
    {8, {3, 0, kUnchanged}, {0, 3, kUnchanged}},
    {9, {3, 0, kUnchanged}, {1, 3, kUnchanged}},
    {10, {2, 0, 54}, {0, 18, 18}},
    {11, {1, 0, kUnchanged}, {0, 1, kUnchanged}},
};

// The entry point the skip landed on; 0 when the play information cannot be
// read (nothing has played yet, or the semaphore failed).
uintptr_t CurrentEntryPoint() {
    tagVRM_PLAY_INFO info{};
    return VRM_SMM_GetCurPlayInfo(&info) == VRM_OK ? info.usEp : 0;
}

// Rewrites the record; false for a code the host has no event for.
bool Translate(ZEBU_STATUS_EVENT& r) {
    const u32 code = r.type;
    for (const ByResult& row : kByResult) {
        if (row.code != code) continue;
        if (r.p1 > 2) {
            // A still that cannot be left answers 6: the host hears "stopped".
            if (code == 7 && r.p1 == 6) {
                r.type = 3;
                r.p1 = 57;
            }
            return true;
        }
        const size_t i = r.p1;
        if (row.type[i] == kUnchanged) return true;
        const bool skipDone = (code == 3 || code == 4) && i == 0;
        r.type = static_cast<u32>(row.type[i]);
        r.p1 = row.p1[i];
        if (skipDone) r.p2 = CurrentEntryPoint();
        return true;
    }
    switch (code) {
        case 5:
            r.type = r.p1 == 1 ? 11u : (r.p1 >= 1000 ? 8u : 6u);
            return true;
        case 6:
            r.type = r.p1 == 1 ? 64u : 9u;
            return true;
        case 13:
            r.type = 23;
            return true;
        case 14:
            r.type = 19;
            return true;
        case 15:
            r.type = 20;
            return true;
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            r.p1 = code - 15;
            r.type = 12;
            return true;
        case 22:
            r.type = 12;
            r.p1 = 0;
            return true;
        case 23:
            r.type = USR_EVENT_READ_ERROR;
            r.p1 = 61;
            return true;
        case 26:
        case 27:
        case 28:
            r.type = 61;
            r.p1 = 1;
            return true;
        case 29:
            r.type = 76;
            return true;
        case 30: {
            static constexpr std::array<std::pair<uintptr_t, uintptr_t>, 8> kErrors{
                {{0, 5}, {1, 3}, {2, 6}, {4, 7}, {7, 8}, {8, 9}, {11, 10}, {13, 11}}};
            for (const auto& [from, to] : kErrors)
                if (r.p1 == from) {
                    r.p1 = to;
                    break;
                }
            r.type = 58;
            return true;
        }
        case 31:
        case 32:
        case 33:
            r.type = code == 31 ? 61u : (code == 32 ? 77u : 78u);
            r.p1 = r.p1 != 0 ? 1 : 0;
            return true;
        default:
            return false;  // 24, 25 and above 33
    }
}

}  // namespace

u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* record) {
    if (record == nullptr) return 3;
    if (!Translate(*record)) {
        AppLog("%s(): *** ERROR - Unknown VRM status event (%d)\n", "VrmUsrSendVRMEvent", record->type);
        return 3;
    }
    return UsrSendStatusEvent(*record) != 0 ? 1u : 0u;
}
