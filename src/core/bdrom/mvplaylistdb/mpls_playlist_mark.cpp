#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

constexpr std::size_t kMarkBytes = 14;

}  // namespace

DbResult mplsLoadPlayListMark(std::span<const u8> file, u32 start, tagPLAYLISTMARK_db& out) {
    ByteReader in{file};
    if (!in.seek(start)) {
        AppLog("mplsLoadPlayListMark:%u - Failed to seek in file!\n", __LINE__);
        return DbResult::Io;
    }
    in.skip(4);  // the length: the count is checked against the bytes present instead
    const u16 count = in.be16();
    if (!in.ok()) {
        AppLog("mplsLoadPlayListMark:%u - Read Failed!\n", __LINE__);
        return DbResult::Io;
    }
    if (count > MPLS_MAX_MARKS) {
        AppLog("mplsLoadPlayListMark:%u - %u marks, the table holds %u!\n", __LINE__, count, MPLS_MAX_MARKS);
        return DbResult::Format;
    }
    if (in.left() / kMarkBytes < count) {
        bdmvLogReadFailed("mplsLoadPlayListMark", __LINE__);
        return DbResult::Io;
    }
    // Every mark is present, so nothing below can fail: the table is written
    // in place rather than copied from an aside.
    for (tagPLAYLISTMARK_ENTRY_db& m : std::span(out.mark).first(count)) {
        in.skip(1);
        m.mark_type = in.be8();
        m.ref_to_PlayItem_id = in.be16();
        m.mark_time_stamp = in.be32();
        m.entry_ES_PID = in.be16();
        m.duration = in.be32();
    }
    std::fill(std::begin(out.mark) + count, std::end(out.mark), tagPLAYLISTMARK_ENTRY_db{});
    out.number_of_PlayList_marks = count;
    return DbResult::Ok;
}
