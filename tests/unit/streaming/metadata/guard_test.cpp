#include "streaming/metadata/guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "streaming/metadata/records.h"

namespace {

std::atomic<int> gForeignFaults{0};
std::atomic<bool> gForeignOnOtherThread{false};
pthread_t gExtractingThread;

// A thread that reads a page it knows to be gone arms this, so that the
// fault, once handed here, lets it go on.
thread_local sigjmp_buf tlEscape;
thread_local bool tlArmed = false;

void ForeignHandler(int, siginfo_t*, void*) {
    gForeignFaults.fetch_add(1);
    if (!pthread_equal(pthread_self(), gExtractingThread)) gForeignOnOtherThread.store(true);
    if (tlArmed) {
        tlArmed = false;
        siglongjmp(tlEscape, 1);
    }
}

// Reads the first byte of a mapping whose file was cut: a real SIGBUS.
void TouchGone(const void* at) {
    if (sigsetjmp(tlEscape, 1) == 0) {
        tlArmed = true;
        (void)*static_cast<const volatile unsigned char*>(at);
        tlArmed = false;
    }
}

// The test's own SIGBUS action while it lives: what the guard must hand
// foreign faults to and put back afterwards.
class ForeignAction {
public:
    ForeignAction() {
        struct sigaction a {};
        a.sa_sigaction = ForeignHandler;
        a.sa_flags = SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        sigaction(SIGBUS, &a, &old_);
        gForeignFaults = 0;
        gForeignOnOtherThread = false;
        gExtractingThread = pthread_self();
    }
    ~ForeignAction() { sigaction(SIGBUS, &old_, nullptr); }
    static bool InForce() {
        struct sigaction now {};
        sigaction(SIGBUS, nullptr, &now);
        return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == ForeignHandler;
    }

private:
    struct sigaction old_ {};
};

class HookScope {
public:
    explicit HookScope(std::function<void(int, const void*)> f) : f_(std::move(f)) {
        cds::media::SetGuardHookForTest(Run, this);
    }
    ~HookScope() { cds::media::SetGuardHookForTest(nullptr, nullptr); }

private:
    static void Run(int fd, const void* map, u64, void* self) { static_cast<HookScope*>(self)->f_(fd, map); }
    std::function<void(int, const void*)> f_;
};

// Whether the process still holds the file open or mapped.
bool StillHeld(const std::string& hostPath) {
    const auto canonical = std::filesystem::weakly_canonical(hostPath).string();
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string().rfind(canonical, 0) == 0) return true;
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(canonical) != std::string::npos) return true;
    return false;
}

std::vector<unsigned char> Content(const std::string& start, std::size_t size) {
    std::vector<unsigned char> b(size, 0);
    std::copy(start.begin(), start.end(), b.begin());
    return b;
}

struct Kind {
    const char* name;
    std::string start;  // the first bytes, so each parser reads the mapping at once
    std::function<void(const char*)> run;
    std::function<bool()> reset;  // the record's result fields cleared again
};

