/*
 * Parses the movie object file into the tables of hMvObj, which must already exist. MvObjLoad and
 * MvObjLoadFromBytes differ in where the file pair comes from; both hand it to mvobjLoadFiles,
 * which runs the header check and then the object reader as two steps over the pair. Objects vary
 * in length and carry no offsets, so a single ByteReader walks them in order, and one bad object
 * ends the attempt.
 */
#include "core/bdrom/movieobjdb/mobj_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr const char* kMainPath = "/mnt/cdrom/BDMV/MovieObject.bdmv";
constexpr const char* kTwinPath = "/mnt/cdrom/BDMV/BACKUP/MovieObject.bdmv";

const BdmvHeaderMessages kIndicatorMessages{
    .readFailed = "mvobjLoadIndicator: Failed to read type indicator!",
    .badType = "mvobjLoadIndicator: Invalid type indicator!",
    .badVersion = "mvobjLoadIndicator: Version Number Invalid!",
};

constexpr BdmvStepMessages kIndicatorStep{
    .noTwin = "MvObjLoad: Failed to load indicator!",
    .twinFailed = "MvObjLoad: Failed to load indicator!",
};
constexpr BdmvStepMessages kMobjsStep{
    .noTwin = "MvObjLoad: Failed to load movie objects!",
    .twinFailed = "MvObjLoad: Failed to load movie objects!",
};

// Takes two bytes, the flags and a skipped one. The flags sit in the top three bits, first field
// highest: 0xA0 gives resume_intention_flag 1, menu_call_mask 0 and title_search_mask 1.
DbResult loadTermInfo(ByteReader& in, tagMOBJ_TERMINFO_db& out) {
    const u8 flags = in.be8();
    in.skip(1);
    if (!in.ok()) {
        AppLog("mvobjLoadMobj_TermInfo: Failed to read terminal info!");
        return DbResult::Io;
    }
    out = {.resume_intention_flag = static_cast<u32>(flags >> 7 & 1),
           .menu_call_mask = static_cast<u32>(flags >> 6 & 1),
           .title_search_mask = static_cast<u32>(flags >> 5 & 1)};
    return DbResult::Ok;
}

// The command array is allocated only once the commands are known to be in
// the file, so a count from a damaged file cannot ask for memory it does not fill.
DbResult loadNavCmds(ByteReader& in, u16& count, tagMVOBJ_NAV_COMMAND*& commands) {
    // An object's commands follow their 16-bit count directly, so an object with 3 commands takes
    // 2 + 2 + 36 = 40 bytes, terminal info included.
    const u16 n = in.be16();
    if (!in.ok()) {
        AppLog("mvobjLoadMobj_NavCmds: Failed to number of navigation commands!");
        return DbResult::Io;
    }
    // Stored before the commands are read; if they then fail, mvobjLoadMobjs unloads the handle
    // and the count is out of reach.
    count = n;
    // `commands` stays null here, because mvobjLoadMobjs unloads the handle before its first
    // object.
    if (n == 0) return DbResult::Ok;
    // Division rounds down to whole commands: with 35 bytes left, 35 / 12 = 2, so a count of 3 is
    // refused. The reads in the loop below need no check of their own after this.
    if (in.left() / kMvObjCommandBytes < n) {
        AppLog("mvobjLoadMobj_NavCmds: Failed to read navigation command!");
        return DbResult::Io;
    }
    auto* array =
        static_cast<tagMVOBJ_NAV_COMMAND*>(OS_MemAlloc(static_cast<u32>(n * sizeof(tagMVOBJ_NAV_COMMAND))));
    if (!array) {
        AppLog("mvobjLoadMobj_NavCmds: Failed to allocate memory!");
        return DbResult::Fail;
    }
    for (u16 i = 0; i < n; ++i) {
        array[i].opcode = in.be32();
        array[i].destination = in.be32();
        array[i].source = in.be32();
    }
    // Ownership passes to the handle here, and mvobjUnload frees the array later.
    commands = array;
    return DbResult::Ok;
}

}  // namespace

