// The IG fixtures read as a decoder would meet them: PES packets of stream id
// 0xBD with one segment each, compositions and objects joined from their
// segments. Their bytes must be what their descriptions say, the commands
// the words of the HDMV command layout, and every object must decode to its
// size.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ig_decode/api/ig_decode.h"
#include "ig_decode/model/ig_model.h"
#include "fixtures/igs_description.h"
#include "igs_packets.h"

using namespace igs_packets;

namespace {

// Every stream is a pair in this folder: NAME.txt describes it and NAME.pes holds its bytes. A
// name added to the suite needs both.
const std::string kFolder = igs_description::Folder(METANAV_FIXTURES_DIR);

// Turns a segment's type byte into the word the description uses. Any other byte becomes
// "unknown", which matches no described type and so shows up as a failed comparison.
const char* TypeName(uint8_t type) {
    switch (type) {
        case 0x14:
            return "pds";
        case 0x15:
            return "ods";
        case 0x18:
            return "ics";
        case 0x80:
            return "end";
        default:
            return "unknown";
    }
}

// The joined body of a composition or an object: the first segment whole,
// then what each continuation carries after its repeated fields.
struct Joined {
    std::vector<uint8_t> body;
    // Set by the segment flagged as last. Another segment for the same object within the set is
    // then an error.
    bool closed = false;
};

// Runs each check on one stream, whose name is the parameter. The description and the packets are
// loaded separately and matched purely by position: the k-th described segment, counted over all
// sets, is the k-th packet.
class IgsFixture : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        stream_ = igs_description::Read(kFolder + "/" + GetParam() + ".txt");
        packets_ = ReadPackets(kFolder + "/" + GetParam() + ".pes");
    }
    // The packets of display set n.
    std::vector<Packet> SetPackets(std::size_t n) const {
        // Skips the segments of the earlier sets. With sets of 5, 3 and 4 segments, set 1 begins
        // at 5 and takes packets 5 to 7.
        std::size_t from = 0;
        for (std::size_t i = 0; i < n; ++i) from += stream_.sets[i].segments.size();
        const std::size_t count = stream_.sets[n].segments.size();
        // A stream shorter than its description gives an empty list instead of iterators past the
        // end. The callers' size checks then fail. The index n itself must be a described set.
        if (from + count > packets_.size()) return {};
        return {packets_.begin() + static_cast<std::ptrdiff_t>(from),
                packets_.begin() + static_cast<std::ptrdiff_t>(from + count)};
    }
    igs_description::Stream stream_;
    std::vector<Packet> packets_;
};

TEST_P(IgsFixture, SegmentsComeInTheDescribedOrderLengthsTimesAndSequenceFlags) {
    std::size_t described = 0;
    for (const auto& s : stream_.sets) described += s.segments.size();
    // Has to hold before the loop, because the segments of each set are located by counting.
    ASSERT_EQ(packets_.size(), described);
    for (std::size_t n = 0; n < stream_.sets.size(); ++n) {
        const auto& set = stream_.sets[n];
        const std::vector<Packet> packets = SetPackets(n);
        ASSERT_FALSE(set.segments.empty());
        // A display set opens with its composition and closes with an end segment; the sets are
        // told apart by this framing.
        EXPECT_EQ(set.segments.front().type, "ics");
        EXPECT_EQ(set.segments.back().type, "end");
        for (std::size_t i = 0; i < packets.size(); ++i) {
            SCOPED_TRACE("set " + std::to_string(n) + " segment " + std::to_string(i));
            const Packet& p = packets[i];
            const auto& want = set.segments[i];
            EXPECT_EQ(TypeName(p.type), want.type);
            EXPECT_EQ(p.body.size(), want.length);
            EXPECT_EQ(p.pts, set.pts);
            EXPECT_EQ(p.dts, set.dts);
            if (want.type == "ics" || want.type == "ods") {
                // The sequence flags follow the fields that each segment repeats: after id (2) and
                // version (1) in an object, so at byte 3, and after width (2), height (2), frame
                // rate (1), number (2) and state (1) in a composition, so at byte 8.
                const uint8_t flags = p.body.at(want.type == "ods" ? 3 : 8);
                // A segment that holds the whole thing is both first and last and carries both
                // bits, 0xC0.
                EXPECT_EQ((flags & 0x80) != 0, want.first);
                EXPECT_EQ((flags & 0x40) != 0, want.last);
                // A segment that the next one continues fills its packet.
                if (!want.last) {
                    EXPECT_EQ(p.pesLength, 0xFFFFu);
                }
            }
        }
    }
}

