// The firmware update's two heavy steps against peer programs on the same
// bytes: the download of an archive into the download buffer with the walk
// of its members, beside `curl -o` and `tar -t` of the same archive from the
// same lighttpd; and the flash of the update fixture's images, beside `cp` of
// the same images. Ratios are printed, never asserted.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_pair.h"
#include "core/update/update_app_internal.h"
#include "decoder/bdvd_graphics.h"
#include "flash/upe_control.h"
#include "http_servers.h"
#include "oracles/outside_programs.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"

namespace {

namespace fs = std::filesystem;

const std::string kUpdate = std::string(METANAV_FIXTURES_DIR) + "/update";
// 8u << 20 is 8,388,608 bytes, so the three members hold 25,165,824 bytes before tar adds its
// headers and padding.
constexpr std::size_t kMemberBytes = 8u << 20;
// The tar command in MakeArchive spells out part0.img to part2.img, so a change of this count
// needs a change there too; the check after the walk compares against it as well.
constexpr int kMembers = 3;

// The microsecond difference may be negative and then takes back part of the whole seconds: from
// 1.9 s to 2.1 s gives 1 - 0.8 = 0.2.
double Seconds(const timeval& from, const timeval& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) +
           static_cast<double>(to.tv_usec - from.tv_usec) / 1e6;
}

timeval Now() {
    timeval tv{};
    (void)OS_GetTimeOfDay(&tv);
    return tv;
}

// A ustar archive of a few large members, made by tar in the server's folder.
std::string MakeArchive(http_test::LighttpdServer& server) {
    const std::string dir = server.root() + "/members";
    fs::create_directories(dir);
    for (int i = 0; i < kMembers; ++i)
        server.AddFile("members/part" + std::to_string(i) + ".img", kMemberBytes, i + 1);
    int status = 0;
    // Running tar inside the members' folder stores bare file names, and ../update.tar puts the
    // archive in the server's root, where the URL update.tar finds it.
    outside::Run("cd '" + dir + "' && tar --format=ustar -cf ../update.tar part0.img part1.img part2.img",
                 &status);
    return status == 0 ? server.root() + "/update.tar" : "";
}

