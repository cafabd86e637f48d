/*
 * Exercises the small system helpers one by one: time differences, info items, the QA print gate,
 * path mapping and log lines. The info items, the print level and the root directory are kept
 * between calls, so the tests that set them undo it before they end. Results go through caller
 * buffers, heap copies or the captured log, and each test also covers the null, refused or
 * overlong case where there is one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

TEST(SysTime, TimevalDiffInMillisecondsWithTheDifferenceStored) {
    struct Case {
        timeval later, earlier;
        long ms;
        timeval diff;
    };
    // The stored microseconds stay within 0 to 999999 and the seconds carry the sign: 1.0 s minus
    // 2.5 s is -1.5 s, held as -2 s plus 500000 us, and -2000 + 500 gives -1500 ms.
    const Case cases[] = {
        {{10, 500000}, {9, 250000}, 1250, {1, 250000}},
        {{10, 100000}, {9, 900000}, 200, {0, 200000}},  // borrow from the seconds
        {{5, 0}, {5, 0}, 0, {0, 0}},
        {{1, 0}, {2, 500000}, -1500, {-2, 500000}},     // later before earlier
    };
    for (const Case& c : cases) {
        // No case expects 99, so a field left unwritten fails the comparison.
        timeval d{99, 99};
        EXPECT_EQ(timeval_diff(&d, &c.later, &c.earlier), c.ms);
        EXPECT_EQ(d.tv_sec, c.diff.tv_sec);
        EXPECT_EQ(d.tv_usec, c.diff.tv_usec);
        EXPECT_EQ(timeval_diff(nullptr, &c.later, &c.earlier), c.ms);
    }
}

TEST(SysInfo, ItemsAreCopiesForTheCallerAndUnsetItemsAreNull) {
    EXPECT_EQ(SysInfoGet(27), nullptr);
    SysInfoSet(27, "/dev/sda1");
    char* text = SysInfoGet(27);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "/dev/sda1");
    text[0] = 'X';  // the caller's own copy
    std::free(text);
    // A shared buffer would now read "Xdev/sda1".
    text = SysInfoGet(27);
    EXPECT_STREQ(text, "/dev/sda1");
    std::free(text);
    SysInfoSet(27, nullptr);
    EXPECT_EQ(SysInfoGet(27), nullptr);
}

TEST(SysQa, GatePrintsLevelsUpToTheConfiguredOne) {
    EXPECT_NE(QAPrint(0, 1), 0) << "nothing prints by default";
    QAPrintSetLevel(1);
    EXPECT_EQ(QAPrint(0, 1), 0);
    EXPECT_EQ(QAPrint(1, 1), 0);
    EXPECT_NE(QAPrint(2, 1), 0);
    QAPrintSetLevel(-1);
}

TEST(SysRoot, FixedPathsAreJoinedToTheRootDirectory) {
    char out[32];
    EXPECT_EQ(SysMapPath("/mnt/bdd", out, sizeof out), 0);
    EXPECT_STREQ(out, "/mnt/bdd") << "no root set";
    // The slash at the end of the root must not double the one that starts the path.
    SysSetRootDir("/tmp/player/");
    EXPECT_EQ(SysMapPath("/mnt/bdd", out, sizeof out), 0);
    EXPECT_STREQ(out, "/tmp/player/mnt/bdd");
    EXPECT_EQ(SysMapPath("relative/file", out, sizeof out), 0);
    EXPECT_STREQ(out, "relative/file");
    // The path alone is 31 characters and would just fit with its terminator; the 11 of
    // "/tmp/player" push it over 32. A failed call leaves an empty string, not a cut path.
    EXPECT_EQ(SysMapPath("/mnt/a/path/far/too/long/for/it", out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(SysMappedPath("/dev/power"), "/tmp/player/dev/power");
    SysSetRootDir(nullptr);
}

TEST(SysLog, LogLineHasThePrefixTheClockTimeAndOneLineEnd) {
    LogCapture log;
    AppLog("UsrInitialize: USRAPI already initialized!");
    AppLog("%s, %d, done\n", "src/x", 7);
    AppLogBare("bare");
    const std::string text = log.text();
    // The line breaks inside the raw string are part of the pattern: AppLog adds a missing line
    // end but does not double one that is there.
    const std::string pattern = R"(app [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} UsrInitialize: USRAPI already initialized!
app [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} src/x, 7, done
bare
)";
    EXPECT_TRUE(testing::internal::RE::FullMatch(text, testing::internal::RE(pattern))) << text;
    if (OS_GetClock() == OS_CLOCK_VIRTUAL) {
        // The virtual time of day starts at midnight.
        const u64 us = OS_GetTicks64();
        char expected[32];
        std::snprintf(expected, sizeof expected, "app %02u:%02u:%02u.%03u ", static_cast<unsigned>(us / 3600000000u),
                      static_cast<unsigned>(us / 60000000u % 60), static_cast<unsigned>(us / 1000000u % 60),
                      static_cast<unsigned>(us / 1000u % 1000));
        // "app " is 4 characters, the time 12 and the space 1, hence 17. The ticks are read after
        // logging, so the match relies on the virtual clock not having moved since.
        EXPECT_EQ(text.substr(0, 17), expected);
    }
}

}  // namespace