TEST_P(IgsFixture, CompositionsAndButtonsHoldTheDescribedFieldsAndCommands) {
    // The values are the two-bit codes of the composition state. A word not listed here makes at()
    // throw, which fails the test.
    const std::map<std::string, int> states{
        {"normal", 0}, {"acquisition-point", 1}, {"epoch-start", 2}, {"epoch-continue", 3}};
    for (std::size_t n = 0; n < stream_.sets.size(); ++n) {
        SCOPED_TRACE("set " + std::to_string(n));
        const auto& c = stream_.sets[n].composition;
        const std::vector<uint8_t> body = JoinComposition(SetPackets(n));
        // Fatal on purpose: the offsets read below, and those the description gives for the
        // buttons, are only valid in a body of exactly this length.
        ASSERT_EQ(body.size(), c.length);
        EXPECT_EQ(Be(body, 0, 2), uint32_t(c.width));
        EXPECT_EQ(Be(body, 2, 2), uint32_t(c.height));
        EXPECT_EQ(body[4] >> 4, c.frameRate);
        EXPECT_EQ(Be(body, 5, 2), uint32_t(c.number));
        // The state sits in the top two bits of byte 7, so epoch-start (2) appears there as 0x80.
        EXPECT_EQ(body[7] >> 6, states.at(c.state));
        // The three-byte length counts what follows it, and it ends at byte 12: a body of 500
        // bytes states 488.
        EXPECT_EQ(Be(body, 9, 3), body.size() - 12);
        EXPECT_EQ(body[12], c.model);
        std::size_t at = 13;
        // Bit 0x80 of the model says that the two presentation-time time-outs are left out. With
        // them the user time-out is at byte 23 and the page count at 26; without them they are at
        // 13 and 16.
        if (!(c.model & 0x80)) {
            // A 33-bit time in five bytes: the lowest bit of the first byte is bit 32, and the
            // next four bytes are the rest. The cast to 64 bits comes before the shift, which
            // would otherwise overflow.
            EXPECT_EQ(uint64_t{body[at] & 1u} << 32 | Be(body, at + 1, 4), c.compositionTimeout);
            EXPECT_EQ(uint64_t{body[at + 5] & 1u} << 32 | Be(body, at + 6, 4), c.selectionTimeout);
            at += 10;
        }
        EXPECT_EQ(Be(body, at, 3), c.userTimeout);
        EXPECT_EQ(body.at(at + 3), c.pages.size());

        for (const auto& page : c.pages)
            for (const auto& group : page.groups)
                for (const auto& b : group.buttons) {
                    SCOPED_TRACE("button " + std::to_string(b.id));
                    // A button takes 35 fixed bytes and 12 for each command, so one with two
                    // commands takes 59. Checking the end first keeps the unchecked indexing below
                    // inside the body.
                    ASSERT_LE(b.at + 35 + 12 * b.commands.size(), body.size());
                    // Reads a 16-bit field at an offset from the start of the button, b.at being
                    // that start in the joined body.
                    const auto field = [&](std::size_t offset) { return int(Be(body, b.at + offset, 2)); };
                    EXPECT_EQ(field(0), b.id);
                    EXPECT_EQ(field(2), b.numeric);
                    EXPECT_EQ(body[b.at + 4] >> 7, b.autoAction);
                    EXPECT_EQ(
                        std::vector<int>({field(5), field(7), field(9), field(11), field(13), field(15)}),
                        std::vector<int>({b.x, b.y, b.up, b.down, b.left, b.right}));
                    // Sound ids are single bytes and the repeat flags are the top bit of theirs,
                    // while the object ids take two bytes. Comparing whole lists shows every field
                    // of the button at once when one differs.
                    EXPECT_EQ(std::vector<int>({field(17), field(19), body[b.at + 21] >> 7, body[b.at + 22],
                                                field(23), field(25), body[b.at + 27] >> 7, body[b.at + 28],
                                                field(29), field(31)}),
                              std::vector<int>({b.normalStart, b.normalEnd, b.normalRepeat, b.selectedSound,
                                                b.selectedStart, b.selectedEnd, b.selectedRepeat,
                                                b.activatedSound, b.activatedStart, b.activatedEnd}));
                    // Must match before the loop, which walks the described commands.
                    ASSERT_EQ(field(33), int(b.commands.size()));
                    for (std::size_t i = 0; i < b.commands.size(); ++i) {
                        const std::size_t o = b.at + 35 + 12 * i;
                        EXPECT_EQ(Be(body, o, 4), b.commands[i].op) << b.commands[i].text;
                        EXPECT_EQ(Be(body, o + 4, 4), b.commands[i].dst) << b.commands[i].text;
                        EXPECT_EQ(Be(body, o + 8, 4), b.commands[i].src) << b.commands[i].text;
                    }
                }
    }
}