void BM_UpdateDownloadAndWalk(benchmark::State& state) {
    http_test::LighttpdServer server;
    // An empty path stands for a server that is not up as well as for a tar that failed, so one
    // test below covers both.
    const std::string archive = server.up() ? MakeArchive(server) : "";
    struct _IDirectFB* dfb = bdvd_dfb_ext_open(256);
    if (archive.empty() || !dfb) {
        state.SkipWithError("no server, archive or graphics");
        if (dfb) bdvd_dfb_ext_close();
        return;
    }
    const double bytes = static_cast<double>(fs::file_size(archive));
    const std::string url = server.Url("update.tar");
    double best = 0;
    for (auto _ : state) {
        UpdateAppHandle h;
        h.msgQueue = OS_MsgQCreate(2, sizeof(update::UpdateAppMsg), 0);
        update::CopyText(h.source, sizeof h.source, url.c_str());
        i32 detail = 0;
        // The download's own pause before the transfer is not its speed.
        const i32 got = update::UpdateAppNetworkGetFile(&h, &detail);
        // A failed download skips the walk and passes its own code on, so the single check further
        // down catches either step.
        const i32 walked = got == 0 ? update::UpdateAppNetworkMapDownloadBuffer(&h) : got;
        // Read before the buffer is released, so the time runs from the start of the transfer to
        // the end of the walk and leaves the clean-up out.
        const double seconds = Seconds(h.transferStart, Now());
        update::UpdateAppNetworkReleaseDownloadBuffer(&h);
        (void)OS_MsgQDelete(h.msgQueue);
        // The count is checked too, since a walk that returned 0 after fewer members would time
        // less work than tar does.
        if (walked != 0 || h.fileList.count != kMembers) {
            state.SkipWithError("the download or the walk failed");
            break;
        }
        state.SetIterationTime(seconds);
        // Zero means that nothing has been measured yet; without that test no time could ever be
        // below the starting value.
        if (best == 0 || seconds < best) best = seconds;
    }
    bdvd_dfb_ext_close();
    // The peer's copy goes beside the server's folder, not into it, and is removed by name once
    // timed.
    const std::string copy = server.root() + "/../peer.tar";
    std::string said;
    const double peer = outside::BestSeconds(
        "curl -s -o '" + copy + "' '" + url + "' && tar -tf '" + copy + "' > /dev/null", &said);
    std::remove(copy.c_str());
    const double rate = benchpair::Rate(bytes, best);
    state.counters["bytes_per_second"] = rate;
    benchpair::PrintPair(state, "update", "curl_o_tar_t", rate, benchpair::Rate(bytes, peer));
}
BENCHMARK(BM_UpdateDownloadAndWalk)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The flash of the fixture's USB update, prepared as the task prepares it.
void BM_UpdateFlash(benchmark::State& state) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/metanav_update_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string root = tmpl;
    SysSetRootDir(root.c_str());
    std::error_code ec;
    fs::create_directories(root + "/mnt/removable", ec);
    // The copy makes usba itself but needs its parent to exist. It also sets ec anew, yet a parent
    // that could not be made fails the copy too, so the one check of ec covers both calls.
    fs::copy(kUpdate + "/usb", root + "/mnt/removable/usba", fs::copy_options::recursive, ec);
    std::string error;
    if (ec || !standin::keys::LoadKeysFile(kUpdate + "/keys.txt", error)) {
        state.SkipWithError("no update fixtures (build the 'fixtures' target)");
        SysSetRootDir("");
        fs::remove_all(root, ec);
        return;
    }
    // The same three strings go into every handle in the loop. They are set for the whole process,
    // so the end of the benchmark sets them back to null.
    SysInfoSet(51, "MNV-BDP1");
    SysInfoSet(2, "1.00.0");
    SysInfoSet(4, "2025-06-01");
    double bytes = 0;
    // These are the three images cp is given below, so both rates divide the same number of bytes.
    for (const char* image : {"boot.img", "kernel.img", "rootfs.img"})
        bytes += static_cast<double>(fs::file_size(kUpdate + "/usb/" + image));
    double best = 0;
    for (auto _ : state) {
        standin::upe::Reset();
        UpdateAppHandle h;
        h.updateMedium.type = MEDIUM_USB_A;
        update::CopyText(h.source, sizeof h.source, "/mnt/removable/usba");
        update::CopyText(h.deviceName, sizeof h.deviceName, "MNV-BDP1");
        update::CopyText(h.currentVersion, sizeof h.currentVersion, "1.00.0");
        update::CopyText(h.currentDate, sizeof h.currentDate, "2025-06-01");
        h.keyService = SysKeyServiceCreate();
        const i32 prepared = update::UpdateAppPrepare(h);
        // Taken after the preparation, so only the flash is timed; cp has no step like the
        // preparation.
        const timeval start = Now();
        const i32 flashed = prepared == 0 ? update::UpdateAppFlash(h) : prepared;
        const double seconds = Seconds(start, Now());
        // Runs after a failure as well, and before the key service that the handle points to is
        // destroyed.
        update::UpdateAppReleasePrepared(h);
        SysKeyServiceDestroy(h.keyService);
        if (flashed != 0) {
            state.SkipWithError("the flash failed");
            break;
        }
        state.SetIterationTime(seconds);
        if (best == 0 || seconds < best) best = seconds;
    }
    std::string said;
    const std::string images =
        kUpdate + "/usb/boot.img " + kUpdate + "/usb/kernel.img " + kUpdate + "/usb/rootfs.img";
    // The copies land in the temporary folder and go with it in the final remove_all.
    const double peer = outside::BestSeconds("cp " + images + " '" + root + "/'", &said);
    const double rate = benchpair::Rate(bytes, best);
    state.counters["bytes_per_second"] = rate;
    benchpair::PrintPair(state, "flash", "cp", rate, benchpair::Rate(bytes, peer));
    standin::upe::Reset();
    for (int item : {51, 2, 4}) SysInfoSet(item, nullptr);
    SysSetRootDir("");
    fs::remove_all(root, ec);
}
BENCHMARK(BM_UpdateFlash)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "update_bench");
    return 0;
}
