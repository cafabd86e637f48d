// The media guard the three extractors share: a file on a stick is mapped,
// and pulling the stick (or shortening the file) while a parser reads the
// mapping raises SIGBUS. The guard turns that into one log line and an
// orderly unmap.
//
// A fault jumps back over the parser's frames without running destructors,
// so nothing that owns memory may live in them. A parse therefore only
// plans: it records which bytes of the file go where (MediaPlan, plain
// memory). The guard then copies those bytes, still guarded, into an arena
// it sized beforehand, drops the guard, and only then does the extractor
// build the record's strings from the arena.
#ifndef METANAV_STREAMING_METADATA_GUARD_H
#define METANAV_STREAMING_METADATA_GUARD_H

#include <span>
#include <vector>

#include "util/types.h"

namespace cds::media {

// One planned copy: `length` bytes from `offset` in the file for field
// `field`, or, with `inlineValue`, two numbers the parse read (a rational,
// a code) and no bytes.
struct Piece {
    int field;
    u64 offset;
    u64 length;
    bool inlineValue;
    i32 a;
    i32 b;
};

struct MediaPlan {
    // A tag with more text frames than this keeps its first ones; real tags
    // hold a few dozen.
    static constexpr int kMaxPieces = 1024;
    Piece pieces[kMaxPieces];
    int count = 0;
    // The one picture that reaches the caller's buffer (a later one replaces
    // an earlier one before anything is copied).
    bool picture = false;
    u64 pictureOffset = 0;
    u64 pictureLength = 0;

    void bytes(int field, u64 offset, u64 length) {
        if (count < kMaxPieces) pieces[count++] = {field, offset, length, false, 0, 0};
    }
    void value(int field, i32 a, i32 b = 0) {
        if (count < kMaxPieces) pieces[count++] = {field, 0, 0, true, a, b};
    }
};

struct GuardWords {
    const char* fileWord;  // "JPEG", "MP3", "ASF" in the three error reports
    const char* name;      // the extractor in the media-failure line
};

enum class GuardOutcome {
    NotMapped,     // no open, no status, under 128 bytes, no mapping
    Parsed,        // the plan ran and every planned byte was copied
    MediaFailure,  // a fault cut the plan or the copy
};

struct GuardResult {
    GuardOutcome outcome = GuardOutcome::NotMapped;
    std::vector<u8> arena;    // the planned bytes, piece after piece
    std::vector<u64> starts;  // where each piece begins in the arena
    int piecesCopied = 0;     // pieces whose bytes reached the arena
    bool pictureCopied = false;
    u64 pictureBytes = 0;  // what reached the caller's picture buffer
};

using PlanFn = void (*)(std::span<const u8> file, MediaPlan& plan, void* context);

// Opens SysMappedPath of `path` (a leading "file://" dropped), maps it and
// runs `plan` and the copies under the guard. `picture` and `capacity` take
// the plan's picture, cut at the capacity (a negative one takes nothing).
GuardResult RunGuarded(const GuardWords& words, const char* path, PlanFn plan, MediaPlan& out, void* context,
                       void* picture, i64 capacity);

// The same plan and copies straight over bytes in memory, for the parsers'
// tests and fuzz targets: no file, no guard.
GuardResult RunInMemory(std::span<const u8> file, PlanFn plan, MediaPlan& out, void* context, void* picture,
                        i64 capacity);

// Tests stand between the mapping and the parse: the hook runs on the
// extracting thread inside the guarded section, just before the parse, given
// the open file and the mapping.
using GuardHook = void (*)(int fd, const void* map, u64 size, void* user);
void SetGuardHookForTest(GuardHook hook, void* user);

// The bytes of piece `i` in the arena of `r` (valid for i < piecesCopied).
std::span<const u8> PieceBytes(const GuardResult& r, const MediaPlan& plan, int i);

}  // namespace cds::media

#endif
