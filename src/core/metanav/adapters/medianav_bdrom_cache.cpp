// "bdNavCacheTask": opens every stream file of the virtual package once while
// the BD-ROM application initialises, so that the first opens of playback find
// the file system warm. It ends once the application has finished and it has
// opened its quota of files ("bdnav_precached_files", 0 when unset), when the
// adapter goes, or when the listing ends.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/metanav/adapters/medianav_bdrom.h"
#include "os/os.h"
#include "util/env.h"
#include "util/log.h"

namespace {

int Quota() {
    const auto value = EnvGet("bdnav_precached_files");
    return value ? std::atoi(value->c_str()) : 0;
}

}  // namespace

u32 cMediaNav_BDROM_CacheTaskEntry(void* job) {
    if (job) {
        auto* handed = static_cast<std::shared_ptr<cMediaNav_BDROM_CacheFlags>*>(job);
        const std::shared_ptr<cMediaNav_BDROM_CacheFlags> flags = std::move(*handed);
        delete handed;
        (void)cMediaNav_BDROM::CacheTask(*flags);
    }
    OS_TaskExit();
    return 0;
}

u32 cMediaNav_BDROM::CacheTask(const cMediaNav_BDROM_CacheFlags& flags) {
    AppLog("%s(): Starting Task\n", "CacheTask");
    const int quota = Quota();
    u32 directory = 0;
    OS_DIRENTRY entry{};
    int count = 0;
    const bool opened = OS_OpenDirectoryAndReadFirstEntry(kPackageStreams, 0, &directory, &entry) == 0;
    if (!opened) AppLog("%s(): ERROR Couldn't open STREAM directory\n", "CacheTask");
    while (opened) {
        const std::string path = std::string(kPackageStreams) + entry.name;
        u32 file = 0;
        if (OS_Open(path.c_str(), 0, &file) == 0) (void)OS_Close(file);
        ++count;  // failed opens count too
        if (flags.finish.load() && count >= quota) break;
        if (flags.stop.load()) break;
        if (OS_ReadNextDirectoryEntry(directory, &entry) != 0) break;
    }
    if (opened) (void)OS_CloseDirectory(directory);
    AppLog("%s: pre-cached %d file opens\n", "CacheTask", count);
    return 0;
}