// The words of the HDMV command layout (operand count 31-29, group 28-27,
// sub-group 26-24, immediate flags 23 and 22, branch option 19-16, compare
// option 11-8, set option 3-0), worked out by hand for the mnemonics the
// fixtures use: "NAME rA B" forms by their opcode word, the rest whole.
TEST_P(IgsFixture, CommandsAreTheWordsOfTheirMnemonics) {
    // For commands whose first operand is a register and whose second is an immediate value. Move,
    // 0x50400001, reads by the layout as 2 operands, group 2, the immediate flag for the second
    // operand (bit 22) and set option 1. EQ, 0x48400200, has group 1 and compare option 2 instead.
    const std::map<std::string, uint32_t> registerImmediate{{"Move", 0x50400001},
                                                            {"Add", 0x50400003},
                                                            {"Or", 0x5040000A},
                                                            {"EQ", 0x48400200},
                                                            {"GE", 0x48400400}};
    struct Words {
        uint32_t op, dst, src;
    };
    // Keyed by the full text, since operands here are of other kinds. In "PlayPLatMK 1 r2",
    // 0x42820000 has bit 23 set for the immediate 1 and bit 22 clear because r2 is a register. In
    // "Add r3 psr4" neither flag is set, and the top bit of the source marks a player status
    // register.
    const std::map<std::string, Words> whole{
        {"JumpTitle 1", {0x21810000, 1, 0}},  {"JumpTitle 2", {0x21810000, 2, 0}},
        {"JumpTitle 3", {0x21810000, 3, 0}},  {"CallTitle 3", {0x21830000, 3, 0}},
        {"JumpObject 2", {0x21800000, 2, 0}}, {"JumpObject 3", {0x21800000, 3, 0}},
        {"PlayPL 2", {0x22800000, 2, 0}},     {"PlayPLatMK 1 r2", {0x42820000, 1, 2}},
        {"LinkMK r3", {0x22050000, 3, 0}},    {"Add r3 psr4", {0x50000003, 3, 0x80000004}},
        {"Resume", {0x01040000, 0, 0}},
    };
    for (const auto& set : stream_.sets)
        for (const auto& page : set.composition.pages)
            for (const auto& group : page.groups)
                for (const auto& b : group.buttons)
                    for (const auto& c : b.commands) {
                        SCOPED_TRACE(c.text);
                        // Splits the text at blanks. A command with fewer operands, such as
                        // "Resume", leaves the remaining strings empty.
                        std::istringstream in(c.text);
                        std::string name, dst, src;
                        in >> name >> dst >> src;
                        Words want{};
                        // Raw commands are written as three hexadecimal words and have no mnemonic
                        // to look up.
                        if (name.rfind("0x", 0) == 0) {
                            // A raw set-system command.
                            want = {uint32_t(std::stoul(name, nullptr, 16)),
                                    uint32_t(std::stoul(dst, nullptr, 16)),
                                    uint32_t(std::stoul(src, nullptr, 16))};
                        } else if (whole.count(c.text)) {
                            // The full text is tried before the mnemonic, and the order matters:
                            // "Add r3 psr4" also begins with a known mnemonic, and std::stoul
                            // would throw on "psr4".
                            want = whole.at(c.text);
                        } else {
                            // A command nobody has worked out fails here, so a new one in a
                            // fixture cannot pass unchecked.
                            ASSERT_TRUE(registerImmediate.count(name) && dst.size() > 1 && dst[0] == 'r')
                                << "no expected words for this command";
                            // "Move r5 7", for example, gives 0x50400001, 5, 7: the register
                            // number without its letter, then the value.
                            want = {registerImmediate.at(name), uint32_t(std::stoul(dst.substr(1))),
                                    uint32_t(std::stoul(src))};
                        }
                        // These words come from the description. The test above compares the same
                        // words with the bytes of the stream, so the two together tie mnemonic to
                        // bytes.
                        EXPECT_EQ(c.op, want.op);
                        EXPECT_EQ(c.dst, want.dst);
                        EXPECT_EQ(c.src, want.src);
                    }
}

