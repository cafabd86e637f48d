// The navigator adapter of BD-ROM content, on the optical disc or in a folder
// elsewhere (AVCHD too): it makes the content show under "/mnt/cdrom" (binding
// that path to the folder when the content is not on the disc), hands a disc
// to the BD virtual file system, attaches the four transport-stream inputs of
// the disc reader and the presentation engine, warms the virtual package's
// stream files on "bdNavCacheTask" while the BD-ROM application initialises,
// and forwards the host's commands, settings and queries to that application
// (bdromapp.h).
#pragma once

#include <atomic>
#include <memory>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

// What the cache task shares with its adapter. The task holds its own
// reference, so that a task that does not end in time can be left behind
// without reaching into a deleted adapter.
struct cMediaNav_BDROM_CacheFlags {
    std::atomic<bool> stop{false};    // set by the destructor or a join that ran out
    std::atomic<bool> finish{false};  // set once the application has initialised
};

// The cache task's entry: `job` is a heap-allocated
// std::shared_ptr<cMediaNav_BDROM_CacheFlags> that the task takes over; it runs
// the adapter's CacheTask and ends the task. A null job only ends it.
u32 cMediaNav_BDROM_CacheTaskEntry(void* job);

class cMediaNav_BDROM : public cMediaNav {
public:
    // `path` is the medium's mount path, read only here; `profile` the
    // player's BD profile. A failing step is logged and leaves the adapter
    // not alive; the destructor undoes what was set up.
    cMediaNav_BDROM(void* loader, void* dr, void* pe, const char* path, int profile);
    ~cMediaNav_BDROM() override;

    // 0; 1 after a failure, once the adapter has stopped itself.
    u32 NavStart() override;
    // 0 or 1. With a disc-unbound BD-J application running on, only the disc
    // and the streams go; the adapter stays for the next NavStart.
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    // The maker of the formats BD-ROM and AVCHD.
    static cMediaNav* Make(const MetaNavAdapterArgs& args);

    // The paths the adapter works with (player paths, below the platform root).
    static constexpr const char* kDiscPath = "/mnt/cdrom";
    static constexpr const char* kTmpfsMount = "/mnt/pstor/bind_tmpfs_mount";
    static constexpr const char* kTmpfsLink = "/mnt/pstor/bind_tmpfs_mount/cdrom";
    static constexpr const char* kPackageMount = "/mnt/bdd";
    static constexpr const char* kPackageStreams = "/mnt/bdd/BDMV/STREAM/";
    static constexpr const char* kLocalStorage = "/mnt/pstor/bd_vfs/lstor";
    static constexpr const char* kPersistentStore = "/mnt/pstor";

private:
    friend u32 cMediaNav_BDROM_CacheTaskEntry(void* job);

    void BindToOpticalPath(const char* path);
    void RestoreOpticalPath();
    u32 StreamSetup();
    u32 StreamShutdown();
    static u32 CacheTask(const cMediaNav_BDROM_CacheFlags& flags);
    // Waits for the cache task to end and frees it, when one runs; false when
    // it did not end within its bound (it is then told to stop, logged, and
    // freed when it ends by itself).
    bool EndCacheTask();

    // Written by NavStop's BDROMAppDiscEject, read by the stream calls; all on
    // the command task.
    u32 unbound_ = 0;
    // Read by the cache task without a lock; each written once before the
    // writer joins the task.
    std::shared_ptr<cMediaNav_BDROM_CacheFlags> cache_ = std::make_shared<cMediaNav_BDROM_CacheFlags>();
    u32 cacheTask_ = 0;  // 0 when none runs
    // 1: the content is the optical disc, played through the virtual file
    // system with BD-J; 0: "/mnt/cdrom" is bound to a folder.
    u8 opticalDisc_ = 1;
    // Set from the host's thread by NavSet, read by NavStart on the command task.
    std::atomic<u32> autoPlay_{0};
};
