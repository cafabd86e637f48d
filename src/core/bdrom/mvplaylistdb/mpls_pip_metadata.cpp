#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

constexpr std::size_t kHeaderBytes = 14;
constexpr std::size_t kEntryBytes = 8;

DbResult readFailed(unsigned line) {
    AppLog("mplsLoadPipMetadata:%u - Read Failed!\n", line);
    return DbResult::Io;
}

DbResult seekFailed(unsigned line) {
    AppLog("mplsLoadPipMetadata:%u - Failed to seek in file!\n", line);
    return DbResult::Io;
}

DbResult allocFailed(unsigned line) {
    AppLog("mplsLoadPipMetadata:%u - Allocation Failed!\n", line);
    return DbResult::NoTable;
}

DbResult loadBlock(ByteReader& in, u64 at, const tagPIP_METADATA_HEADER_db& header,
                   tagPIP_METADATA_BLOCK_db& out) {
    if (!in.seek(at + header.metadata_block_data_start_address)) return seekFailed(__LINE__);
    const u16 count = in.be16();
    if (!in.ok() || in.left() / kEntryBytes < count) return readFailed(__LINE__);
    if (!mplsAllocArray(out.entry, count)) return allocFailed(__LINE__);
    out.number_of_pip_metadata_entries = count;
    for (tagPIP_METADATA_ENTRY_db& e : std::span(out.entry, count)) {
        e.pip_metadata_time_stamp = in.be32();
        const u8 b4 = in.be8();
        const u8 b5 = in.be8();
        const u8 b6 = in.be8();
        const u8 b7 = in.be8();
        e.pip_horizontal_position = static_cast<u16>(b4 << 4 | b5 >> 4);
        e.pip_vertical_position = static_cast<u16>((b5 & 0x0F) << 8 | b6);
        e.pip_scale = b7 >> 4;
    }
    return DbResult::Ok;
}

DbResult loadBlocks(ByteReader& in, u64 at, tagPIP_METADATA_db& pip) {
    in.skip(4);  // the length
    const u16 blocks = in.be16();
    if (!in.ok() || in.left() / kHeaderBytes < blocks) return readFailed(__LINE__);
    if (!mplsAllocArray(pip.header, blocks) || !mplsAllocArray(pip.block, blocks))
        return allocFailed(__LINE__);
    pip.number_of_metadata_block_entries = blocks;
    for (tagPIP_METADATA_HEADER_db& h : std::span(pip.header, blocks)) {
        h.ref_to_PlayItem_id = in.be16();
        h.ref_to_secondary_video_stream_id = in.be8();
        in.skip(1);
        const u8 flags = in.be8();
        h.pip_timeline_type = flags >> 4;
        h.is_luma_key = flags >> 3 & 1;
        h.trick_playing_flag = flags >> 2 & 1;
        in.skip(2);
        h.upper_limit_luma_key = in.be8();
        in.skip(2);
        h.metadata_block_data_start_address = in.be32();
    }
    for (u16 k = 0; k < blocks; ++k)
        if (const DbResult rc = loadBlock(in, at, pip.header[k], pip.block[k]); rc != DbResult::Ok) return rc;
    return DbResult::Ok;
}

}  // namespace

DbResult mplsLoadPipMetadata(std::span<const u8> file, u64 base, u32 start, tagPIP_METADATA_db& out) {
    mplsUnloadPipMetadata(out);
    if (start == 0) return DbResult::Ok;
    const u64 at = base + start;
    ByteReader in{file};
    if (!in.seek(at)) return seekFailed(__LINE__);
    tagPIP_METADATA_db fresh{};
    if (const DbResult rc = loadBlocks(in, at, fresh); rc != DbResult::Ok) {
        mplsUnloadPipMetadata(fresh);
        return rc;
    }
    out = fresh;
    return DbResult::Ok;
}