// Joins the segments of each object by id, then decodes the result and samples two pixels. An
// object has to be complete within its display set, since the collection starts afresh for each
// one.
TEST_P(IgsFixture, EveryObjectDecodesToItsDescribedSizeAndPixels) {
    for (std::size_t n = 0; n < stream_.sets.size(); ++n) {
        SCOPED_TRACE("set " + std::to_string(n));
        std::map<int, Joined> objects;
        // Ids in the order of their first segments; the map sorts by id and would lose it.
        std::vector<int> order;
        for (const Packet& p : SetPackets(n)) {
            if (p.type != 0x15) continue;
            const int id = int(Be(p.body, 0, 2));
            const bool first = p.body.at(3) & 0x80, last = p.body.at(3) & 0x40;
            Joined& j = objects[id];
            // The first use of an id creates an empty entry, so this catches both a continuation
            // with nothing before it and a second beginning for an object already started.
            EXPECT_EQ(first, j.body.empty()) << "object " << id;
            EXPECT_FALSE(j.closed) << "object " << id;
            if (first) order.push_back(id);
            // After id, version and flags (the first segment's data length,
            // width and height lead its share).
            j.body.insert(j.body.end(), p.body.begin() + 4, p.body.end());
            j.closed = last;
        }
        const auto& described = stream_.sets[n].objects;
        ASSERT_EQ(order.size(), described.size());
        for (std::size_t i = 0; i < described.size(); ++i) {
            const auto& o = described[i];
            SCOPED_TRACE("object " + std::to_string(o.id));
            // Also guarantees that the lookup below finds a joined object and does not create an
            // empty one.
            ASSERT_EQ(order[i], o.id);
            const Joined& j = objects[o.id];
            EXPECT_TRUE(j.closed);
            // Data length, width, height, then the run-length code.
            ASSERT_GE(j.body.size(), 7u);
            // The stated length includes the four bytes of width and height but not its own three.
            // With 100 bytes of run-length code the body is 107 bytes and the length says 104.
            EXPECT_EQ(Be(j.body, 0, 3), j.body.size() - 3);
            ASSERT_EQ(int(Be(j.body, 3, 2)), o.width);
            ASSERT_EQ(int(Be(j.body, 5, 2)), o.height);
            const u32 w = u32(o.width), h = u32(o.height);
            // Filled with a recognisable value so that cells the decoder never wrote do not look
            // like colour 0.
            std::vector<u8> pixels(std::size_t{w} * h, 0xEE);
            EXPECT_EQ(IGRLEDecode(j.body.data() + 7, u32(j.body.size() - 7), pixels.data(), w * h, w, w, h),
                      0x70000u);
            EXPECT_EQ(pixels.front(), o.corner);
            // The centre cell in row order: for 240 by 80 it is 40 * 240 + 120 = 9720. Reaching it
            // needs every earlier row to have come out at the right width.
            EXPECT_EQ(pixels[std::size_t{h} / 2 * w + w / 2], o.middle);
        }
    }
}

