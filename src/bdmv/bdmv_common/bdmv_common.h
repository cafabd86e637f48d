// What the BD-ROM database readers (index, movie objects, playlists, clip
// information, sounds) share: the result codes, the file header with its
// version rule, the directory + file-name paths, reading a database file and
// its BACKUP twin, the section-by-section retry from the twin, and the log
// formats every reader uses.
//
// Every reader parses from bytes held in memory through ByteReader: a file is
// read whole through the OS layer first, so that the section parsers never
// touch the OS and the fuzz targets run the very code a disc load runs.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/byte_reader.h"
#include "util/types.h"

// ---- result codes ---------------------------------------------------------

// The database functions return these as int (DbCode); 0 is success.
enum class DbResult : int {
    Ok = 0,
    // Not created or already created, handle allocation failed, table full, or
    // an index argument beyond the loaded count.
    Fail = -1,
    NullPointer = -2,
    Io = -3,         // open, seek, read or close; also a section that is cut short
    Format = -4,     // wrong type indicator, old version, a field value not accepted
    NotLoaded = -5,  // a clip that is not loaded
    NoTable = -5,    // a playlist table that cannot be allocated (same code)
    Arena = -6,      // the clip-information arena is exhausted
};

constexpr int DbCode(DbResult r) { return static_cast<int>(r); }

// ---- the file header --------------------------------------------------------

inline constexpr std::size_t kBdmvHeaderBytes = 8;
// The lowest accepted version sum: "0089".
inline constexpr i32 kBdmvVersionMin = 53417;
// The sum of "0000"; the sum minus this is the decimal version ("0100" -> 100).
inline constexpr i32 kBdmvVersionZero = 53328;

struct BdmvHeader {
    std::array<char, 4> type{};     // type indicator, no terminator
    std::array<char, 4> version{};  // four ASCII digits, no terminator
};

// c0 * 1000 + c1 * 100 + c2 * 10 + c3 over the character codes: characters
// that are not digits count by their codes and are not rejected for it.
constexpr i32 bdmvVersionSum(const std::array<char, 4>& v) {
    return static_cast<u8>(v[0]) * 1000 + static_cast<u8>(v[1]) * 100 + static_cast<u8>(v[2]) * 10 +
           static_cast<u8>(v[3]);
}
constexpr bool bdmvVersionOk(const std::array<char, 4>& v) { return bdmvVersionSum(v) >= kBdmvVersionMin; }
constexpr i32 bdmvVersionDecimal(const std::array<char, 4>& v) {
    return bdmvVersionSum(v) - kBdmvVersionZero;
}

// How a reader follows its "Version Number Invalid!" line, if at all.
enum class BdmvVersionDetail {
    None,
    Characters,  // detailFormat takes the four version characters as "%s"
    Decimal,     // detailFormat takes the decimal version as "%u"
};

// Each reader's own lines for the header check.
struct BdmvHeaderMessages {
    const char* readFailed;  // fewer than 8 bytes
    const char* badType;
    const char* badVersion;
    BdmvVersionDetail detail = BdmvVersionDetail::None;
    const char* detailFormat = nullptr;
};

// Reads the 8 header bytes at the reader's position into `out` (also when the
// check then fails: the playlist and sound readers keep what they read) and
// checks the type indicator and the version rule. Io when fewer than 8 bytes
// are left (out untouched), Format for another type or an old version; each
// failure logs the reader's line.
[[nodiscard]] DbResult bdmvParseHeader(ByteReader& in, std::string_view type, BdmvHeader& out,
                                       const BdmvHeaderMessages& msg);

// ---- paths ----------------------------------------------------------------

// A loader copies the directory into a 64-byte buffer and appends the
// 10-character file name ("nnnnn.clpi"): directories up to 53 characters.
inline constexpr std::size_t kBdmvPathSize = 64;
inline constexpr std::size_t kBdmvDirMax = kBdmvPathSize - 1 - 10;
using BdmvPath = std::array<char, kBdmvPathSize>;

// out = dir + the number with five digits and leading zeros + ext (".clpi").
// false, with a logged line naming `who`, when dir is null or longer than 53
// characters or the whole path does not fit the buffer (a number above 99999
// or a longer extension): nothing is ever written past the buffer, and out
// then holds an empty string.
[[nodiscard]] bool bdmvBuildPath(BdmvPath& out, const char* who, const char* dir, u32 number,
                                 const char* ext);

// ---- files ----------------------------------------------------------------

// Larger database files are read only up to this size; sections beyond it
// fail as cut short. The largest real ones (clip information with big EP
// maps) stay well below it.
inline constexpr std::size_t kBdmvFileMax = 32u << 20;

// One database file, read whole through OS_FileOpen / OS_FileRead and closed
// again at once. A read that fails part-way keeps the bytes before the
// failure, so the sections in front of it still load and the ones behind it
// fail like a damaged section (and are retried from the twin).
class BdmvFile {
public:
    // false when the file does not open (nothing kept).
    [[nodiscard]] bool open(const char* path);
    // The same state from bytes in memory (the load-from-bytes entries).
    void assign(std::span<const u8> bytes);

    bool isOpen() const { return open_; }
    std::span<const u8> bytes() const { return bytes_; }
    bool readFailed() const { return readFailed_; }
    bool closeFailed() const { return closeFailed_; }

private:
    std::vector<u8> bytes_;
    bool open_ = false;
    bool readFailed_ = false;
    bool closeFailed_ = false;
};

// When a load opens its BACKUP twin: index, movie objects and playlists at the
// start (Eager); clip information only at the first failed step (Lazy).
enum class BdmvTwinOpen { Eager, Lazy };

