#include "streaming/metadata/guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "sys/sys.h"
#include "util/log.h"

namespace cds::media {

namespace {

// Text bytes a single extraction copies at most; past it pieces are dropped.
// Real tags are kilobytes, a cover a few megabytes.
constexpr u64 kArenaLimit = u64{64} << 20;

// The process-wide slots: one extraction at a time owns them (gGuardLock),
// and the handler reads them only while gActive is set.
std::mutex gGuardLock;
sigjmp_buf gRecovery;
struct sigaction gPrevious;
pthread_t gThread;
const volatile u8* gMapBegin = nullptr;
const volatile u8* gMapEnd = nullptr;
std::atomic<bool> gActive{false};

std::atomic<GuardHook> gHook{nullptr};
std::atomic<void*> gHookUser{nullptr};

// Another thread's fault, or one outside the mapping, is not ours: it goes
// where it would have gone without the guard.
void PassOn(int sig, siginfo_t* info, void* uc) {
    if (gPrevious.sa_flags & SA_SIGINFO) {
        if (gPrevious.sa_sigaction) gPrevious.sa_sigaction(sig, info, uc);
        return;
    }
    if (gPrevious.sa_handler == SIG_IGN) return;
    if (gPrevious.sa_handler == SIG_DFL) {
        // The default ends the process: for a hardware fault the instruction
        // runs again once we return; a sent signal is sent once more, and
        // stays pending until this handler returns.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGBUS, &dfl, nullptr);
        if (info == nullptr || info->si_code <= 0) raise(SIGBUS);
        return;
    }
    gPrevious.sa_handler(sig);
}

void GuardHandler(int sig, siginfo_t* info, void* uc) {
    const bool ours = gActive.load(std::memory_order_acquire) && pthread_equal(pthread_self(), gThread) &&
                      info != nullptr && info->si_code > 0 &&
                      static_cast<const volatile u8*>(info->si_addr) >= gMapBegin &&
                      static_cast<const volatile u8*>(info->si_addr) < gMapEnd;
    if (!ours) {
        PassOn(sig, info, uc);
        return;
    }
    gActive.store(false, std::memory_order_release);
    siglongjmp(gRecovery, 1);
}

std::string PlainPath(const char* path) {
    std::string p = path ? path : "";
    if (p.rfind("file://", 0) == 0) p.erase(0, 7);
    return SysMappedPath(p.c_str());
}

void Report(const char* what, const char* word) {
    const std::string text = std::string(what) + " " + word + " file: ";
    std::perror(text.c_str());
}

// Drops what the parse placed outside the file or past the limit, sizes the
// arena and says how much of the picture fits the caller's buffer.
u64 Prepare(u64 size, MediaPlan& plan, i64 capacity, GuardResult& result) {
    std::vector<u64>& starts = result.starts;
    starts.assign(static_cast<std::size_t>(plan.count), 0);
    u64 total = 0;
    for (int i = 0; i < plan.count; ++i) {
        Piece& p = plan.pieces[i];
        if (!p.inlineValue &&
            (p.offset > size || p.length > size - p.offset || p.length > kArenaLimit - total))
            p.length = 0;
        starts[static_cast<std::size_t>(i)] = total;
        if (!p.inlineValue) total += p.length;
    }
    result.arena.resize(total);
    u64 take = 0;
    if (plan.picture && capacity > 0 && plan.pictureOffset <= size) {
        take = std::min<u64>(plan.pictureLength, size - plan.pictureOffset);
        take = std::min<u64>(take, static_cast<u64>(capacity));
    }
    result.pictureBytes = take;
    return take;
}

// A guarded frame: it owns nothing, so a jump out of it loses only the work
// in flight.
void CopyOut(const u8* file, const MediaPlan& plan, u8* arena, const u64* starts, volatile int* copied,
             void* picture, u64 take, volatile bool* pictureDone) {
    for (int i = 0; i < plan.count; ++i) {
        const Piece& p = plan.pieces[i];
        if (!p.inlineValue && p.length != 0) std::memcpy(arena + starts[i], file + p.offset, p.length);
        *copied = i + 1;
    }
    if (plan.picture && take > 0 && picture) std::memcpy(picture, file + plan.pictureOffset, take);
    *pictureDone = plan.picture;
}

}  // namespace

void SetGuardHookForTest(GuardHook hook, void* user) {
    gHookUser.store(user);
    gHook.store(hook);
}

std::span<const u8> PieceBytes(const GuardResult& r, const MediaPlan& plan, int i) {
    return std::span<const u8>(r.arena).subspan(r.starts[static_cast<std::size_t>(i)], plan.pieces[i].length);
}

GuardResult RunGuarded(const GuardWords& words, const char* path, PlanFn planFn, MediaPlan& plan,
                       void* context, void* picture, i64 capacity) {
    GuardResult result;
    const std::string file = PlainPath(path);
    const int fd = open64(file.c_str(), O_RDONLY);
    if (fd < 0) {
        Report("Cannot open", words.fileWord);
        return result;
    }
    struct stat64 st {};
    if (fstat64(fd, &st) != 0) {
        Report("Could not stat", words.fileWord);
        close(fd);
        return result;
    }
    const u64 size = static_cast<u64>(st.st_size);
    if (size < 128 || size > SIZE_MAX) {
        close(fd);
        return result;
    }
    void* map = mmap64(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        Report("could not map", words.fileWord);
        close(fd);
        return result;
    }
    const u8* bytes = static_cast<const u8*>(map);

    std::lock_guard<std::mutex> lock(gGuardLock);
    struct sigaction action {};
    action.sa_sigaction = GuardHandler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    gThread = pthread_self();
    gMapBegin = bytes;
    gMapEnd = bytes + size;
    sigaction(SIGBUS, &action, &gPrevious);

    volatile bool failed = false;
    if (sigsetjmp(gRecovery, 1) == 0) {
        gActive.store(true, std::memory_order_release);
        // Inside the guarded section, so that a test's faults meet the
        // handler as a parse's would.
        if (GuardHook hook = gHook.load()) hook(fd, map, size, gHookUser.load());
        planFn(std::span<const u8>(bytes, size), plan, context);
        gActive.store(false, std::memory_order_release);
    } else {
        failed = true;
    }

    // Sized outside the guard: the arena owns memory.
    volatile int copied = 0;
    volatile bool pictureDone = false;
    if (!failed) {
        const u64 take = Prepare(size, plan, capacity, result);
        if (sigsetjmp(gRecovery, 1) == 0) {
            gActive.store(true, std::memory_order_release);
            CopyOut(bytes, plan, result.arena.data(), result.starts.data(), &copied, picture, take,
                    &pictureDone);
            gActive.store(false, std::memory_order_release);
        } else {
            failed = true;
        }
    }
    if (failed) AppLog("%s: Media failure !\n", words.name);

    sigaction(SIGBUS, &gPrevious, nullptr);
    gMapBegin = gMapEnd = nullptr;
    munmap(map, size);
    close(fd);

    result.outcome = failed ? GuardOutcome::MediaFailure : GuardOutcome::Parsed;
    result.piecesCopied = copied;
    result.pictureCopied = pictureDone;
    if (!pictureDone) result.pictureBytes = 0;
    return result;
}

GuardResult RunInMemory(std::span<const u8> file, PlanFn planFn, MediaPlan& plan, void* context,
                        void* picture, i64 capacity) {
    GuardResult result;
    planFn(file, plan, context);
    volatile int copied = 0;
    volatile bool pictureDone = false;
    const u64 take = Prepare(file.size(), plan, capacity, result);
    CopyOut(file.data(), plan, result.arena.data(), result.starts.data(), &copied, picture, take,
            &pictureDone);
    result.outcome = GuardOutcome::Parsed;
    result.piecesCopied = copied;
    result.pictureCopied = pictureDone;
    if (!pictureDone) result.pictureBytes = 0;
    return result;
}

}  // namespace cds::media
