// The audio CD navigator's TOC and CD-Text read from the virtual drive, with
// cd-info's view of the same CUE sheet as the oracle, and responses made by
// the tests themselves served in place of the disc's.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cdda/cdda_app_internal.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "outside_programs.h"
#include "temp_root.h"
#include "toc_drive_double.h"
#include "log_capture.h"

namespace cdda_toc_test {

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// What cd-info reads from a CUE sheet: tracks with their start sector, the
// lead-out's, and the CD-Text lines ("0 TITLE" is the disc's title).
struct CdInfo {
    std::map<u32, u32> trackStart;  // track -> LSN; 170 the lead-out
    std::map<std::string, std::string> text;
};

inline CdInfo ReadCdInfo(const std::string& cue) {
    CdInfo o;
    int status = 0;
    const std::string out =
        outside::Run("cd-info --no-device-info --no-cddb --cue-file '" + cue + "' 2>/dev/null", &status);
    std::istringstream in(out);
    std::string line;
    u32 textTrack = 0;
    while (std::getline(in, line)) {
        u32 number = 0, m = 0, s = 0, f = 0, lsn = 0;
        if (std::sscanf(line.c_str(), " %u: %u:%u:%u %u", &number, &m, &s, &f, &lsn) == 5) {
            o.trackStart[number] = lsn;
        } else if (line.rfind("CD-TEXT for Disc:", 0) == 0) {
            textTrack = 0;
        } else if (std::sscanf(line.c_str(), "CD-TEXT for Track %u:", &textTrack) == 1) {
        } else if (!line.empty() && line[0] == '\t' && line.find(": ") != std::string::npos) {
            const size_t colon = line.find(": ");
            o.text[std::to_string(textTrack) + " " + line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    return o;
}

// A full-TOC descriptor: session, CONTROL, POINT and P time.
struct Descriptor {
    u8 session, control, point, pmin, psec, pframe;
};

// A full-TOC response {data length, first and last session} with these
// descriptors; `lengthExtra` is added to the data length field.
inline std::vector<u8> TocResponse(const std::vector<Descriptor>& ds, u8 firstSession = 1, u8 lastSession = 1,
                                   int lengthExtra = 0) {
    std::vector<u8> r(4);
    for (const Descriptor& d : ds) {
        const u8 bytes[11] = {d.session, static_cast<u8>(0x10 | d.control), 0, d.point, 0, 0, 0, 0,
                              d.pmin,    d.psec,                           d.pframe};
        r.insert(r.end(), bytes, bytes + 11);
    }
    const u32 dataLength = static_cast<u32>(static_cast<int>(r.size()) - 2 + lengthExtra);
    r[0] = static_cast<u8>(dataLength >> 8);
    r[1] = static_cast<u8>(dataLength);
    r[2] = firstSession;
    r[3] = lastSession;
    return r;
}

// The descriptors of a one-session audio disc of tracks first..last, each
// 2 s long from 00:02:00, disc type 0.
inline std::vector<Descriptor> AudioSession(u8 first, u8 last, u8 session = 1, u8 control = 0) {
    std::vector<Descriptor> ds = {{session, control, 0xA0, first, 0x00, 0},
                                  {session, control, 0xA1, last, 0, 0},
                                  {session, control, 0xA2, static_cast<u8>(0), static_cast<u8>(2 + 2 * (last - first + 1)), 0}};
    for (u32 t = first; t <= last; ++t)
        ds.push_back({session, control, static_cast<u8>(t), 0, static_cast<u8>(2 + 2 * (t - first)), 0});
    return ds;
}

// An 18-byte CD-Text pack (CRC left zero).
inline std::vector<u8> Pack(u8 type, u8 track, u8 sequence, u8 position, const std::string& text12) {
    std::vector<u8> p(18, 0);
    p[0] = type;
    p[1] = track;
    p[2] = sequence;
    p[3] = position;
    std::memcpy(p.data() + 4, text12.data(), text12.size() < 12 ? text12.size() : 12);
    return p;
}

inline std::vector<u8> CDTextResponse(const std::vector<std::vector<u8>>& packs, int lengthExtra = 0) {
    std::vector<u8> r(4, 0);
    for (const auto& p : packs) r.insert(r.end(), p.begin(), p.end());
    const u32 dataLength = static_cast<u32>(static_cast<int>(r.size()) - 2 + lengthExtra);
    r[0] = static_cast<u8>(dataLength >> 8);
    r[1] = static_cast<u8>(dataLength);
    return r;
}

// A started drive handle in the navigator's record, the record cleared as
// the navigator's start clears it.
class TocTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        DriveReset();
        DriveSetTimings(0, 0, 0);
        h_ = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        ASSERT_NE(h_, nullptr);
        ASSERT_EQ(LoaderStart(h_), LOADER_SUCCESS);
        ClearRecord();
        ResetTocDouble();
        CddaAppControl.drive = h_;
    }
    void TearDown() override {
        CddaAppControl.drive = nullptr;
        ClearRecord();
        ResetTocDouble();
        if (h_) LoaderDestroy(h_);
        DriveReset();
    }
    static void ClearRecord() {
        std::memset(&CddaAppControl.toc, 0, sizeof CddaAppControl.toc);
        std::memset(&CddaAppControl.cdText, 0, sizeof CddaAppControl.cdText);
    }
    void Insert(const std::string& path) { ASSERT_EQ(DriveInsertDisc(path.c_str()), DRIVE_OK); }
    // A CUE sheet `name`.cue on the fixtures' cdda.bin (three tracks at
    // sectors 0, 300 and 450, 750 sectors), which its FILE line names BIN:
    // the BIN takes the sheet's name, as cd-info looks for it so.
    std::string CueOnCddaBin(const std::string& name, std::string sheet) {
        const std::string dir = temp_.dir() + "/discs";
        std::filesystem::create_directories(dir);
        std::filesystem::create_symlink(Fixture("cdda.bin"), dir + "/" + name + ".bin");
        sheet.replace(sheet.find("BIN"), 3, name + ".bin");
        std::ofstream(dir + "/" + name + ".cue") << sheet;
        return dir + "/" + name + ".cue";
    }
    // Load, retrieval and parse in the navigator's order; the parse's result.
    i32 ReadDisc(i32* load = nullptr, i32* retrieve = nullptr) {
        const i32 l = cddaAppLoadCDText();
        if (load) *load = l;
        const i32 r = cddaRetrieveCddaTOC();
        if (retrieve) *retrieve = r;
        return r == 0 ? cddaParseCddaTOC() : r;
    }
    // The buffer starts as `fill` bytes, so that what the query wrote shows.
    std::string Text(u32 type, u32 track, i32* result = nullptr, char fill = '\0') {
        std::vector<char> buf(kCddaCDTextBufferBytes + 1, fill);
        buf.back() = '\0';
        const u32 request[kCddaCDTextRequestWords] = {type, track};
        const i32 r = CddaAppGetCDText(request, buf.data());
        if (result) *result = r;
        return buf.data();
    }

    TempRoot temp_{"cdda_toc", "root"};
    LOADER_HANDLE h_ = nullptr;
};

}  // namespace cdda_toc_test
