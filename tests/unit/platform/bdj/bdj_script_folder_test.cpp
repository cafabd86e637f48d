// The BD-J module stand-in's objects configured from a folder of script
// files: the answers of a loaded object come from its file, a file the
// stand-in does not understand refuses the whole folder, and nothing but the
// folder's own five-digit files is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bdj_fixture.h"

namespace {

class BdjScriptFolder : public BdjStandin {
protected:
    std::string Write(const std::string& file, const std::string& text) { return folder_.Write(file, text); }
    bool Load(std::string& error) { return standin::bdj::LoadScriptFolder(folder_.dir(), error); }
    // Loads object `name` of the disc and reads back what it answers.
    struct Answers {
        u32 unbound = 99, keys = 99;
        bool menu = false, search = false;
    };
    Answers Loaded(const std::string& name) {
        Answers a;
        EXPECT_EQ(BDJ_LoadBDJO(handle_, ObjectPath(name).c_str(), &a.unbound), 0);
        EXPECT_EQ(BDJ_GetKeyInterestTable(handle_, &a.keys), 0);
        EXPECT_EQ(BDJ_GetTerminalInfo(handle_, &a.menu, &a.search), 0);
        return a;
    }

    Folder folder_{"bdj_scripts"};
};

TEST_F(BdjScriptFolder, EachFileConfiguresTheObjectItIsNamedFor) {
    Write("00001.script",
          "# the first object\n"
          "disc-unbound 1\n"
          "call PlayCtrlPlayPL 2   # its playlist\n"
          "key-interest 0x30\n"
          "terminal-info 1 0\n"
          "wait 3\n"
          "callback 1 0\n");
    Write("00002.script", "sleep 10\n");
    Write("README", "not a script: passed over\n");
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    Open();

    const Answers first = Loaded("00001");
    EXPECT_EQ(first.unbound, 1u);
    EXPECT_EQ(first.keys, 0x30u);
    EXPECT_TRUE(first.menu);
    EXPECT_FALSE(first.search);

    const Answers second = Loaded("00002");
    EXPECT_EQ(second.unbound, 0u) << "lines it does not give stay 0";
    EXPECT_EQ(second.keys, 0u);
    EXPECT_FALSE(second.menu);
}

TEST_F(BdjScriptFolder, AFileItDoesNotUnderstandRefusesTheWholeFolder) {
    const struct {
        const char* file;
        const char* text;
        const char* error;  // after "<folder>/"
    } cases[] = {
        {"00001.script", "call PlayCtrlPlayPL 2\njump 3\n", "00001.script: line 2: unknown step: jump"},
        {"00001.script", "call OS_MemFree 1\n", "00001.script: line 1: not a playback-control function"},
        {"00001.script", "disc-unbound\n", "00001.script: line 1: disc-unbound needs one u32"},
        {"00001.script", "key-interest -1\n", "00001.script: line 1: key-interest needs one u32"},
        {"00001.script", "sleep 1\nterminal-info 1 2\n",
         "00001.script: line 2: terminal-info needs two flags"},
        {"0001.script", "sleep 1\n", "0001.script: is not named by five digits"},
        {"0000a.script", "sleep 1\n", "0000a.script: is not named by five digits"},
        {"..0001.script", "sleep 1\n", "..0001.script: is not named by five digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove_all(folder_.dir());
        std::filesystem::create_directories(folder_.dir());
        Write("00002.script", "key-interest 7\n");
        Write(c.file, c.text);
        std::string error;
        EXPECT_FALSE(Load(error));
        EXPECT_NE(error.find(folder_.dir() + "/" + c.error), std::string::npos) << error;

        Open();
        EXPECT_EQ(Loaded("00002").keys, 0u) << "the good file was not taken either";
        standin::bdj::Reset();
        handle_ = BDJ_NO_HANDLE;
    }
}

// A link, even one named like an object, and a subfolder are never
// followed: a file outside the folder stays unread. An oversized file is
// refused before the stand-in holds it.
TEST_F(BdjScriptFolder, OnlyRegularFilesOfTheFolderItselfAreRead) {
    Folder outside{"bdj_outside"};
    const std::string secret = outside.dir() + "/00001.script";
    std::ofstream(secret) << "key-interest 5\n";
    ASSERT_EQ(symlink(secret.c_str(), (folder_.dir() + "/00001.script").c_str()), 0);
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_NE(error.find("00001.script: "), std::string::npos) << error;

    std::filesystem::remove(folder_.dir() + "/00001.script");
    std::filesystem::create_directories(folder_.dir() + "/00002.script");
    EXPECT_FALSE(Load(error)) << "a folder named like an object";
    EXPECT_NE(error.find("00002.script: is not a regular file"), std::string::npos) << error;

    std::filesystem::remove(folder_.dir() + "/00002.script");
    Write("00001.script", std::string(standin::bdj::kMaxScriptFileSize + 1, '\n'));
    EXPECT_FALSE(Load(error));
    EXPECT_NE(error.find("00001.script: is larger than"), std::string::npos) << error;

    EXPECT_FALSE(standin::bdj::LoadScriptFolder(folder_.dir() + "/none", error));
    EXPECT_NE(error.find("no folder at"), std::string::npos) << error;
}

}  // namespace
