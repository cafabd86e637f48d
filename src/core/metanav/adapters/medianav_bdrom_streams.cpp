// The BD-ROM adapter's streams: the disc in the BD virtual file system (the
// local storage opened and measured first unless it sits on a USB medium), the
// disc reader set up for BD-ROM and the presentation engine for four
// transport-stream inputs, each input fed by the same reader stream; and their
// teardown, which keeps the package's local storage for a disc-unbound
// application.
#include <string>

#include "core/metanav/adapters/medianav_bdrom.h"
#include "dr/dr_base/dr.h"
#include "flash/lk.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

constexpr const char* kPartition = "pstor";
constexpr const char* kPartitionFs = "yaffs2";

// Input i of the engine and stream i of the reader share one reader stream.
cStream* InputStream(u32 i) {
    return i < 2 ? cMediaNav::m_DataStreamHighBitrate[i].stream : cMediaNav::m_DataStreamLowBitrate[i].stream;
}
constexpr u32 kInputs = 4;

// Opens the local storage and measures it, unless it sits on a USB medium,
// which the engine has already opened and measured. The failing step's line,
// or null.
const char* PrepareLocalStorage() {
    const std::string storage = NS_VFS::GetLocalStorageMountPoint();
    if (storage.find("usb") != std::string::npos) return nullptr;
    if (!NS_VFS::OpenModule(cMediaNav_BDROM::kLocalStorage, nullptr))
        return "StreamSetup:: NS_VFS::OpenModule() FAILURE\n";
    LK_PARTITION_INFO info{};
    if (LKGetPartitionInfo(kPartition, &info) == LK_ERROR) return "cMetaNav:: LKGetPartitionInfo() FAILURE";
    if (!NS_VFS::ThroughputTestRun(info.device, cMediaNav_BDROM::kPersistentStore, kPartitionFs))
        return "cMetaNav:: NS_VFS::ThroughputTestRun() FAILURE";
    return nullptr;
}

}  // namespace

u32 cMediaNav_BDROM::StreamSetup() {
    auto failed = [this](const char* line) {
        AppLog("%s", line);
        (void)StreamShutdown();
        return u32{1};
    };
    if (opticalDisc_ == 1) {
        if (const char* line = PrepareLocalStorage()) return failed(line);
        AppLog(
            "cMediaNav_BDROM::StreamSetup: NS_VFS::InsertDisc() -- BDROM Insertion has been detected, calling VFS "
            "Module!!!");
        if (!NS_VFS::InsertDisc(kPackageMount))
            return failed("cMediaNav_BDROM::StreamSetup: NS_VFS::InsertDisc() FAILURE!");
        if (!NS_VFS::FinishUpdate(true)) return failed("Unsuccessful FinishUpdate");
    }
    AppLog("cMediaNav_BDROM::NavStart: DRIdentifyType");
    if (DRIdentifyType(dr, DR_DISK_TYPE_BDROM) != 0) return failed("DRIdentifyType FAILED");
    AppLog("cMediaNav_BDROM::NavStart: Configure the PE");
    if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1) != 0)
        return failed("cMediaNav_BDROM::NavStart: PEiStreamCtrlConfigure FAILED");
    for (u32 i = 0; i < kInputs; ++i) {
        if (PEiStreamCtrlAttachInputStream(pe, InputStream(i), static_cast<_tagPE_ISTREAMCTRL_INPUT>(i)) != 0) {
            AppLog("cMediaNav_BDROM::NavStart: PEiStreamCtrlAttachInputStream %d FAILED\n", static_cast<int>(i));
            (void)StreamShutdown();
            return 1;
        }
        AppLog("cMediaNav_BDROM::NavStart: DRAttachStream");
        if (DRAttachStream(dr, InputStream(i), static_cast<_tagDR_STREAM>(i)) != 0)
            return failed("cMediaNav_BDROM::NavStart: DRAttachStream FAILED");
    }
    return 0;
}

u32 cMediaNav_BDROM::StreamShutdown() {
    if (opticalDisc_ == 1) {
        if (unbound_ == 1) {
            AppLog("cMediaNav_BDROM::StreamShutdown: Calling NS_VFS::EnableDiscUnbound ");
            NS_VFS::EnableDiscUnbound();
        } else {
            AppLog("cMediaNav_BDROM::StreamShutdown: Calling NS_VFS::DisableDiscUnbound ");
            NS_VFS::DisableDiscUnbound();
        }
        AppLog("cMediaNav_BDROM::StreamShutdown: BDROM Eject has been detected calling VFS Module!!!");
        if (!NS_VFS::RemoveDisc()) AppLog("cMediaNav_BDROM::StreamShutdown: NS_VFS::RemoveDisc() FAILURE");
    }
    for (u32 i = kInputs; i-- > 0;) (void)DRDetachStream(dr, static_cast<_tagDR_STREAM>(i));
    (void)DRReset(dr);
    if (pe) {
        const i32 reset = unbound_ == 1 ? PEiStreamCtrlResetforUnbound(pe) : PEiStreamCtrlReset(pe);
        if (reset != 0) AppLog("PEiStreamCtrlReset() -- FAILED");
    }
    return 0;
}
