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

#include "oracles/cd_info_oracle.h"
#include "core/cdda/cdda_app_internal.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "recorders/log_capture.h"
#include "oracles/outside_programs.h"
#include "toc_drive_double.h"
#include "unit/platform/drive/drive_fixture.h"

namespace cdda_toc_test {

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// The start sector of each track cd-info lists (170 the lead-out).
inline std::map<u32, u32> CdInfoTrackStarts(const cd_info::Disc& disc) {
    std::map<u32, u32> starts;
    for (const cd_info::Track& t : disc.tracks) starts[t.number] = t.lsn;
    return starts;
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
        const u8 bytes[11] = {
            d.session, static_cast<u8>(0x10 | d.control), 0, d.point, 0, 0, 0, 0, d.pmin, d.psec, d.pframe};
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
    std::vector<Descriptor> ds = {
        {session, control, 0xA0, first, 0x00, 0},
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

// The drive test's started handle in the navigator's record, the record
// cleared as the navigator's start clears it.
class TocTest : public drive_test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        ClearRecord();
        ResetTocDouble();
        CddaAppControl.drive = h_;
    }
    void TearDown() override {
        CddaAppControl.drive = nullptr;
        ClearRecord();
        ResetTocDouble();
        DriveTest::TearDown();
    }
    static void ClearRecord() {
        std::memset(&CddaAppControl.toc, 0, sizeof CddaAppControl.toc);
        std::memset(&CddaAppControl.cdText, 0, sizeof CddaAppControl.cdText);
    }
    void Insert(const std::string& path) { ASSERT_EQ(DriveInsertDisc(path.c_str()), DRIVE_OK); }
    // The fixture sheet `name`.cue where cd-info can read it: cd-info opens
    // the BIN named as the sheet, whatever its FILE line says.
    std::string ForCdInfo(const std::string& name, const std::string& bin) {
        const std::string dir = dir_.string() + "/cd-info";
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(Fixture(name + ".cue"), dir + "/" + name + ".cue");
        std::filesystem::create_symlink(Fixture(bin), dir + "/" + name + ".bin");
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
};

}  // namespace cdda_toc_test