// The composition loader reads each joined composition into the model the
// description gives.
TEST_P(IgsFixture, CompositionsReadIntoTheDescribedModel) {
    const std::map<std::string, int> states{
        {"normal", 0}, {"acquisition-point", 1}, {"epoch-start", 2}, {"epoch-continue", 3}};
    for (std::size_t n = 0; n < stream_.sets.size(); ++n) {
        SCOPED_TRACE("set " + std::to_string(n));
        const auto& c = stream_.sets[n].composition;
        const std::vector<uint8_t> body = JoinComposition(SetPackets(n));
        // Starts zeroed and is filled in two steps, identity first and then the pages, both
        // reading from the same joined body.
        tag_InteractiveCompositionSegment ics{};
        ASSERT_EQ(IGReadICSIdentity(body.data(), u32(body.size()), &ics), 0x70000u);
        ASSERT_EQ(IGReadICSPages(body.data(), u32(body.size()), &ics), 0x70000u);
        EXPECT_EQ(ics.videoWidth, c.width);
        EXPECT_EQ(ics.videoHeight, c.height);
        EXPECT_EQ(ics.frameRateCode, c.frameRate);
        EXPECT_EQ(ics.compositionNumber, c.number);
        EXPECT_EQ(ics.compositionState, states.at(c.state));
        EXPECT_EQ(ics.model, c.model);
        // The model keeps time stamps at half the 90 kHz rate, which lets a 33-bit time fit 32
        // bits: 9 s is 810000 in the stream and 405000 here. Compositions without these fields
        // read as 0.
        EXPECT_EQ(ics.compositionTimeout, (c.model & 0x80) ? 0u : u32(c.compositionTimeout >> 1));
        EXPECT_EQ(ics.selectionTimeout, (c.model & 0x80) ? 0u : u32(c.selectionTimeout >> 1));
        // Stays in 90 kHz ticks, unlike the two stamps above: 2 s is 180000.
        EXPECT_EQ(ics.userTimeoutDuration, c.userTimeout);
        ASSERT_EQ(ics.pageCount, c.pages.size());
        for (std::size_t pi = 0; pi < c.pages.size(); ++pi) {
            const auto& want = c.pages[pi];
            const IGPage& page = ics.pages[pi];
            SCOPED_TRACE("page " + std::to_string(want.id));
            EXPECT_EQ(page.pageId, want.id);
            EXPECT_EQ(page.version, want.version);
            EXPECT_EQ(page.uoMask, want.uoMask);
            EXPECT_EQ(page.animationFrameRateCode, want.animationRate);
            EXPECT_EQ(page.defaultSelectedButtonId, want.defaultSelected);
            EXPECT_EQ(page.defaultActivatedButtonId, want.defaultActivated);
            EXPECT_EQ(page.paletteId, want.palette);
            // In-effects and out-effects go through the same checks, and the address of the
            // sequence tells further down which of the two is being looked at.
            for (const auto& [got, described] :
                 {std::pair{&page.inEffects, &want.in}, {&page.outEffects, &want.out}}) {
                ASSERT_EQ(got->windowCount, described->windows.size());
                for (const auto& w : described->windows) {
                    // The loader stores windows by their id, so the lookup is by w.id and not by
                    // the order of the description.
                    const IGWindow& g = got->windows[w.id];
                    EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height}),
                              std::vector<int>({w.x, w.y, w.width, w.height}));
                }
                ASSERT_EQ(got->effectCount, described->effects.size());
                for (std::size_t e = 0; e < described->effects.size(); ++e) {
                    const IGEffect& g = got->effects[e];
                    const auto& d = described->effects[e];
                    EXPECT_EQ(g.duration, d.duration);
                    EXPECT_EQ(g.paletteId, d.palette);
                    // The page id and the direction are not part of an effect in the description;
                    // the loader copies them into each one from where it was found.
                    EXPECT_EQ(g.pageId, want.id);
                    EXPECT_EQ(g.inEffect, got == &page.inEffects ? 1 : 0);
                    ASSERT_EQ(g.objectCount, d.objects.size());
                    for (std::size_t o = 0; o < d.objects.size(); ++o) {
                        const tag_CompositionObject& go = g.objects[o];
                        EXPECT_EQ(std::vector<int>({go.objectId, go.windowId, go.forced, go.x, go.y}),
                                  std::vector<int>({d.objects[o].object, d.objects[o].window,
                                                    d.objects[o].forced, d.objects[o].x, d.objects[o].y}));
                    }
                }
            }
            // The counts are checked fatally at every level, because the loops below index the
            // loader's arrays with the description's sizes.
            ASSERT_EQ(page.groupCount, want.groups.size());
            for (std::size_t gi = 0; gi < want.groups.size(); ++gi) {
                const IGButtonOverlapGroup& group = page.groups[gi];
                EXPECT_EQ(group.defaultValidButtonId, want.groups[gi].defaultValid);
                ASSERT_EQ(group.buttonCount, want.groups[gi].buttons.size());
                for (std::size_t bi = 0; bi < group.buttonCount; ++bi) {
                    const _tag_Button& b = group.buttons[bi];
                    const auto& d = want.groups[gi].buttons[bi];
                    SCOPED_TRACE("button " + std::to_string(d.id));
                    EXPECT_EQ(
                        std::vector<int>({b.buttonId, b.numericSelectValue, b.autoAction, b.x, b.y,
                                          b.upperButtonId, b.lowerButtonId, b.leftButtonId, b.rightButtonId}),
                        std::vector<int>(
                            {d.id, d.numeric, d.autoAction, d.x, d.y, d.up, d.down, d.left, d.right}));
                    EXPECT_EQ(std::vector<int>({b.normalStartObjectId, b.normalEndObjectId, b.normalRepeat,
                                                b.selectedSoundId, b.selectedStartObjectId,
                                                b.selectedEndObjectId, b.selectedRepeat, b.activatedSoundId,
                                                b.activatedStartObjectId, b.activatedEndObjectId}),
                              std::vector<int>({d.normalStart, d.normalEnd, d.normalRepeat, d.selectedSound,
                                                d.selectedStart, d.selectedEnd, d.selectedRepeat,
                                                d.activatedSound, d.activatedStart, d.activatedEnd}));
                    // Page, group and index are not among the button's fields in the stream. The
                    // loader fills them in so that a button can be traced back to its place.
                    EXPECT_EQ(b.pageId, want.id);
                    EXPECT_EQ(b.groupIndex, gi);
                    EXPECT_EQ(b.indexInGroup, bi);
                    ASSERT_EQ(b.commandCount, d.commands.size());
                    for (std::size_t i = 0; i < d.commands.size(); ++i) {
                        // The model keeps commands as 12 raw bytes in stream order, so they are
                        // still big-endian and are read with the same helper as the stream.
                        const std::vector<u8> bytes(b.commands[i], b.commands[i] + 12);
                        EXPECT_EQ(Be(bytes, 0, 4), d.commands[i].op) << d.commands[i].text;
                        EXPECT_EQ(Be(bytes, 4, 4), d.commands[i].dst) << d.commands[i].text;
                        EXPECT_EQ(Be(bytes, 8, 4), d.commands[i].src) << d.commands[i].text;
                    }
                }
            }
        }
        // Releases what the page reader allocated, once per set, since each set has a structure of
        // its own.
        IGFreeICSPages(&ics);
    }
}

