// Which reader a path makes, the two call families over it, the handle
// table's generations, and the local readers on files below a test root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dr/readers/data_reader.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"

namespace {

int kDrive;  // a drive handle: only its being there counts

// The path must start with a slash, since it is appended to the test root as it is. The i / 256
// term makes neighbouring 256-byte blocks differ: byte 0 is 0 and byte 256 is 1, so a read from
// the wrong block shows. The temporary stream closes at the end of its statement, so the file is
// complete on return.
std::string WriteFile(const TempRoot& root, const std::string& playerPath, std::size_t size) {
    const std::filesystem::path host = root.root() + playerPath;
    std::filesystem::create_directories(host.parent_path());
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 256);
    std::ofstream(host, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

TEST(ReaderOpen, PathAndDriveChooseTheReader) {
    TempRoot root("readers");
    WriteFile(root, "/mnt/removable/usb/a.bin", 10);
    WriteFile(root, "/mnt/removable/usb1/a.bin", 10);
    WriteFile(root, "/mnt/cdrom/a.bin", 10);
    struct Case {
        const char* path;
        bool drive;
        const char* made;
        int rc;
    } const cases[] = {
        {"http://127.0.0.1:1/a.bin", false, "HttpReader", 0},  // no server: the HEAD fails, Open goes on
        {"HTTP://127.0.0.1:1/a.bin", true, "FileReader", -1},
        {"/mnt/removable/usb/a.bin", true, "UsbReader", 0},
        {"/mnt/removable/usb1/a.bin", true, "UsbReader", 0},
        {"/mnt/cdrom/a.bin", true, "FileReader", 0},
        {"/mnt/cdrom/a.bin", false, "UsbReader", 0},
        {"/mnt/cdrom/none.bin", false, "UsbReader", kReaderReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OsLeakCheck leaks;
        LogCapture log;
        cDataReader* reader = nullptr;
        const int rc = readerOpen(&reader, const_cast<char*>(c.path), c.drive ? &kDrive : nullptr);
        EXPECT_TRUE(log.contains(std::string("readerOpen: Creating ") + c.made + " !!!")) << log.text();
        EXPECT_EQ(rc, c.rc);
        // The pointer is set exactly when the open succeeds; a failed open leaves null.
        EXPECT_EQ(reader != nullptr, rc == 0);
        if (rc) {
            EXPECT_TRUE(log.contains("readerOpen: open filed (" + std::to_string(rc) + ")!!!"));
        }
        // Also runs after a failed open, so closing a variable that holds null must return 0.
        EXPECT_EQ(readerClose(&reader), 0);
        EXPECT_EQ(reader, nullptr);
        leaks.expectNothingLeft();
    }
    EXPECT_TRUE(isHttp("http://x"));
    // https does not count as HTTP here, and null is an accepted argument that gives false.
    EXPECT_FALSE(isHttp("https://x"));
    EXPECT_FALSE(isHttp(nullptr));
    // A prefix match: any text may follow "usb", but "us" is too short.
    EXPECT_TRUE(isUsb("/mnt/removable/usb2"));
    EXPECT_FALSE(isUsb("/mnt/removable/us"));
}

TEST(ReaderOpen, LocalReadersReadSeekAndTell) {
    TempRoot root("readers");
    const std::string bytes = WriteFile(root, "/mnt/removable/usb/f.bin", 5000);
    WriteFile(root, "/mnt/cdrom/f.bin", 5000);
    // Both files have the same size and pattern, so one copy of the bytes checks both readers.
    for (const bool drive : {false, true}) {
        SCOPED_TRACE(drive ? "host file reader" : "USB reader");
        int h = 0;
        const char* path = drive ? "/mnt/cdrom/f.bin" : "/mnt/removable/usb/f.bin";
        ASSERT_EQ(readerOpenX(&h, const_cast<char*>(path), drive ? &kDrive : nullptr), 0);
        long long size = 0;
        EXPECT_EQ(readerSizeX(h, &size), 0);
        EXPECT_EQ(size, 5000);
        EXPECT_EQ(readerSeekX(h, 0, 4000), 0);
        std::vector<char> buf(2000 + 8, '\x5a');
        unsigned got = 0;
        // From 4000 only 1000 of the 2000 bytes exist: they are delivered together with end of
        // data, and the position stops at 5000.
        EXPECT_EQ(readerReadX(h, 2000, buf.data(), &got), kReaderEndOfData);
        EXPECT_EQ(got, 1000u);
        EXPECT_EQ(std::string(buf.data(), got), bytes.substr(4000));
        EXPECT_EQ(buf[2000], '\x5a');
        unsigned long long at = 0;
        EXPECT_EQ(readerTellX(h, &at), 0);
        EXPECT_EQ(at, 5000u);
        // The sign is the opposite of the HTTP reader's: here -100 gives 5000 - 100 = 4900, where
        // that one takes +100.
        EXPECT_EQ(readerSeekX(h, 2, -100), 0);  // host and POSIX: the offset is signed from the end
        EXPECT_EQ(readerReadX(h, 100, buf.data(), &got), 0);
        EXPECT_EQ(std::string(buf.data(), 100), bytes.substr(4900));
        EXPECT_EQ(readerCloseX(h), 0);
    }
    // The USB reader's own answers.
    int h = 0;
    ASSERT_EQ(readerOpenX(&h, const_cast<char*>("/mnt/removable/usb/f.bin"), nullptr), 0);
    LogCapture log;
    unsigned got = 0;
    // A read of zero bytes is refused, not answered with an empty success. The count variable only
    // serves as some valid buffer address.
    EXPECT_EQ(readerReadX(h, 0, &got, &got), kReaderBadParams);
    EXPECT_EQ(readerSeekX(h, 3, 0), kReaderBadParams);
    EXPECT_TRUE(log.contains("readerSeekX: Failed error=-2"));
    EXPECT_EQ(readerTellX(h, nullptr), kReaderBadParams);
    readerCloseX(h);
}

TEST(ReaderOpen, HandlesAreNeverZeroAndGoStaleWhenClosed) {
    TempRoot root("readers");
    WriteFile(root, "/mnt/removable/usb/f.bin", 100);
    char* path = const_cast<char*>("/mnt/removable/usb/f.bin");
    OsLeakCheck leaks;
    // Counted as a difference from here, so readers left open elsewhere in the process do not
    // matter.
    const u32 open = readerOpenCountX();

    // Starts non-zero, so the 0 expected below must have been written by the failed open.
    int failed = 12345;
    EXPECT_EQ(readerOpenX(&failed, const_cast<char*>("/mnt/removable/usb/none.bin"), nullptr),
              kReaderReadFailed);
    EXPECT_EQ(failed, 0) << "a failed open leaves no handle";
    EXPECT_EQ(readerOpenCountX(), open) << "and no reader";

    // Reopening many times reuses slots; no old handle ever reaches a new reader.
    std::vector<int> closed;
    // Every 97th handle is kept, 21 in all from i = 0 to 1940, and each new handle is compared
    // with those kept so far. This spreads the old handles over the whole run without comparing
    // every pair.
    for (int i = 0; i < 2000; ++i) {
        int h = 0;
        ASSERT_EQ(readerOpenX(&h, path, nullptr), 0);
        ASSERT_GT(h, 0);
        for (int old : closed) ASSERT_NE(old, h);
        readerCloseX(h);
        if (i % 97 == 0) closed.push_back(h);
    }
    // Stays open while the stale handles are tried, so a handle matched by slot alone could reach
    // this reader and would show.
    int live = 0;
    ASSERT_EQ(readerOpenX(&live, path, nullptr), 0);
    for (int h : closed) {
        unsigned long long at = 0;
        // Starts at 99 to prove that a failed size call writes 0 and does not leave the variable
        // alone.
        long long size = 99;
        unsigned got = 0;
        char b[4];
        EXPECT_EQ(readerReadX(h, 4, b, &got), kReaderNoFile);
        EXPECT_EQ(readerTellX(h, &at), kReaderNoFile);
        EXPECT_EQ(readerSizeX(h, &size), kReaderNoFile);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(readerSetSizeX(h, 5), kReaderNoFile);
        // Closing a stale handle returns 0 but must do nothing; the size read through live
        // afterwards checks that.
        EXPECT_EQ(readerCloseX(h), 0);
    }
    long long size = 0;
    EXPECT_EQ(readerSizeX(live, &size), 0) << "closing stale handles left the live one alone";
    EXPECT_EQ(size, 100);
    readerCloseX(live);

    LogCapture log;
    unsigned got = 0;
    // No open hands out 0, so a variable that was never filled is answered like a closed handle.
    EXPECT_EQ(readerReadX(0, 4, &got, &got), kReaderNoFile);
    EXPECT_EQ(readerSeekX(0, 0, 0), kReaderNoFile);
    EXPECT_TRUE(log.contains("readerSeekX: Failed error=-3"));
    EXPECT_EQ(readerCloseX(0), 0);
    EXPECT_EQ(readerRead(nullptr, 4, &got, &got), kReaderNoFile);
    // Both arguments are null, and the missing reader is reported before the missing result
    // pointer.
    EXPECT_EQ(readerTell(nullptr, nullptr), kReaderNoFile);
    EXPECT_EQ(readerOpenCountX(), open);
    leaks.expectNothingLeft();
}

TEST(ReaderOpen, ReopeningTheSameVariableDeletesTheReaderItHeld) {
    TempRoot root("readers");
    WriteFile(root, "/mnt/removable/usb/f.bin", 100);
    OsLeakCheck leaks;
    // Must start as null, because readerOpen treats a pointer already in the variable as a reader
    // to delete.
    cDataReader* reader = nullptr;
    char* path = const_cast<char*>("/mnt/removable/usb/f.bin");
    ASSERT_EQ(readerOpen(&reader, path, nullptr), 0);
    ASSERT_EQ(readerOpen(&reader, path, nullptr), 0);
    // The failed open also deletes the reader from the call before and leaves null. The test never
    // calls readerClose, so the leak check passes only if each open cleaned up after the last.
    ASSERT_EQ(readerOpen(&reader, const_cast<char*>("/mnt/removable/usb/none"), nullptr), kReaderReadFailed);
    EXPECT_EQ(reader, nullptr);
    leaks.expectNothingLeft();
}

}  // namespace
