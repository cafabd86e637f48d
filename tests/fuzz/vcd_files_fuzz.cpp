// The Video CD navigator's disc files and table of contents from arbitrary
// bytes. Input: a flags byte (bits 0-1 the descriptor directory: vcd, hqvcd,
// svcd or "svcd "; bit 2 the TOC instead of the files; bit 3 the files
// written as given instead of padded to the sizes the loaders read), then
// either the served full-TOC response, or five big-endian 16-bit lengths
// (0xFFFF: no such file) of INFO, ENTRIES, LOT, PSD and TRACKS.SVD followed
// by their bytes. The files are written below a temporary root and loaded
// through get_vcd_info; the buffers and images are exactly their sizes, so
// that a read past them is one the sanitizer sees.
//
// Below 1,000 inputs a second (550 to 700 alone): the loaders read files, so
// each input writes its five files and removes the last input's through the
// file system. The root, the folders and the buffers are made once.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/vcd/disc/vcd_con.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

volatile uint32_t gSink = 0;  // keeps the reads of TouchLoaded
const uint8_t* gToc = nullptr;
size_t gTocSize = 0;

constexpr const char* kDirs[] = {"vcd", "hqvcd", "svcd", "svcd "};
constexpr const char* kExts[] = {"vcd", "vcd", "svd", "svd"};

const std::string& Root() {
    static const std::string root = [] {
        const std::string& made = fuzz::ScratchFolder("vcd_files_fuzz");
        SysSetRootDir(made.c_str());
        return made;
    }();
    return root;
}

void WriteFile(const fs::path& path, const uint8_t* bytes, size_t size, size_t padTo, uint8_t fill) {
    std::vector<uint8_t> content(bytes, bytes + size);
    if (content.size() < padTo) content.resize(padTo, fill);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// Reads every byte the loaded counts say is there, through the images and
// buffers themselves: a count the loader left unbounded reads past them.
uint32_t TouchLoaded(const uint8_t* lot, const uint8_t* psd) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < vcd::info_max_segment(); ++i)
        sum += vcd::g_info_vcd[vcd::INFO_SEGMENT_CONTENT + i];
    for (uint32_t n = 0; n < vcd::entry_count(); ++n)
        sum += vcd::g_entry_vcd[vcd::ENTRIES_FIRST + vcd::ENTRIES_RECORD_BYTES * n + 3];
    for (uint32_t n = 0; n <= vcd::entry_count() + 1u && n <= 0xFFFF; ++n)
        if (const u8* e = vcd::entry_record(static_cast<u16>(n))) sum += e[3];
    for (uint32_t lid = 0; lid <= vcd::info_max_list_id() + 1u && lid <= 0xFFFF; ++lid)
        sum += vcd::lot_offset(static_cast<u16>(lid));
    if (vcd::g_psd_read) sum += psd[vcd::g_psd_read - 1] + lot[0];
    for (uint32_t t = 0; t < vcd::g_tracks_svd.count; ++t)
        sum += vcd::g_tracks_svd.times[t][2] + vcd::g_tracks_svd.content[t];
    return sum;
}

void LoadFiles(uint8_t flags, const uint8_t* data, size_t size) {
    const uint32_t which = flags & 3;
    const bool asGiven = flags & 8;
    const fs::path mount = fs::path(Root()) / "mnt/cdrom";
    // The files an earlier input wrote go, and the folders of the other
    // layouts: removing the whole tree and making it again cost more than
    // the loads.
    std::error_code ec;
    for (size_t d = 0; d < std::size(kDirs); ++d)
        for (const char* name : {"info.", "entries.", "lot.", "psd."})
            fs::remove(mount / kDirs[d] / (std::string(name) + kExts[d]), ec);
    fs::remove(mount / "svcd/tracks.svd", ec);
    // Only the input's folder is there, as on a disc of that layout.
    for (size_t d = 0; d < std::size(kDirs); ++d)
        if (d != which) fs::remove(mount / kDirs[d], ec);
    fs::create_directories(mount / kDirs[which], ec);
    struct File {
        std::string path;
        size_t padTo;
        uint8_t fill;
    };
    const std::string dir = (mount / kDirs[which]).string() + "/";
    const std::string ext = kExts[which];
    const File files[] = {{dir + "info." + ext, vcd::kImageBytes, 0},
                          {dir + "entries." + ext, vcd::kImageBytes, 0},
                          {dir + "lot." + ext, vcd::kLotBytes, 0xFF},
                          {dir + "psd." + ext, 0, 0},
                          {(mount / "svcd/tracks.svd").string(), 2048, 0}};
    if (size < 2 * std::size(files)) return;
    size_t at = 2 * std::size(files);
    for (size_t i = 0; i < std::size(files); ++i) {
        const size_t length = static_cast<size_t>(data[2 * i]) << 8 | data[2 * i + 1];
        if (length == 0xFFFF) continue;
        const size_t n = length < size - at ? length : size - at;
        WriteFile(files[i].path, data + at, n, asGiven ? 0 : files[i].padTo, files[i].fill);
        at += n;
    }

    std::memset(vcd::g_info_vcd, 0, sizeof vcd::g_info_vcd);
    std::memset(vcd::g_entry_vcd, 0, sizeof vcd::g_entry_vcd);
    std::memset(&vcd::g_tracks_svd, 0, sizeof vcd::g_tracks_svd);
    // Made once: a fresh half-megabyte buffer an input cost more than the
    // load (the allocator maps and unmaps it), and refilled they still end
    // exactly where the loader's buffers do.
    static std::vector<uint8_t> lot(vcd::kLotBytes), psd(vcd::kPsdBytes);
    std::fill(lot.begin(), lot.end(), 0xFF);
    std::fill(psd.begin(), psd.end(), 0xFF);
    vcd::g_lot_addr = lot.data();
    vcd::g_psd_addr = psd.data();
    (void)vcd::get_vcd_info();
    gSink = TouchLoaded(lot.data(), psd.data());
    vcd::g_lot_addr = nullptr;
    vcd::g_psd_addr = nullptr;
}

void LoadToc(const uint8_t* data, size_t size) {
    gToc = data;
    gTocSize = size;
    static int drive;
    vcd::tLoader = &drive;
    (void)vcd::load_cd_toc();
    (void)vcd::check_cdrom_cdda();
    vcd::tLoader = nullptr;
}

}  // namespace

// The drive answers the same response for every session, cut at the length
// asked for; an empty response is a drive that cannot read it.
extern "C" int LoaderGetTOC(LOADER_HANDLE, u32, u32, u32, void* buffer, u32 length) {
    if (gTocSize == 0) return LOADER_READ_ERROR;
    std::memcpy(buffer, gToc, gTocSize < length ? gTocSize : length);
    return LOADER_SUCCESS;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    (void)Root();
    if (size < 1) return 0;
    if (data[0] & 4)
        LoadToc(data + 1, size - 1);
    else
        LoadFiles(data[0], data + 1, size - 1);
    return 0;
}
