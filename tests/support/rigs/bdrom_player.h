// Playback control over the BD-ROM data path as BD-ROM navigation sets it
// up, for the playlist tests and the playlist benchmark (no gtest here): the
// playlist and clip-information databases, the presentation engine with its
// output configuration, configured for BD-ROM with the HDMV graphics mode,
// the disc reader identified as a BD-ROM reader, four input streams joining
// reader streams 0-3 to engine inputs 0-3, the host interface, the
// playback-control engine and the capability registers of a profile 2
// player. The drive with its disc is the caller's.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "cStream.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"
#include "usrapi/usrapi.h"

namespace bdromplayer {

// The adapters' depths: high bit rate for the main and sub path, low for
// the graphics and text-subtitle sub paths.
inline constexpr std::array<i32, 4> kInputDepths{135, 135, 8, 8};

struct Listeners {
    PE_EVENT_CALLBACK engine = nullptr;  // registered first, with `engineMask`
    void* engineContext = nullptr;
    u64 engineMask = 0;
    UsrStatusCallback status = nullptr;
    void* statusContext = nullptr;
    PBC_EVENT_CALLBACK playCtrl = nullptr;
    void* playCtrlContext = nullptr;
    // False when the caller creates playback control itself (the module
    // manager does): Start stops short of it and of the capability
    // registers, which the caller writes once playback control exists.
    bool createPlayCtrl = true;
};

class Player {
public:
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { Stop(); }

    // What went wrong, or empty; whatever was made is taken down by Stop.
    std::string Start(LOADER_HANDLE drive, const Listeners& listen) {
        listen_ = listen;
        if (MPLSCreate() != 0) return "MPLSCreate failed";
        playlists_ = true;
        if (ClpInfoMgrCreate() != 0) return "ClpInfoMgrCreate failed";
        clips_ = true;
        engine_.emplace(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, nullptr);
        engine_->withConfiguration = true;
        if (!engine_->Create(listen.engine ? listen.engine : &play::Listener::OnEvent, listen.engineContext,
                             listen.engine ? listen.engineMask : 0))
            return "the presentation engine could not be made";
        pe_ = engine_->pe_;
        for (u32 s = 0; s < 4; ++s) {
            blocks_[s] =
                static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kInputDepths[s]) * kStreamMessageSize));
            inputs_[s] = new cStream;
            if (inputs_[s]->Initialize(blocks_[s], kStreamMessageSize, kInputDepths[s], "bdrom input") != 0)
                return "an input stream could not be made";
        }
        if (DRCreate(&dr_) != 0) return "DRCreate failed";
        if (DRAttach(dr_, drive) != 0) return "DRAttach failed";
        if (DRIdentifyType(dr_, DR_DISK_TYPE_BDROM) != 0) return "DRIdentifyType failed";
        for (u32 s = 0; s < 4; ++s) {
            if (DRAttachStream(dr_, inputs_[s], static_cast<_tagDR_STREAM>(s)) != 0)
                return "DRAttachStream failed";
            attached_ = s + 1;
        }
        if (PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1) != 0)
            return "PEiStreamCtrlConfigure failed";
        if (PEiStreamCtrlSetGraphicsMode(pe_, 1) != 0) return "PEiStreamCtrlSetGraphicsMode failed";
        for (u32 s = 0; s < 4; ++s)
            if (PEiStreamCtrlAttachInputStream(pe_, inputs_[s], static_cast<_tagPE_ISTREAMCTRL_INPUT>(s)) !=
                0)
                return "PEiStreamCtrlAttachInputStream failed";
        if (UsrInitialize() != 0) return "UsrInitialize failed";
        usr_ = true;
        if (listen.status && UsrRegisterCallback(listen.status, listen.statusContext) != 0)
            return "UsrRegisterCallback failed";
        if (!listen.createPlayCtrl) return {};
        if (PlayCtrlCreate(dr_, pe_, listen.playCtrl, listen.playCtrlContext) != 0)
            return "PlayCtrlCreate failed";
        created_ = true;
        if (!SetProfile()) return "PbcRegSetPSR failed";
        return {};
    }

    // A profile 2 player (version 2.0) with HD and 50 Hz secondary video:
    // without a profile that has secondary streams no play item starts.
    static bool SetProfile() { return PbcRegSetPSR(31, 0x00030200) == 0 && PbcRegSetPSR(29, 0x3) == 0; }

    // Everything Start made, in reverse; the count of steps that failed.
    int Stop() {
        int failures = 0;
        if (created_) {
            (void)PlayCtrlStop();
            failures += PlayCtrlDelete() != 0;
            created_ = false;
        }
        if (usr_) {
            if (listen_.status) (void)UsrRemoveCallback(listen_.status);
            failures += UsrUninitialize() != 0;
            usr_ = false;
        }
        if (dr_) (void)DRStop(dr_);
        if (pe_ && play::State(pe_) > 0) {
            if (play::State(pe_) == 3) (void)PEiStreamCtrlStop(pe_, 0);
            failures += PEiStreamCtrlReset(pe_) != 0;
        }
        if (dr_) {
            for (u32 s = attached_; s-- > 0;) (void)DRDetachStream(dr_, static_cast<_tagDR_STREAM>(s));
            failures += DRDelete(dr_) != 0;
            dr_ = nullptr;
            attached_ = 0;
        }
        if (engine_) {
            engine_->Destroy();
            engine_.reset();
            pe_ = nullptr;
        }
        for (u32 s = 0; s < 4; ++s) {
            if (inputs_[s]) StreamTearDown(inputs_[s], blocks_[s]);
            inputs_[s] = nullptr;
            blocks_[s] = nullptr;
        }
        if (clips_) failures += ClpInfoMgrDelete() != 0;
        if (playlists_) failures += MPLSDelete() != 0;
        clips_ = playlists_ = false;
        return failures;
    }

    void* pe() const { return pe_; }
    void* dr() const { return dr_; }
    cStream* input(u32 n) const { return inputs_[n]; }

private:
    Listeners listen_;
    bool playlists_ = false, clips_ = false, usr_ = false, created_ = false;
    std::optional<play::Engine> engine_;
    std::array<cStream*, 4> inputs_{};
    std::array<u8*, 4> blocks_{};
    u32 attached_ = 0;
    void* pe_ = nullptr;
    void* dr_ = nullptr;
};

}  // namespace bdromplayer