// Only the outcome matters to the caller; the parsed header is dropped.
DbResult mvobjLoadIndicator(std::span<const u8> file) {
    ByteReader in{file};
    BdmvHeader header{};
    return bdmvParseHeader(in, "MOBJ", header, kIndicatorMessages);
}

DbResult mvobjLoadMobjs(std::span<const u8> file, tagMVOBJ_HANDLE& h) {
    // A retry may follow an attempt that already filled some slots. Unloading first frees those
    // arrays before their pointers are overwritten.
    mvobjUnload(h);
    ByteReader in{file};
    if (!in.seek(kMvObjCountAt)) {
        AppLog("mvobjLoadMobjs:  Failed to seek in file!");
        return DbResult::Io;
    }
    // From 40 this leads to the count at byte 48, and the first object starts at byte 50.
    in.skip(8);  // the section length and a reserved word
    const u16 count = in.be16();
    if (!in.ok()) {
        AppLog("MvObjLoad: Failed to read number of mobjs!");
        return DbResult::Io;
    }
    // The count bounds the indexes into the fixed tables, so it has to be checked before the loop.
    // Exactly MVOBJ_MAX_OBJECTS still fits, as the last id is then 1000.
    if (count > MVOBJ_MAX_OBJECTS) {
        AppLog("MvObjLoad: Invalid number of mobjs %u (at most %u)!", static_cast<unsigned>(count),
               static_cast<unsigned>(MVOBJ_MAX_OBJECTS));
        return DbResult::Format;
    }
    for (u16 id = 0; id < count; ++id) {
        DbResult rc = loadTermInfo(in, h.TermInfo[id]);
        if (rc != DbResult::Ok) {
            AppLog("MvObjLoad: mobj_id = %d, failed to load terminfo!\n", id);
            // Frees the arrays of the objects before this one as well, since a partly read file is
            // not kept.
            mvobjUnload(h);
            return rc;
        }
        rc = loadNavCmds(in, h.number_of_navigation_commands[id], h.navigation_commands[id]);
        if (rc != DbResult::Ok) {
            AppLog("MvObjLoad: mobj_id = %d, failed to load navcmds!\n", id);
            mvobjUnload(h);
            return rc;
        }
    }
    h.number_of_mobjs = count;
    return DbResult::Ok;
}

DbResult mvobjLoadFiles(BdmvFilePair& files) {
    tagMVOBJ_HANDLE& h = *hMvObj;
    // Done before the files are opened, so a load that cannot open them also leaves the database
    // empty instead of keeping the previous disc's objects.
    mvobjUnload(h);
    if (!files.open(BdmvTwinOpen::Eager)) {
        AppLog("MvObjLoad: Could not open movie object file!");
        return DbResult::Io;
    }
    DbResult rc = bdmvRunStep(files, kIndicatorStep,
                              [](std::span<const u8> file, BdmvCopy) { return mvobjLoadIndicator(file); });
    if (rc != DbResult::Ok) return rc;
    // The objects come from the main file even when its header did not load.
    return bdmvRunStep(files, kMobjsStep,
                       [&](std::span<const u8> file, BdmvCopy) { return mvobjLoadMobjs(file, h); });
}

int MvObjLoad(void) {
    // mvobjLoadFiles dereferences hMvObj without a test, so both entry points check it first.
    if (!hMvObj) {
        AppLog("MvObjLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvFilePair files{kMainPath, kTwinPath};
    return DbCode(mvobjLoadFiles(files));
}

int MvObjLoadFromBytes(std::optional<std::span<const u8>> main, std::optional<std::span<const u8>> backup) {
    if (!hMvObj) {
        AppLog("MvObjLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvFilePair files = BdmvFilePair::fromBytes(main, backup);
    return DbCode(mvobjLoadFiles(files));
}