// Applies to every TEST_P of the fixture, including the one below, because gtest expands them when
// it is initialised and not at this point.
INSTANTIATE_TEST_SUITE_P(Streams, IgsFixture,
                         testing::Values("menu", "popup", "muxed_popup", "popup_720", "split"));

// Every object a button or an effect names is in the epoch, and every
// neighbour link names a button of the same page.
TEST_P(IgsFixture, ButtonsAndEffectsNameWhatTheEpochHolds) {
    // Lives across the sets: an update within an epoch may name objects that an earlier set
    // delivered.
    std::set<int> objects;
    for (const auto& set : stream_.sets) {
        // A new epoch starts with nothing. The clearing must come before this set's own objects
        // are added, or they would be lost too.
        if (set.composition.state == "epoch-start") objects.clear();
        for (const auto& o : set.objects) objects.insert(o.id);
        for (const auto& page : set.composition.pages) {
            // Collected for the whole page before any link is checked, since a button may name a
            // neighbour that comes later.
            std::set<int> buttons;
            for (const auto& g : page.groups)
                for (const auto& b : g.buttons) buttons.insert(b.id);
            for (const auto* effects : {&page.in, &page.out})
                for (const auto& e : effects->effects)
                    for (const auto& p : e.objects)
                        EXPECT_TRUE(objects.count(p.object)) << "placement " << p.object;
            for (const auto& g : page.groups)
                for (const auto& b : g.buttons) {
                    SCOPED_TRACE("button " + std::to_string(b.id));
                    // A button may name itself, which is how a direction without a neighbour
                    // passes this check.
                    for (int link : {b.up, b.down, b.left, b.right}) EXPECT_TRUE(buttons.count(link)) << link;
                    // Both ends belong to the animation: 5 to 7 checks 5, 6 and 7, and a still
                    // picture with equal ends is checked once.
                    for (int id = b.normalStart; id <= b.normalEnd; ++id)
                        EXPECT_TRUE(objects.count(id)) << id;
                    for (int id = b.selectedStart; id <= b.selectedEnd; ++id)
                        EXPECT_TRUE(objects.count(id)) << id;
                    for (int id = b.activatedStart; id <= b.activatedEnd; ++id)
                        EXPECT_TRUE(objects.count(id)) << id;
                }
        }
    }
}

