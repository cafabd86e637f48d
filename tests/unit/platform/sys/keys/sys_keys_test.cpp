// The key service: the command-file key as the key database holds it, the
// failure when none (or no 16-byte one) is stored, one object per task that
// answers only its own task, and the keys file that loads the database.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/update_files.h"
#include "runtime/attached_thread.h"
#include "runtime/temp_root.h"
#include "sys/sys_keys.h"
#include "sys/sys_keys_control.h"

namespace {

namespace uf = update_files;
using Bytes = std::vector<unsigned char>;

// Fixture for the key service. Its tear-down demands that no service object is left, so each test
// has to destroy what it creates, including objects made on other threads.
class KeyService : public ::testing::Test, protected TempRoot {
protected:
    KeyService() : TempRoot("keys") {}
    void TearDown() override { EXPECT_EQ(standin::keys::LiveServices(), 0u); }

    // The key the service gives, or the failure as an empty value.
    Bytes Retrieve() {
        SysKeyService* service = SysKeyServiceCreate();
        // A non-fatal check, because the fatal ones can be used just in functions that return
        // void.
        EXPECT_NE(service, nullptr);
        // Filled with a pattern that is not zero, so the check after a failure can tell a buffer
        // that was cleared from one that was never touched.
        Bytes key(16, 0xA5);
        const int r = SysKeyServiceGetUpdateKey(service, key.data());
        SysKeyServiceDestroy(service);
        if (r != SYS_KEYS_OK) {
            EXPECT_EQ(r, SYS_KEYS_NONE);
            EXPECT_EQ(key, Bytes(16, 0)) << "a failed retrieval leaves no bytes behind";
            return {};
        }
        return key;
    }
};

TEST_F(KeyService, GivesTheStoredSixteenByteKeyAndNothingElse) {
    EXPECT_EQ(Retrieve(), Bytes{}) << "nothing stored";

    std::string error;
    ASSERT_TRUE(uf::LoadKeys(error)) << error;
    EXPECT_EQ(Retrieve(), uf::Key(SYS_KEY_UPDATE_COMMAND));

    // 15 and 17 lie directly on either side of the accepted length, and 32 is twice that. The
    // database stores all three; it is the retrieval that refuses them.
    for (const std::size_t size : {std::size_t{15}, std::size_t{17}, std::size_t{32}}) {
        SCOPED_TRACE(size);
        const Bytes wrong(size, 0x11);
        ASSERT_TRUE(standin::keys::StoreKey(SYS_KEY_UPDATE_COMMAND, wrong.data(), wrong.size()));
        EXPECT_EQ(Retrieve(), Bytes{});
    }
    ASSERT_TRUE(standin::keys::RemoveKey(SYS_KEY_UPDATE_COMMAND));
    EXPECT_EQ(Retrieve(), Bytes{});
}

// Ownership goes by task: the creating task gets its key, while a different one is refused the
// same object yet can create its own.
TEST_F(KeyService, OneObjectPerTaskAnsweringOnlyItsTask) {
    std::string error;
    ASSERT_TRUE(uf::LoadKeys(error)) << error;
    SysKeyService* mine = SysKeyServiceCreate();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(SysKeyServiceCreate(), nullptr) << "a second object for the same task";

    int fromOther = -1;
    SysKeyService* others = nullptr;
    {
        AttachedThread other("other task", [&] {
            unsigned char key[16];
            fromOther = SysKeyServiceGetUpdateKey(mine, key);
            others = SysKeyServiceCreate();
            // Destroyed on the thread that made it. Afterwards the pointer is compared with null
            // but never used.
            SysKeyServiceDestroy(others);
        });
    }
    EXPECT_EQ(fromOther, SYS_KEYS_NONE);
    EXPECT_NE(others, nullptr) << "another task has its own";

    unsigned char key[16];
    EXPECT_EQ(SysKeyServiceGetUpdateKey(mine, key), SYS_KEYS_OK);
    // A null service or a null buffer gives the same answer as a missing key, and destroying null
    // further down is accepted.
    EXPECT_EQ(SysKeyServiceGetUpdateKey(nullptr, key), SYS_KEYS_NONE);
    EXPECT_EQ(SysKeyServiceGetUpdateKey(mine, nullptr), SYS_KEYS_NONE);
    SysKeyServiceDestroy(mine);
    SysKeyServiceDestroy(nullptr);
    SysKeyService* again = SysKeyServiceCreate();
    EXPECT_NE(again, nullptr) << "the task may make one again once its own is gone";
    SysKeyServiceDestroy(again);
}

TEST_F(KeyService, AKeysFileIsReadWholeOrItsBadLineIsNamedWithoutTheValue) {
    // One keys file and its expected outcome. For a bad file, where is the line number between
    // colons that the error must contain.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::string where;
    };
    const std::string secret = "0123456789abcdef0123456789abcdef";
    // Each bad text breaks one rule. Dropping one digit leaves 31, an odd count; dropping two and
    // adding "zz" keeps the length at 32, so just the digits themselves can be at fault. The
    // comment line in that case moves the bad line to number 2.
    const Case cases[] = {
        {"comments and blank lines", "# keys\n\nsystem/update/command_key " + secret + "\n", true, ""},
        {"odd digits", "system/update/command_key " + secret.substr(1) + "\n", false, ":1:"},
        {"not hex", "# x\nsystem/update/command_key " + secret.substr(2) + "zz\n", false, ":2:"},
        {"no value", "system/update/command_key\n", false, ":1:"},
        {"not a key name", "update " + secret + "\n", false, ":1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's key, so a good file cannot pass on a value that was already
        // there.
        ASSERT_TRUE(standin::keys::RemoveKey(SYS_KEY_UPDATE_COMMAND));
        const std::string path = dir() + "/keys.txt";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the file is loaded.
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_EQ(standin::keys::LoadKeysFile(path, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(Retrieve(), uf::FromHex(secret));
        } else {
            EXPECT_NE(error.find(c.where), std::string::npos) << error;
            // Searches for twenty digits from the middle of the value. They occur in both
            // shortened values too, so a partly quoted line is caught as well.
            EXPECT_EQ(error.find(secret.substr(2, 20)), std::string::npos) << "the value is never shown";
        }
    }
    std::string error;
    EXPECT_FALSE(standin::keys::LoadKeysFile(dir() + "/none.txt", error));
}

}  // namespace