// A database file and its BACKUP twin for one load.
class BdmvFilePair {
public:
    // twinPath null: the database has no twin.
    BdmvFilePair(const char* mainPath, const char* twinPath);
    // From bytes in memory (the load-from-bytes entries): nullopt stands for a
    // file that does not open.
    static BdmvFilePair fromBytes(std::optional<std::span<const u8>> main,
                                  std::optional<std::span<const u8>> twin);

    // Opens the main file (and, Eager, the twin). When the main file does not
    // open, the twin takes its place and no retry follows. false when neither
    // opens.
    [[nodiscard]] bool open(BdmvTwinOpen mode);

    std::span<const u8> main() const { return main_.bytes(); }
    // Whether a twin can be used for a retry; a Lazy pair opens it now, once.
    bool twinReady();
    std::span<const u8> twin() const { return twin_.bytes(); }
    // The main file did not open and the twin is read in its place.
    bool twinIsMain() const { return twinIsMain_; }
    // The main file failed its header and the twin passed it: the main file
    // is no file of this kind, and every later step reads the twin alone.
    void rejectMain() { mainRejected_ = true; }
    bool mainRejected() const { return mainRejected_; }

    bool mainCloseFailed() const { return main_.closeFailed(); }
    bool twinCloseFailed() const { return twin_.closeFailed(); }

private:
    BdmvFilePair() = default;
    bool openMainFile();
    bool openTwinFile();

    std::string mainPath_, twinPath_;
    bool hasTwin_ = false;
    bool inMemory_ = false;
    std::optional<std::vector<u8>> memMain_, memTwin_;
    BdmvFile main_, twin_;
    bool twinTried_ = false;  // the twin was opened or its opening failed
    bool twinIsMain_ = false;
    bool mainRejected_ = false;
};

// Which copy a step is reading.
enum class BdmvCopy { Main, Twin };

// Each reader's own lines around one retried step; null entries log nothing.
struct BdmvStepMessages {
    const char* mainFailed = nullptr;  // the step failed on the main file
    const char* noTwin = nullptr;      // ... and no twin can be used
    const char* usingTwin = nullptr;   // ... and is now run on the twin
    const char* twinFailed = nullptr;  // ... and failed there too
};

void bdmvLogLine(const char* text);

// Runs one load step on the main file and, when that fails and a twin can be
// used, once more on the twin. `step(std::span<const u8> file, BdmvCopy copy)`
// returns a DbResult; it seeks to its section itself, taking every start
// address from the copy it is given, and should fill its results aside and
// store them only on success, so that the twin's attempt starts from what the
// main file's attempt left. The result is the last attempt's code. Once the
// main file is rejected, the step runs on the twin only and is not retried.
template <class Step>
[[nodiscard]] DbResult bdmvRunStep(BdmvFilePair& files, const BdmvStepMessages& msg, Step&& step) {
    if (files.mainRejected()) {
        const DbResult only = step(files.twin(), BdmvCopy::Twin);
        if (only != DbResult::Ok) bdmvLogLine(msg.twinFailed);
        return only;
    }
    const DbResult first = step(files.main(), BdmvCopy::Main);
    if (first == DbResult::Ok) return first;
    bdmvLogLine(msg.mainFailed);
    if (!files.twinReady()) {
        bdmvLogLine(msg.noTwin);
        return first;
    }
    bdmvLogLine(msg.usingTwin);
    const DbResult second = step(files.twin(), BdmvCopy::Twin);
    if (second != DbResult::Ok) bdmvLogLine(msg.twinFailed);
    return second;
}

// The header step of a load: bdmvRunStep, and when the main file failed it
// and the twin passed, the main file is rejected for the rest of the load, so
// that no later section is taken from a file that is not of this kind.
template <class Step>
[[nodiscard]] DbResult bdmvRunHeaderStep(BdmvFilePair& files, const BdmvStepMessages& msg, Step&& step) {
    bool mainFailed = false;
    const DbResult rc = bdmvRunStep(files, msg, [&](std::span<const u8> file, BdmvCopy copy) {
        const DbResult r = step(file, copy);
        if (copy == BdmvCopy::Main && r != DbResult::Ok) mainFailed = true;
        return r;
    });
    if (rc == DbResult::Ok && mainFailed) files.rejectMain();
    return rc;
}

// The big-endian start address at byte `at` of a file; nullopt when the file
// ends before it.
std::optional<u32> bdmvStartAddress(std::span<const u8> file, std::size_t at);

// ---- shared log formats -----------------------------------------------------

// The "src/..." part of __FILE__, for the lines that name the source path.
constexpr const char* bdmvSourcePath(const char* file) {
    const std::string_view f{file};
    const auto at = f.rfind("src/");
    return at == std::string_view::npos ? file : file + at;
}

// "%s: %u:  Failed to seek in file!\n" with the source path and line.
void bdmvLogSeekFailed(const char* sourcePath, unsigned line);
// "%s:%u  Read Failed!\n" with the reading function's name and line.
void bdmvLogReadFailed(const char* function, unsigned line);
// "%s:%u  Buffer allocation failed!\n" with the function's name and line.
void bdmvLogAllocFailed(const char* function, unsigned line);
// "%s: %u:  Failed to read\n" with the source path and line.
void bdmvLogFailedToRead(const char* sourcePath, unsigned line);

// ---- the disc-workaround number -------------------------------------------

// "MISAUTHORED" as a decimal number (atoi), 0 when it is not set.
int bdmvMisauthored();