TEST(MediaGuardTest, ATruncatedFileEndsInOneFailureLineAndTheGuardIsUndone) {
    cds::MetadataExif exif;
    cds::MetadataID3 id3;
    cds::MetadataASF asf;
    std::vector<unsigned char> picture(64);
    const Kind kinds[] = {
        {"extractMetadata_EXIF", "\xFF\xD8\xFF\xE1",
         [&](const char* p) {
             exif.orientation = 5;
             exif.hasThumbnail = true;
             cds::extractMetadata_EXIF(p, &exif, picture.data(), 64);
         },
         [&] { return exif.orientation == 0 && !exif.hasThumbnail; }},
        {"extractMetadata_MP3", "ID3\x03",
         [&](const char* p) {
             id3.encoding = 1;
             id3.hasPicture = true;
             id3.pictureSize = 9;
             cds::extractMetadata_MP3(p, &id3, picture.data(), 64);
         },
         [&] { return id3.encoding == 0 && !id3.hasPicture && id3.pictureSize == 0; }},
        {"extractMetadata_ASF", "\x30\x26\xB2\x75",
         [&](const char* p) {
             asf.duration = 5;
             asf.maxBitrate = 5;
             asf.hasPicture = true;
             cds::extractMetadata_ASF(p, &asf, picture.data(), 64);
         },
         [&] { return asf.duration == 0 && asf.maxBitrate == 0 && !asf.hasPicture; }},
    };
    TempRoot root("guard");
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = "/mnt/removable/usb/file.bin";
        TempRoot::Write(root.host(path), Content(k.start, 8192));
        ForeignAction foreign;
        HookScope hook([&](int fd, const void* map) {
            ASSERT_EQ(truncate(root.host(path).c_str(), 0), 0);
            // Faults that are not the parse's belong to the action that was
            // there before: another thread's inside the guard's mapping, one
            // of this thread outside it, and a sent one.
            std::thread([map] { TouchGone(map); }).join();
            void* own = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
            ASSERT_NE(own, MAP_FAILED);
            TouchGone(own);
            munmap(own, 4096);
            raise(SIGBUS);
        });
        LogCapture log;
        k.run(("file://" + path).c_str());
        EXPECT_EQ(log.count(std::string(k.name) + ": Media failure !"), 1u) << log.text();
        EXPECT_TRUE(k.reset());
        EXPECT_EQ(gForeignFaults.load(), 3);
        EXPECT_TRUE(gForeignOnOtherThread.load());
        EXPECT_TRUE(ForeignAction::InForce());
        EXPECT_FALSE(StillHeld(root.host(path)));
    }
}

TEST(MediaGuardTest, PathsSizesAndOpenFailures) {
    TempRoot root("guard");
    TempRoot::Write(root.host("/mnt/usb/small.mp3"), Content("ID3", 127));
    TempRoot::Write(root.host("/mnt/usb/enough.mp3"), Content("ID3\x05", 128));
    cds::MetadataID3 id3;

    // Under 128 bytes: nothing read, nothing said, the record untouched.
    id3.hasPicture = true;
    {
        LogCapture log;
        testing::internal::CaptureStderr();
        cds::extractMetadata_MP3("/mnt/usb/small.mp3", &id3, nullptr, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.text(), "");
        EXPECT_TRUE(id3.hasPicture);
    }
    // 128 bytes with "file://": mapped and parsed (the version is refused).
    {
        LogCapture log;
        cds::extractMetadata_MP3("file:///mnt/usb/enough.mp3", &id3, nullptr, 0);
        EXPECT_TRUE(log.contains("cannot parse ID3 version 5")) << log.text();
        EXPECT_FALSE(id3.hasPicture);
    }
    // The same bounds for a picture: 127 bytes leave even the fields a
    // parse resets; 128 are mapped.
    TempRoot::Write(root.host("/mnt/usb/small.jpg"), Content("\xFF\xD8\xFF\xE0", 127));
    TempRoot::Write(root.host("/mnt/usb/enough.jpg"), Content("\xFF\xD8\xFF\xE0", 128));
    for (const char* name : {"/mnt/usb/small.jpg", "/mnt/usb/enough.jpg"}) {
        cds::MetadataExif x;
        x.orientation = 3;
        x.hasThumbnail = true;
        cds::extractMetadata_EXIF(name, &x, nullptr, 0);
        const bool mapped = std::string(name) == "/mnt/usb/enough.jpg";
        EXPECT_EQ(x.orientation, mapped ? 0 : 3) << name;
        EXPECT_EQ(x.hasThumbnail, !mapped) << name;
    }
    // "file://" further in stays part of the path; a missing file is reported
    // on standard error with each extractor's word.
    const struct {
        std::function<void()> run;
        const char* report;
    } missing[] = {
        {[] {
             cds::MetadataExif x;
             cds::extractMetadata_EXIF("/mnt/usb/file:///mnt/usb/enough.mp3", &x, nullptr, 0);
         },
         "Cannot open JPEG file: "},
        {[&] { cds::extractMetadata_MP3("/mnt/usb/none.mp3", &id3, nullptr, 0); }, "Cannot open MP3 file: "},
        {[] {
             cds::MetadataASF x;
             cds::extractMetadata_ASF("/mnt/usb/none.wma", &x, nullptr, 0);
         },
         "Cannot open ASF file: "},
    };
    for (const auto& m : missing) {
        testing::internal::CaptureStderr();
        m.run();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(m.report), std::string::npos) << m.report;
    }
}

}  // namespace