// Guards the fixtures themselves: if one is regenerated without a feature, the tests that depend
// on it could pass without exercising it, and this one fails instead.
TEST(IgsFixtures, TheStreamsCoverWhatTheDecoderMustHandle) {
    const auto menu = igs_description::Read(kFolder + "/menu.txt");
    const auto popup = igs_description::Read(kFolder + "/popup.txt");
    const auto split = igs_description::Read(kFolder + "/split.txt");
    // Always on with two pages, overlap groups of three, animation; an update
    // of the same epoch; a new epoch with every time-out armed.
    ASSERT_EQ(menu.sets.size(), 3u);
    const auto& first = menu.sets[0].composition;
    // Bit 0x40 of the model marks a pop-up; clear, the menu is always on.
    EXPECT_EQ(first.model & 0x40, 0);
    ASSERT_EQ(first.pages.size(), 2u);
    EXPECT_EQ(first.pages[1].groups.size(), 2u);
    for (const auto& page : first.pages)
        for (const auto& g : page.groups) EXPECT_EQ(g.buttons.size(), 3u);
    EXPECT_TRUE(first.pages[1].groups[0].buttons[0].selectedRepeat);
    EXPECT_EQ(menu.sets[1].composition.state, "normal");
    // The update raises the page's version by one, which sets the changed page apart from a repeat
    // of the old one.
    EXPECT_EQ(menu.sets[1].composition.pages[0].version, first.pages[0].version + 1);
    const auto& epoch = menu.sets[2].composition;
    EXPECT_EQ(epoch.state, "epoch-start");
    EXPECT_NE(epoch.compositionTimeout, 0u);
    EXPECT_NE(epoch.selectionTimeout, 0u);
    EXPECT_NE(epoch.userTimeout, 0u);
    // A pop-up whose first page has in- and out-effects.
    const auto& pop = popup.sets.at(0).composition;
    EXPECT_EQ(pop.model & 0x40, 0x40);
    EXPECT_EQ(pop.pages.at(0).in.effects.size(), 2u);
    EXPECT_EQ(pop.pages.at(0).out.effects.size(), 1u);
    // The same pop-up as a multiplex carries it, each page masking user
    // operations of its own.
    const auto muxed = igs_description::Read(kFolder + "/muxed_popup.txt");
    const auto& inMux = muxed.sets.at(0).composition;
    // Compares the whole byte, so bit 0x80 must be clear too and the two presentation-time
    // time-outs are present in this stream.
    EXPECT_EQ(inMux.model, 0x40);
    ASSERT_EQ(inMux.pages.size(), pop.pages.size());
    EXPECT_NE(inMux.pages[0].uoMask, 0u);
    EXPECT_NE(inMux.pages[1].uoMask, 0u);
    // Different masks make it visible if one page's mask is used for the other.
    EXPECT_NE(inMux.pages[0].uoMask, inMux.pages[1].uoMask);
    // A composition and an object over several packets.
    int ics = 0, ods = 0;
    for (const auto& s : split.sets.at(0).segments) {
        // Counts segments by adding truth values. Two or more in a set mean that its composition
        // was split.
        ics += s.type == "ics";
        // Counts only object segments that another one continues. An object that fits one segment
        // is its own last and adds nothing, so a single hit is enough.
        ods += s.type == "ods" && !s.last;
    }
    EXPECT_GE(ics, 2);
    EXPECT_GE(ods, 1);
}

}  // namespace
