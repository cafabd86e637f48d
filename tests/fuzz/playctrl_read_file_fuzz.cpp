// The check PlayCtrlReadFile puts on paths that BD-J applications from the
// disc or the network hand in, over arbitrary paths (the input, up to its
// first NUL), in a root that holds the disc's tree, the virtual package,
// the persistent storage beside them, a file outside every tree and links
// between them (out of the package, out of the disc to the storage, and one
// that stays inside).
//
// A path let through to the reader (the engine's reader is left out, so it
// refuses with its own line) has no ".." component, names one of the two
// trees, and resolves, links followed, to an existing file inside that
// tree's own folder: never the storage or the file outside.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace fs = std::filesystem;

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

bool refused = false;
bool reached = false;

void Listen(const char* text, void*) {
    // The refusal names the path, which may hold any text: lines are told
    // apart by how they begin.
    const std::string_view line{text};
    if (line.find("PlayCtrlReadFile: ") != std::string_view::npos &&
        line.find("is not a file of the disc or the virtual package") != std::string_view::npos)
        refused = true;
    else if (line.find("DRReadFile: ") != std::string_view::npos)
        reached = true;
}

struct Rig {
    std::string root;
    tagPBC_HANDLE handle{};
    Rig() : root(fuzz::ScratchFolder("playctrl_read_file_fuzz")) {
        SysSetRootDir(root.c_str());
        SysSetLogSink(Listen, nullptr);
        for (const char* dir : {"/mnt/cdrom/BDMV/STREAM", "/mnt/bdd/BDMV", "/mnt/pstor"})
            fs::create_directories(root + dir);
        for (const char* file : {"/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/STREAM/00001.m2ts",
                                 "/mnt/bdd/BDMV/update.bin", "/mnt/pstor/settings", "/secret"})
            std::ofstream(root + file) << file;
        fs::create_symlink(root + "/secret", root + "/mnt/bdd/BDMV/link");
        fs::create_symlink("../../pstor", root + "/mnt/cdrom/BDMV/storage");
        fs::create_symlink("STREAM/00001.m2ts", root + "/mnt/cdrom/BDMV/clip");
        handle.drHandle = nullptr;
        PbcSetHandle(&handle);
    }
    // Inside the tree's own folder, links followed, and a file that exists.
    bool InsideTree(const std::string& path, const char* tree) const {
        std::error_code e;
        const fs::path file = fs::canonical(SysMappedPath(path.c_str()), e);
        if (e) return false;
        const fs::path top = fs::canonical(root + tree, e);
        if (e) return false;
        const std::string f = file.string(), t = top.string() + "/";
        return f.compare(0, t.size(), t) == 0 && f.size() > t.size();
    }
};

bool HasParent(const std::string& path) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    const std::string path(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    refused = reached = false;
    char buffer[16];
    Check(PlayCtrlReadFile(path.c_str(), buffer, sizeof buffer, 0, sizeof buffer - 1) == -1);
    Check(refused != reached);
    if (!reached) return 0;
    Check(!HasParent(path));
    const bool disc = path.rfind("/mnt/cdrom/", 0) == 0 && rig.InsideTree(path, "/mnt/cdrom");
    const bool package = path.rfind("/mnt/bdd/", 0) == 0 && rig.InsideTree(path, "/mnt/bdd");
    Check(disc || package);
    return 0;
}
