// File type scanner of the media library: classifies local files by name and
// lists one folder at a time, filtered by kind and sorted by name.
#ifndef METANAV_STREAMING_FILEREADER_SCANNER_H
#define METANAV_STREAMING_FILEREADER_SCANNER_H

#include <atomic>
#include <string>
#include <vector>

#include "util/types.h"

namespace cds {

struct ExtensionEntry {
    const char* extension;        // lower case, with the leading dot
    const char* disableVariable;  // its presence in the environment disables the row
    unsigned int maskBit;         // bit of the kind's mask; rows sharing a bit go together
    int typeCode;
};

class Scanner {
public:
    // Fixed underlying type: callers may pass any int, and values outside 0-6 list nothing.
    enum FilterType : int {
        FILTER_MUSIC = 0,
        FILTER_VIDEO = 1,
        FILTER_PICTURE = 2,
        FILTER_FLASH = 3,
        FILTER_MEDIA = 4,
        FILTER_DIR = 5,
        FILTER_ITEM = 6,
    };

    static constexpr int kExtensionCount = 20;
    static constexpr int kMaxEntriesPerFolder = 2048;
    // Row ranges of the four groups of extensionTable.
    static constexpr int kPictureFirst = 0, kPictureEnd = 4;
    static constexpr int kMusicFirst = 4, kMusicEnd = 8;
    static constexpr int kVideoFirst = 8, kVideoEnd = 19;
    static constexpr int kFlashFirst = 19, kFlashEnd = 20;

    static const ExtensionEntry extensionTable[kExtensionCount];

    // The host creates the singleton before the first scan and destroys it
    // when no scan can run any more; Create again only recomputes the masks.
    static void Create();
    static void Destroy();

    // Appends the entry names of `dir` that `type` lists, sorts the whole
    // vector and returns the number appended, or -1.
    static int Scan(std::string dir, FilterType type, std::vector<std::string>& names);
    // Sets the flag of each kind found among the names in `dir`; never clears one.
    static void DigestScan(const std::string& dir, bool& music, bool& video, bool& picture, bool& flash);

    static int getPictureType(const std::string& name);
    static int getMusicType(const std::string& name);
    static int getVideoType(const std::string& name);
    static int getFlashType(const std::string& name);

    static bool fileFilterPicture(const std::string& name);
    static bool fileFilterMusic(const std::string& name);
    static bool fileFilterVideo(const std::string& name);
    static bool fileFilterFlash(const std::string& name);
    static bool fileFilterMedia(const std::string& name);

    // Entry filters for a name in the folder being scanned; need the singleton.
    static bool itemFilter(const std::string& name);
    static bool dirFilter(const std::string& name);

    // The body of a scan, with the mutex held; `dir` is the singleton's m_scanDir.
    static int dirScan(const std::string& dir, FilterType type, std::vector<std::string>& names);

    // Read by the type functions on any task without a lock; Create writes
    // them before those run, so relaxed atomics suffice.
    static std::atomic<Scanner*> m_singleton;
    static std::atomic<u16> m_pictureTypeMask;
    static std::atomic<u16> m_musicTypeMask;
    static std::atomic<u16> m_videoTypeMask;
    static std::atomic<u16> m_flashTypeMask;

    u32 m_mutex;            // guards whole scans; 0 when it could not be created
    std::string m_scanDir;  // folder of the scan in progress, then of the last one

private:
    Scanner();
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
};

}  // namespace cds

#endif
