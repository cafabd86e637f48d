/*
 * Tells pictures, music, video and flash apart by the ends of file names, and lists or samples the
 * entries of one folder. A single extension table drives the type functions, each with its own row
 * range and a mask of enabled rows that Create derives from the environment. Scan stores the
 * folder in m_scanDir under the singleton's mutex and runs dirScan, which puts each entry name
 * through Lists; the folder and item filters build the path they stat from m_scanDir. Scan
 * therefore needs Create first, while DigestScan and the type functions use neither the singleton
 * nor its mutex.
 */
#include "streaming/filereader/scanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "os/os.h"
#include "sys/sys.h"
#include "util/env.h"
#include "util/log.h"

namespace cds {

// clang-format off
const ExtensionEntry Scanner::extensionTable[kExtensionCount] = {
    {".jpg", "file_browser_disable_jpg", 0x01, 1},  //  0 picture
    {".jpeg", "file_browser_disable_jpg", 0x01, 1}, //  1 picture
    {".png", "file_browser_disable_png", 0x02, 2},  //  2 picture
    {".gif", "file_browser_disable_gif", 0x04, 3},  //  3 picture
    {".mp3", "file_browser_disable_mp3", 0x01, 1},  //  4 music
    {".mp2", "file_browser_disable_mp3", 0x01, 1},  //  5 music
    {".m4a", "file_browser_disable_mp3", 0x01, 1},  //  6 music
    {".wma", "file_browser_disable_wma", 0x02, 2},  //  7 music
    {".avi", "file_browser_disable_avi", 0x01, 1},  //  8 video
    {".wmv", "file_browser_disable_wmv", 0x02, 2},  //  9 video
    {".mpg", "file_browser_disable_mpg", 0x04, 3},  // 10 video
    {".vob", "file_browser_disable_mpg", 0x04, 3},  // 11 video
    {".mpeg", "file_browser_disable_mpg", 0x04, 3}, // 12 video
    {".vro", "file_browser_disable_mpg", 0x04, 3},  // 13 video
    {".mp4", "file_browser_disable_mp4", 0x08, 4},  // 14 video
    {".m4v", "file_browser_disable_mp4", 0x08, 4},  // 15 video
    {".mov", "file_browser_disable_mp4", 0x08, 4},  // 16 video
    {".mkv", "file_browser_disable_mkv", 0x10, 5},  // 17 video
    {".divx", "file_browser_disable_avi", 0x20, 1}, // 18 video
    {".swf", "file_browser_disable_swf", 0x01, 1},  // 19 flash
};
// clang-format on

std::atomic<Scanner*> Scanner::m_singleton{nullptr};
// Until Create stores the computed masks every row is enabled: all sixteen bits are set, and the
// table uses bits up to 0x20.
std::atomic<u16> Scanner::m_pictureTypeMask{0xFFFF};
std::atomic<u16> Scanner::m_musicTypeMask{0xFFFF};
std::atomic<u16> Scanner::m_videoTypeMask{0xFFFF};
std::atomic<u16> Scanner::m_flashTypeMask{0xFFFF};

namespace {

constexpr char kModulePath[] = "src/streaming/filereader/scanner";
constexpr char kDivxExtension[] = ".divx";
constexpr char kDivxCodecSwitch[] = "codec_disable_divx";

// Clears the bit of each disabled row in [first, end). With file_browser_disable_jpg set the
// picture mask becomes 0xFFFE, so .jpg and .jpeg both stop matching. In the video rows
// file_browser_disable_avi clears 0x01 and 0x20, giving 0xFFDE, while codec_disable_divx alone
// gives 0xFFDF and leaves .avi enabled.
u16 MaskFromEnvironment(int first, int end) {
    u16 mask = 0xFFFF;
    for (int row = first; row < end; ++row) {
        const ExtensionEntry& e = Scanner::extensionTable[row];
        if (EnvIsSet(e.disableVariable) ||
            (std::strcmp(e.extension, kDivxExtension) == 0 && EnvIsSet(kDivxCodecSwitch)))
            mask = static_cast<u16>(mask & ~e.maskBit);
    }
    return mask;
}

// Music extensions all have 4 characters and are compared from the start of a
// 4-character tail; the other kinds keep a 5-character tail and compare its end,
// so ".jpeg" and ".jpg" are both found in it.
int MusicType(const std::string& name) {
    if (name.size() < 4) return 0;
    char tail[4];
    const char* src = name.data() + name.size() - 4;
    // Bytes of non-ASCII names can be negative as plain char, and tolower is undefined for those,
    // hence the cast.
    for (int i = 0; i < 4; ++i) tail[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
    const u16 mask = Scanner::m_musicTypeMask.load(std::memory_order_relaxed);
    for (int row = Scanner::kMusicFirst; row < Scanner::kMusicEnd; ++row) {
        const ExtensionEntry& e = Scanner::extensionTable[row];
        if (!(mask & e.maskBit)) continue;
        // The tail has no terminating zero, so the length given to strncmp must not exceed its 4
        // bytes.
        const size_t len = std::min<size_t>(std::strlen(e.extension), sizeof tail);
        if (std::strncmp(tail, e.extension, len) == 0) return e.typeCode;
    }
    return 0;
}

// Returns the type code of the first enabled row whose extension ends the name, or 0. For "a.JPG"
// the tail is "a.jpg" and .jpg is compared from tail + 1, giving 1. A name under 5 characters,
// such as a bare ".jpg", gives 0 before any row is tried.
int TailType(const std::string& name, int first, int end, u16 mask) {
    constexpr size_t kTail = 5;
    if (name.size() < kTail) return 0;
    char tail[kTail];
    const char* src = name.data() + name.size() - kTail;
    for (size_t i = 0; i < kTail; ++i)
        tail[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
    for (int row = first; row < end; ++row) {
        const ExtensionEntry& e = Scanner::extensionTable[row];
        if (!(mask & e.maskBit)) continue;
        const size_t len = std::min(std::strlen(e.extension), kTail);
        if (std::strncmp(tail + kTail - len, e.extension, len) == 0) return e.typeCode;
    }
    return 0;
}

bool IsDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }

// The engine's BD-Live storage lives below these mounts; folder listings never show it.
bool IsHiddenLocalStorage(const std::string& path) {
    // Both tests look anywhere in the path: "/mnt/pstor/lstor" and all below it is hidden, whereas
    // "/mnt/pstor/music" is shown.
    return (path.find("/mnt/removable/usb") != std::string::npos ||
            path.find("/mnt/pstor") != std::string::npos) &&
           path.find("lstor") != std::string::npos;
}

// Paths stay in the player's form and are mapped just before the system call. stat64 follows
// symbolic links, so a link to a folder counts as a folder and a dangling link fails.
bool StatPlayerPath(const std::string& path, struct stat64* st) {
    return stat64(SysMappedPath(path.c_str()).c_str(), st) == 0;
}

}  // namespace

// A failed creation leaves an object with m_mutex 0: Scan then returns -1, while the type
// functions go on working since they need only the masks.
Scanner::Scanner() : m_mutex(OS_SemBCreate(0, 1)) {
    if (m_mutex == 0) AppLog("%s: failed to create mutex\n", "Scanner");
}

Scanner::~Scanner() {
    if (m_mutex != 0) {
        OS_SemDelete(m_mutex);
        m_mutex = 0;
    }
}

void Scanner::Create() {
    if (m_singleton.load() == nullptr) m_singleton.store(new Scanner());
    m_pictureTypeMask.store(MaskFromEnvironment(kPictureFirst, kPictureEnd), std::memory_order_relaxed);
    m_musicTypeMask.store(MaskFromEnvironment(kMusicFirst, kMusicEnd), std::memory_order_relaxed);
    m_videoTypeMask.store(MaskFromEnvironment(kVideoFirst, kVideoEnd), std::memory_order_relaxed);
    m_flashTypeMask.store(MaskFromEnvironment(kFlashFirst, kFlashEnd), std::memory_order_relaxed);
}

void Scanner::Destroy() {
    // The pointer is cleared before the object goes, so a later Scan finds null and returns -1
    // instead of reaching freed memory.
    Scanner* s = m_singleton.exchange(nullptr);
    delete s;
}

int Scanner::getPictureType(const std::string& name) {
    return TailType(name, kPictureFirst, kPictureEnd, m_pictureTypeMask.load(std::memory_order_relaxed));
}
int Scanner::getMusicType(const std::string& name) { return MusicType(name); }
int Scanner::getVideoType(const std::string& name) {
    return TailType(name, kVideoFirst, kVideoEnd, m_videoTypeMask.load(std::memory_order_relaxed));
}
int Scanner::getFlashType(const std::string& name) {
    return TailType(name, kFlashFirst, kFlashEnd, m_flashTypeMask.load(std::memory_order_relaxed));
}

bool Scanner::fileFilterPicture(const std::string& name) { return getPictureType(name) != 0; }
bool Scanner::fileFilterMusic(const std::string& name) { return getMusicType(name) != 0; }
bool Scanner::fileFilterVideo(const std::string& name) { return getVideoType(name) != 0; }
bool Scanner::fileFilterFlash(const std::string& name) { return getFlashType(name) != 0; }
bool Scanner::fileFilterMedia(const std::string& name) {
    return fileFilterVideo(name) || fileFilterMusic(name) || fileFilterPicture(name);
}

bool Scanner::itemFilter(const std::string& name) {
    Scanner* s = m_singleton.load();
    if (s == nullptr || IsDotOrDotDot(name)) return false;
    struct stat64 st;
    if (!StatPlayerPath(s->m_scanDir + "/" + name, &st)) {
        AppLog("\tcannot stat");
        return false;
    }
    return true;
}

// False means not a folder, a hidden storage folder, or an entry that cannot be examined. Lists
// negates this result for the single file kinds, so there an entry whose stat fails is still
// judged by its name.
bool Scanner::dirFilter(const std::string& name) {
    Scanner* s = m_singleton.load();
    if (s == nullptr || IsDotOrDotDot(name)) return false;
    const std::string path = s->m_scanDir + "/" + name;
    if (IsHiddenLocalStorage(path)) return false;
    struct stat64 st;
    if (!StatPlayerPath(path, &st)) {
        AppLog("\tFileReader::DirFilter: cannot stat %s\n", path.c_str());
        return false;
    }
    return S_ISDIR(st.st_mode);
}

namespace {

// The single kinds ask dirFilter first so that a folder named like a file, say "trip.jpg", is not
// listed as a picture. FILTER_MEDIA goes by the name alone and needs no stat.
bool Lists(Scanner::FilterType type, const std::string& name) {
    switch (type) {
        case Scanner::FILTER_MUSIC:
            return !Scanner::dirFilter(name) && Scanner::fileFilterMusic(name);
        case Scanner::FILTER_VIDEO:
            return !Scanner::dirFilter(name) && Scanner::fileFilterVideo(name);
        case Scanner::FILTER_PICTURE:
            return !Scanner::dirFilter(name) && Scanner::fileFilterPicture(name);
        case Scanner::FILTER_FLASH:
            return !Scanner::dirFilter(name) && Scanner::fileFilterFlash(name);
        case Scanner::FILTER_MEDIA:
            return Scanner::fileFilterMedia(name);
        case Scanner::FILTER_DIR:
            return Scanner::dirFilter(name);
        case Scanner::FILTER_ITEM:
            return Scanner::itemFilter(name);
    }
    return false;
}

}  // namespace

int Scanner::dirScan(const std::string& dir, FilterType type, std::vector<std::string>& names) {
    DIR* d = opendir(SysMappedPath(dir.c_str()).c_str());
    if (d == nullptr) {
        AppLog("error opening dir %s \n", dir.c_str());
        return -1;
    }
    int appended = 0;
    // The limit counts entries read, not names kept, so the dot entries and those filtered out use
    // it up too.
    for (int read = 0; read < kMaxEntriesPerFolder; ++read) {
        // readdir64 returns null both at the end and on an error, and only the error sets errno.
        // Clearing it before each call matters because a filter's stat in the previous round may
        // have set it.
        errno = 0;
        const struct dirent64* entry = readdir64(d);
        if (entry == nullptr) {
            // Names appended before a read error stay in the vector, unsorted, although the result
            // is -1.
            if (errno != 0) {
                AppLog("errorno set %s \n", dir.c_str());
                closedir(d);
                return -1;
            }
            break;
        }
        std::string name(entry->d_name);
        if (Lists(type, name)) {
            names.push_back(std::move(name));
            ++appended;
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return appended;
}

int Scanner::Scan(std::string dir, FilterType type, std::vector<std::string>& names) {
    Scanner* s = m_singleton.load();
    if (s == nullptr) {
        AppLog("%s: Singleton is null!\n", "Scan");
        return -1;
    }
    // Without a mutex the shared m_scanDir cannot be guarded: refuse the scan
    // as if the mutex could not be taken.
    if (s->m_mutex == 0 || OS_SemTakeTrack(s->m_mutex, OS_WAIT_FOREVER, kModulePath, __LINE__) != 0) {
        AppLog("%s: Could not take mutex!\n", "Scan");
        return -1;
    }
    // The filters take the folder from m_scanDir, so it must be set before dirScan runs. The mutex
    // is held until dirScan has returned and the failure is logged, as both read that string.
    s->m_scanDir = std::move(dir);
    const int result = dirScan(s->m_scanDir, type, names);
    if (result < 0) AppLog("%s: Scanning %s failed (ignoring)\n", "Scan", s->m_scanDir.c_str());
    if (OS_SemGive(s->m_mutex) != 0) AppLog("%s: Could not give mutex!\n", "Scan");
    return result;
}

// Needs no mutex because the folder stays in the argument and m_scanDir is not touched. Names
// alone decide, so a subfolder called "a.png" sets picture too.
void Scanner::DigestScan(const std::string& dir, bool& music, bool& video, bool& picture, bool& flash) {
    DIR* d = opendir(SysMappedPath(dir.c_str()).c_str());
    if (d == nullptr) {
        AppLog("DigestScan: error opening dir %s \n", dir.c_str());
        return;
    }
    for (int read = 0; read < kMaxEntriesPerFolder; ++read) {
        const struct dirent64* entry = readdir64(d);
        if (entry == nullptr) break;
        const std::string name(entry->d_name);
        if (fileFilterPicture(name))
            picture = true;
        else if (fileFilterVideo(name))
            video = true;
        else if (fileFilterMusic(name))
            music = true;
        else if (fileFilterFlash(name))
            flash = true;
        // Flags already true on entry count here as well, so reading can stop before this folder
        // has shown every kind.
        if (music && video && picture && flash) break;
    }
    closedir(d);
}

}  // namespace cds
