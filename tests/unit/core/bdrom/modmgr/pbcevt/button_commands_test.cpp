// The button commands of an activation (playback-control event 2): turned
// from big-endian into host order for the HDMV module while a movie program
// runs, and on every path on which the module does not take them, the
// activation handed back to the graphics decoder once, never freed here.
#include <string>
#include <vector>

#include "pbcevt_fixture.h"
#include "pe/pe_app/pe_events.h"

// Defined at global scope, beside the type it compares: std::vector's own comparison finds it
// there through its argument type, and would not find it inside the namespace below. The
// comparison of whole command lists depends on it.
static bool operator==(const tagMVOBJ_NAV_COMMAND& a, const tagMVOBJ_NAV_COMMAND& b) {
    return a.opcode == b.opcode && a.destination == b.destination && a.source == b.source;
}

namespace pbcevt {
namespace {

// Commands as the disc holds them: three big-endian words each.
std::vector<u8> DiscCommands(const std::vector<tagMVOBJ_NAV_COMMAND>& commands) {
    // Each word is written highest byte first, so 0x50400001 becomes 50 40 00 01 on any host. One
    // command takes 12 bytes.
    std::vector<u8> bytes;
    for (const tagMVOBJ_NAV_COMMAND& c : commands)
        for (u32 word : {c.opcode, c.destination, c.source})
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<u8>(word >> shift));
    return bytes;
}

class ButtonCommands : public PlayctrlEvents {
protected:
    // The record as the graphics decoder hands it up.
    tagPE_EVENT_IG_BUTTON_ACTIVATED Record(const std::vector<u8>& bytes, u16 count, void* activation) {
        // The record only points into the given bytes, so the vector must outlive the call that
        // raises the event. An empty vector gives a null pointer, the form used for an activation
        // without commands.
        return {0xFFFF, bytes.empty() ? nullptr : bytes.data(), count, kSound,
                reinterpret_cast<uintptr_t>(activation)};
    }
    static constexpr u8 kSound = 7;
    // Only its address matters: it stands as the decoder's activation, which the code under test
    // passes along as an opaque pointer.
    int activation_ = 0;
};

TEST_F(ButtonCommands, ReachTheRunningProgramInHostOrder) {
    Publish(MODMGR_TITLE_HDMV_INTERACTIVE);
    // The words differ from their byte-swapped forms wherever they are not zero, so a missing or
    // doubled swap shows up, as does a mix-up of opcode, destination and source.
    const std::vector<tagMVOBJ_NAV_COMMAND> program = {{0x50400001, 0x00000001, 0x00000002},
                                                       {0x48400300, 0x80000001, 0x00000002},
                                                       {0x21810000, 0x00000002, 0}};
    const std::vector<u8> bytes = DiscCommands(program);
    ASSERT_EQ(bytes.size(), 36u);
    // Kept in a variable because the handler may write to the record. The value it leaves in
    // userValue is checked further down.
    auto record = Record(bytes, 3, &activation_);
    Raise(2, &record);

    ASSERT_EQ(Programs().size(), 1u);
    const Program got = Programs()[0];
    EXPECT_TRUE(got.hadBuffer);
    EXPECT_EQ(got.count, 3u);
    EXPECT_EQ(got.sound, kSound);
    EXPECT_EQ(got.activation, &activation_);
    EXPECT_EQ(got.commands, program);
    EXPECT_TRUE(Completed().empty()) << "the HDMV module completes a program it took";
    // Once the module has taken the program, the record keeps naming the activation. It is cleared
    // only when the activation is completed on this side.
    EXPECT_EQ(record.userValue, reinterpret_cast<uintptr_t>(&activation_));
    // The buffer passed on with the program is no longer counted as outstanding, so a successful
    // hand-over must not be followed by a free in the callback.
    EXPECT_EQ(BuffersOutstanding(), 0);
}

// Every path: who completes the activation, and what the HDMV module saw.
TEST_F(ButtonCommands, TheActivationGoesBackOnceOnEveryPathTheModuleDoesNotTake) {
    // One path through the callback: the answers the module gives, then the calls, completion and
    // log lines that must follow. The calls are compared in order.
    struct Case {
        const char* name;
        u32 titleType;
        Answers answers;
        u16 count;
        bool nullActivation;
        std::vector<std::string> calls;
        bool handedBack;  // completed here (else by the HDMV module, or not at all)
        std::vector<std::string> lines;
    };
    const std::string kDrop = "PLAYCTRL_EVENT_PROCESS_BOBJ - dropping button commands!";
    const std::string kHandBack = "PLAYCTRL_EVENT_PROCESS_BOBJ - hand back IG context pointer!";
    const std::string kComplete = "PlayCtrlActivateButtonComplete";
    // With count 0 no buffer is requested, but the module is still called so that sound 7 gets
    // through. With commands, a failed allocation, 256 commands included, ends the path before the
    // module sees a program. A refusal after the allocation must free the buffer before the
    // activation goes back. Without an activation the same paths run, but nothing is completed.
    const std::vector<Case> cases = {
        {"no commands", MODMGR_TITLE_HDMV_MOVIE, {}, 0, false, {"HdmvModProcessBobj(0, 7)"}, false, {}},
        {"no commands, module refuses",
         MODMGR_TITLE_HDMV_MOVIE,
         {.processBobj = -1},
         0,
         false,
         {"HdmvModProcessBobj(0, 7)", kComplete},
         true,
         {}},
        {"no buffer",
         MODMGR_TITLE_HDMV_MOVIE,
         {.alloc = -1},
         2,
         false,
         {"HdmvModAllocBobjBuffer(2)", kComplete},
         true,
         {}},
        {"more commands than a program holds",
         MODMGR_TITLE_HDMV_MOVIE,
         {},
         256,
         false,
         {"HdmvModAllocBobjBuffer(256)", kComplete},
         true,
         {}},
        {"module refuses the program",
         MODMGR_TITLE_HDMV_MOVIE,
         {.processBobj = -1},
         2,
         false,
         {"HdmvModAllocBobjBuffer(2)", "HdmvModProcessBobj(2, 7)", "HdmvModFreeBobjBuffer", kComplete},
         true,
         {}},
        {"no movie program",
         MODMGR_TITLE_HDMV_MOVIE,
         {.hdmvState = 0},
         2,
         false,
         {kComplete},
         true,
         {kDrop, kHandBack}},
        {"no HDMV module",
         MODMGR_TITLE_HDMV_INTERACTIVE,
         {.hdmvState = 2},
         2,
         false,
         {kComplete},
         true,
         {kDrop, kHandBack}},
        {"no movie program, no activation",
         MODMGR_TITLE_HDMV_MOVIE,
         {.hdmvState = 0},
         2,
         true,
         {},
         false,
         {kDrop}},
        {"module refuses, no activation",
         MODMGR_TITLE_HDMV_MOVIE,
         {.alloc = -1},
         2,
         true,
         {"HdmvModAllocBobjBuffer(2)"},
         false,
         {}},
        {"BD-J title", MODMGR_TITLE_BDJ_INTERACTIVE, {}, 2, false, {kComplete}, true, {}},
        {"no title", MODMGR_TITLE_NONE, {}, 2, false, {kComplete}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(c.titleType);
        Reset(c.answers, &pe_);
        // Twelve zero bytes for each command, enough for the handler to read count commands. For
        // count 0 the vector is empty, and the record then carries a null pointer.
        const std::vector<u8> bytes(12u * c.count, 0);
        void* activation = c.nullActivation ? nullptr : &activation_;
        auto record = Record(bytes, c.count, activation);
        Raise(2, &record);

        EXPECT_EQ(Calls(), c.calls);
        // Compares the whole list, so an activation completed twice fails just like one that was
        // lost.
        EXPECT_EQ(Completed(), (c.handedBack ? std::vector<void*>{&activation_} : std::vector<void*>{}));
        if (c.handedBack) {
            // Clearing the value keeps whoever holds the record afterwards from completing the
            // same activation a second time.
            EXPECT_EQ(record.userValue, 0u) << "the record no longer names the activation";
        }
        // Each line must appear exactly once. The rows without lines require that the drop
        // messages stay away, since a refusal by the module or a title of another type is not
        // reported as dropped commands.
        for (const std::string& line : c.lines) EXPECT_EQ(log_.count(line), 1u) << log_.text();
        if (c.lines.empty()) {
            EXPECT_FALSE(log_.contains("PLAYCTRL_EVENT_PROCESS_BOBJ"));
        }
        EXPECT_FALSE(log_.contains("free IG context")) << "the decoder's record is never freed here";
        // Holds on every path, so a buffer taken before a refusal must have been returned by the
        // time the callback ends.
        EXPECT_EQ(BuffersOutstanding(), 0);
        EXPECT_TRUE(standin::bdj::Events().empty());
    }
}

TEST_F(ButtonCommands, WithoutARecordNothingIsPlaced) {
    Publish(MODMGR_TITLE_HDMV_MOVIE);
    // A null record stops the callback before the module or the decoder is called, and leaves only
    // a log line, even though the title type would allow button commands.
    Raise(2, nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log_.contains("ModMgrPlayctrlCallback: no button-command record!"));
}

}  // namespace
}  // namespace pbcevt
