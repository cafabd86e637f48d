// The BD-J module stand-in's rt steps as scripts write them: the words each
// known service takes, and image files that only a script folder may name
// by a plain name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdj/bdj_control.h"

namespace {

using standin::bdj::ParseScript;
using standin::bdj::Step;

TEST(RtSteps, WordsFitTheServicesSignature) {
    std::vector<Step> steps;
    std::string error;
    // The adjacent literals join into one script of five lines, each giving one step. The text
    // after # in the last line is dropped, since step 4 ends up with the path as its only word.
    ASSERT_TRUE(ParseScript("rt RT_DBGetTitleNumber\n"
                            "rt RT_PlayFromSoundDB 1 0.75\n"
                            "rt RT_PauseIA $ 1\n"
                            "rt RT_SetIAPosition 3 -1\n"
                            "rt RT_ParseLPCM /mnt/cdrom/BDMV/AUXDATA/sound.bdmv  # a player path\n",
                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].kind, Step::Rt);
    EXPECT_EQ(steps[1].name, "RT_PlayFromSoundDB");
    // Words stay text even where the service takes a number, so 0.75 is compared as a string.
    EXPECT_EQ(steps[1].words, (std::vector<std::string>{"1", "0.75"}));
    EXPECT_EQ(steps[4].words, (std::vector<std::string>{"/mnt/cdrom/BDMV/AUXDATA/sound.bdmv"}));

    struct Case {
        const char* text;
        const char* why;
    };
    // The cases cover a missing or unknown name, a wrong word count and a word of the wrong kind.
    // 0x1FFFFFFFF needs 33 bits and is refused for a title number, and click.lpcm fails here
    // because no script folder is passed.
    const Case refused[] = {
        {"rt\n", "rt needs a runtime service name"},
        {"rt RT_Unknown 1\n", "not a known runtime service: RT_Unknown"},
        {"rt PlayCtrlPlayPL 1\n", "not a known runtime service: PlayCtrlPlayPL"},
        {"rt RT_DBGetTitleType\n", "RT_DBGetTitleType takes 1 word(s)"},
        {"rt RT_DBGetTitleType 1 2\n", "RT_DBGetTitleType takes 1 word(s)"},
        {"rt RT_PlayFromSoundDB 1 loud\n", "not a fitting word for RT_PlayFromSoundDB: loud"},
        {"rt RT_PauseIA 3 2\n", "not a fitting word for RT_PauseIA: 2"},
        {"rt RT_DBGetTitleType 0x1FFFFFFFF\n", "not a fitting word for RT_DBGetTitleType: 0x1FFFFFFFF"},
        {"rt RT_ParseLPCM click.lpcm\n", "a relative file needs a script folder and a plain name: click.lpcm"},
    };
    for (const Case& c : refused) {
        std::vector<Step> none;
        std::string why;
        EXPECT_FALSE(ParseScript(c.text, none, why)) << c.text;
        EXPECT_EQ(why, std::string("line 1: ") + c.why) << c.text;
        EXPECT_TRUE(none.empty());
    }
}

TEST(RtSteps, AFolderScriptNamesOnlyItsOwnFiles) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(ParseScript("rt RT_ParseLPCM click.lpcm\n", steps, error, "/tmp/scripts")) << error;
    EXPECT_EQ(steps[0].folder, "/tmp/scripts");
    // sub/click.lpcm would stay beneath the folder but is refused too: the rule is a plain name,
    // not merely a path that does not climb out.
    for (const char* name : {"../click.lpcm", "sub/click.lpcm", "..", "."}) {
        std::vector<Step> none;
        std::string why;
        EXPECT_FALSE(ParseScript(std::string("rt RT_ParseLPCM ") + name + "\n", none, why, "/tmp/scripts")) << name;
    }
}

}  // namespace
