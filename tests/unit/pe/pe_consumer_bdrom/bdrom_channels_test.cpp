// The BD-ROM consumer's graphics streams on the stand-in packet channels with
// the real PG and IG decoders: the callbacks' notices, selection and
// re-selection, the failures that leave a kind deselected, the dependent-view
// channels, removal, the routing of each view's packets, and the
// text-subtitle decoder of input 3.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bdrom_channels_rig.h"
#include "fixtures/igs_description.h"
#include "recorders/log_capture.h"
#include "fixtures/media_files.h"
#include "oracles/pgs_oracle.h"
#include "textst/textst.h"

namespace {

using bdch::Bytes;
using bdch::ChannelRig;
using bdch::ChannelRigSetup;
using standin::decode::PacketRecord;
using standin::decode::Packets;

// PID of the PG stream inside the fixture clip that the routing test feeds, so it cannot be
// changed alone: the channels would then filter out the clip's segments. Other tests add 1 to it
// for a second stream.
constexpr u16 kPgPid = 0x1200;
// Free to choose, unlike the PG value, because the IG routing test writes its own source packets
// with this PID. It has to stay within 13 bits even after the tests add 1.
constexpr u16 kIgPid = 0x1400;

// Returns copies taken at the moment of the call. A test has to call it again after each selection
// or removal, since a vector fetched earlier does not follow the channel's later state.
std::vector<PacketRecord> OpenChannels() {
    std::vector<PacketRecord> open;
    for (const PacketRecord& p : Packets())
        if (p.open) open.push_back(p);
    return open;
}

// Keeps the order in which the PIDs were bound, which the re-selection tests compare. The stream
// id of each binding is checked on the way, so a caller gets that check without asking for it.
std::vector<u16> PidsOf(const PacketRecord& p) {
    std::vector<u16> pids;
    for (const auto& b : p.bindings) {
        EXPECT_EQ(b.stream_id, 0);
        pids.push_back(b.pid);
    }
    return pids;
}

// Matches by substring over the whole call log, which keeps growing during a test. Callers
// therefore take a count before the step and compare the difference, not the absolute number.
size_t CallCount(const std::string& fragment) {
    size_t n = 0;
    for (const std::string& line : standin::decode::CallLog())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// ---- the callbacks -------------------------------------------------------------

TEST(BdromPacketCallbacks, PostReadyAndOverflowToTheContextsQueueAndIgnoreANullContext) {
    // Constructed before the queue is created and asked again after the queue is deleted, so that
    // the queue itself lies inside the measured span.
    OsLeakCheck leaks;
    // Room for four messages, one for each callback call below. If a null context did post
    // something, it would show up in the count instead of being lost to a full queue.
    const u32 queue = OS_MsgQCreate(4, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
    // The first two members are null, so the callbacks must manage with the queue alone; following
    // either pointer would crash the test.
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT context{nullptr, nullptr, queue};
    EXPECT_EQ(cPEConsumer_PacketReadyCb(&context), 0);
    EXPECT_EQ(cPEConsumer_PacketOverflowCb(&context), 0);
    EXPECT_EQ(cPEConsumer_PacketReadyCb(nullptr), 0);
    EXPECT_EQ(cPEConsumer_PacketOverflowCb(nullptr), 0);
    // Four calls but two messages: the two calls with a null context added nothing. The count has
    // to be read before the loop empties the queue.
    ASSERT_EQ(OS_MsgQNumMsgs(queue), 2);
    // The codes are listed in posting order, because the queue hands the messages out first in,
    // first out.
    for (const u32 code : {PE_CONSUMER_EVENT_PACKET_READY, PE_CONSUMER_EVENT_PACKET_OVERFLOW}) {
        tagPE_CONSUMER_BDVD_EVENT message{};
        ASSERT_EQ(OS_MsgQReceive(queue, &message, sizeof message, OS_NO_WAIT), 0);
        EXPECT_EQ(message.code, code);
        // The message carries the address of the caller's context, not a copy, so the context has
        // to outlive any message still queued.
        EXPECT_EQ(message.argument, &context);
    }
    OS_MsgQDelete(queue);
    leaks.expectNothingLeft();
}

// ---- the two kinds, driven through one table -------------------------------------

struct Kind {
    const char* name;
    bool ig;
    u16 pid;
    // The last argument chooses the call: true selects the stereo base view, which runs the
    // decoder on two planes, false the plain stream.
    std::function<u32(cPEConsumer_BDROM&, long, void*, bool)> select;
    std::function<u32(cPEConsumer_BDROM&)> remove;
    // Writes the PID to the first pointer and the active flag to the second.
    std::function<u32(cPEConsumer_BDROM&, int*, int*)> get;
};

const Kind kPg{"PG",
               false,
               kPgPid,
               [](cPEConsumer_BDROM& c, long pid, void* d, bool ss) {
                   // The two calls differ in their PID type, hence the cast to int for the plain
                   // one. The table passes long so that one signature serves both.
                   return ss ? c.DemuxAddSSBasePGTS(pid, d) : c.DemuxAddPGTS(static_cast<int>(pid), d);
               },
               [](cPEConsumer_BDROM& c) { return c.DemuxRemovePGTS(); },
               [](cPEConsumer_BDROM& c, int* pid, int* active) { return c.DemuxGetPGTS(pid, active); }};
const Kind kIg{"IG",
               true,
               kIgPid,
               [](cPEConsumer_BDROM& c, long pid, void* d, bool ss) {
                   return ss ? c.DemuxAddSSBaseIGTS(pid, d) : c.DemuxAddIGTS(static_cast<int>(pid), d);
               },
               [](cPEConsumer_BDROM& c) { return c.DemuxRemoveIGTS(); },
               [](cPEConsumer_BDROM& c, int* pid, int* active) { return c.DemuxGetIGTS(pid, active); }};

// Builds a decoder of the tested kind and none of the other. Each channel in OpenChannels()
// therefore belongs to that kind, and the tests can check plain counts.
ChannelRigSetup SetupFor(const Kind& kind, _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN,
                         bool twoPlanes = false) {
    ChannelRigSetup s;
    s.input = input;
    s.pg = !kind.ig;
    s.ig = kind.ig;
    s.twoPlanes = twoPlanes;
    return s;
}
// The decoder the rig created, as opposed to HeldDecoder(), which gives the handle the consumer
// has stored. Comparing the two shows whether a selection took or dropped the decoder.
void* DecoderOf(const Kind& kind, ChannelRig& rig) {
    return kind.ig ? static_cast<void*>(rig.ig) : static_cast<void*>(rig.pg);
}
void* HeldDecoder(const Kind& kind, cPEConsumer_BDROM& c) {
    return kind.ig ? static_cast<void*>(c.m_hIGDecoder.load()) : static_cast<void*>(c.m_hPGDecoder.load());
}
// The IG state is read straight from the decoder's structure, the PG state through its API call.
// The handle must be a real decoder, so this may not be used on gUntouched.
bool Running(const Kind& kind, void* decoder) {
    return kind.ig ? static_cast<tag_IGInfo*>(decoder)->state == IG_STATE_RUNNING
                   : PGGetState(static_cast<tag_PGInfo*>(decoder)) == PG_STATE_RUNNING;
}
// A handle a re-selection must ignore: the consumer may neither store nor
// call it (only one PG decoder exists at a time).
alignas(64) u8 gUntouched[4096];

// Checks the getter, the stored PID, the decoder handle and the channel pointer together, because
// a partial clean-up could leave one of them behind. It expects no open channel at all, so it does
// not fit a state where a dependent channel is still open.
void ExpectDeselected(const Kind& kind, cPEConsumer_BDROM& c) {
    // 77 is neither a valid flag nor the expected answer, so the check on active fails if the
    // getter leaves its output unwritten.
    int pid = 77, active = 77;
    EXPECT_EQ(kind.get(c, &pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(kind.ig ? c.m_IGPid : c.m_PGPid, -1);
    EXPECT_EQ(HeldDecoder(kind, c), nullptr);
    EXPECT_EQ(kind.ig ? c.m_pIGPacket.load() : c.m_pPGPacket.load(), nullptr);
    EXPECT_TRUE(OpenChannels().empty());
}

class BdromGraphicsKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(BdromGraphicsKinds, ReselectionKeepsTheFirstDecoderAndAddsThePidToTheSameChannel) {
    const Kind& kind = GetParam();
    // An input other than the main one makes the index check meaningful: the playback index is the
    // input plus one, here 1 + 1 = 2.
    ChannelRig rig(SetupFor(kind, PE_ISTREAMCTRL_INPUT_PG));
    cPEConsumer_BDROM& c = *rig.consumer;
    void* first = DecoderOf(kind, rig);
    void* second = gUntouched;

    ASSERT_EQ(kind.select(c, kind.pid, first, false), PE_SUCCESS);
    std::vector<PacketRecord> open = OpenChannels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].index, 2u) << "input 1 filters playback 2";
    EXPECT_EQ(open[0].buffer_size, 512u * 1024);
    EXPECT_TRUE(open[0].started);
    EXPECT_EQ(PidsOf(open[0]), std::vector<u16>{kind.pid});
    EXPECT_TRUE(Running(kind, first));
    int pid = 0, active = 0;
    EXPECT_EQ(kind.get(c, &pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(pid, kind.pid);

    // The baseline is taken after the first selection, so that stops logged while the decoder and
    // channel were set up are not counted.
    const size_t stopsBefore = CallCount("bdvd_packet_stop");
    ASSERT_EQ(kind.select(c, kind.pid + 1, second, false), PE_SUCCESS);
    open = OpenChannels();
    ASSERT_EQ(open.size(), 1u) << "the channel is re-used, not reopened";
    // Packets() also lists closed channels. A close followed by a reopen would still leave one
    // open channel but two records here.
    EXPECT_EQ(Packets().size(), 1u);
    // Both PIDs stay bound, the older one first, while the getter further down reports just the
    // newer. For PG that is 0x1200 and 0x1201 on the channel, and 0x1201 from the getter.
    EXPECT_EQ(PidsOf(open[0]), (std::vector<u16>{kind.pid, static_cast<u16>(kind.pid + 1)}));
    EXPECT_TRUE(open[0].started);
    // Exactly one stop, together with the started flag above, shows that the channel is halted for
    // the new binding and then started again.
    EXPECT_EQ(CallCount("bdvd_packet_stop"), stopsBefore + 1);
    EXPECT_EQ(HeldDecoder(kind, c), first) << "the second handle is ignored";
    EXPECT_TRUE(Running(kind, first)) << "stopped and run again";
    EXPECT_EQ(kind.get(c, &pid, &active), PE_SUCCESS);
    EXPECT_EQ(pid, kind.pid + 1);

    EXPECT_EQ(kind.remove(c), PE_SUCCESS);
    ExpectDeselected(kind, c);
    EXPECT_FALSE(Running(kind, first)) << "removal stops the decoder";
}

struct Failure {
    const char* name;
    u32 result;
    // May be empty for cases that need no preparation, so the loop tests it before calling.
    std::function<void(ChannelRig&)> arrange;  // before the selection
    // Set per case, since one case needs a bad PID: 0x2000 is one above 0x1FFF, the largest value
    // a 13-bit PID can hold.
    long pid;
    bool nullDecoder;
    bool stereo;
};

TEST_P(BdromGraphicsKinds, EveryFailedSelectionLeavesTheKindDeselectedAndTheNextStartsClean) {
    const Kind& kind = GetParam();
    const std::vector<Failure> failures = {
        {"null decoder", PE_NULL_POINTER, nullptr, kind.pid, true, false},
        {"unconfigured consumer", PE_INVALID_STATE, [](ChannelRig& r) { r.consumer->m_ConsumerState = 0; },
         kind.pid, false, false},
        // The platform refuses the binding: the channel is started all the same,
        // then the selection cleans up.
        {"PID binding refused", PE_FAILURE, nullptr, 0x2000, false, false},
        {"stereo run of a one-plane decoder", PE_FAILURE, nullptr, kind.pid, false, true},
        // Inputs beyond 199 open on playback index 0, which the platform refuses.
        {"no channel for the input", PE_FAILURE, [](ChannelRig& r) { r.consumer->m_Input = 200; }, kind.pid,
         false, false},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // A new rig per case keeps the damage of one arrangement out of the next. It has a single
        // plane, which is what makes the stereo case fail.
        ChannelRig rig(SetupFor(kind));
        cPEConsumer_BDROM& c = *rig.consumer;
        // Saved before the arrangement runs, because two of the cases overwrite these members
        // directly to provoke the failure.
        const i32 state = c.m_ConsumerState.load();
        const _tagPE_ISTREAMCTRL_INPUT input = c.m_Input;
        if (f.arrange) f.arrange(rig);
        const size_t startsBefore = CallCount("bdvd_packet_start");
        EXPECT_EQ(kind.select(c, f.pid, f.nullDecoder ? nullptr : DecoderOf(kind, rig), f.stereo), f.result);
        // Restored before the checks and the second selection: with state 0 that selection would
        // be refused, and the rig's destructor would skip removing the streams and resetting the
        // consumer.
        c.m_ConsumerState = state;
        // With input 200 left in place the next selection would fail again for lack of a channel,
        // and so prove nothing about the clean-up.
        c.m_Input = input;
        ExpectDeselected(kind, c);
        if (f.pid == 0x2000) {
            EXPECT_EQ(CallCount("bdvd_packet_start"), startsBefore + 1);
        }

        // Uses the same consumer that just failed, so leftovers such as a stored handle or a
        // half-open channel would show up here.
        ASSERT_EQ(kind.select(c, kind.pid, DecoderOf(kind, rig), false), PE_SUCCESS);
        EXPECT_EQ(HeldDecoder(kind, c), DecoderOf(kind, rig));
        ASSERT_EQ(OpenChannels().size(), 1u);
        // Just the good PID is bound. After the refused 0x2000 case this also shows that nothing
        // of the earlier attempt was carried over.
        EXPECT_EQ(PidsOf(OpenChannels()[0]), std::vector<u16>{kind.pid});
    }
}

TEST_P(BdromGraphicsKinds, DependentChannelFeedsItsDecoderWithoutRunningItAndOutlivesTheBaseStream) {
    const Kind& kind = GetParam();
    // Two planes are needed because the base stream is later selected in stereo, which a one-plane
    // decoder refuses.
    ChannelRig rig(SetupFor(kind, PE_ISTREAMCTRL_INPUT_MAIN, true));
    cPEConsumer_BDROM& c = *rig.consumer;
    void* decoder = DecoderOf(kind, rig);
    auto dependent = [&](long pid, void* d) {
        return kind.ig ? c.DemuxAddSSDependentIGTS(pid, d) : c.DemuxAddSSDependentPGTS(pid, d);
    };
    auto removeDependent = [&](bool close) {
        return kind.ig ? c.DemuxRemoveDependentIGTS(close) : c.DemuxRemoveDependentPGTS(close);
    };
    auto dependentChannel = [&] {
        return kind.ig ? c.m_pIGDependentPacket.load() : c.m_pPGDependentPacket.load();
    };

    EXPECT_EQ(dependent(kind.pid, nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(OpenChannels().empty());
    ASSERT_EQ(dependent(kind.pid, decoder), PE_SUCCESS);
    EXPECT_FALSE(Running(kind, decoder)) << "a dependent selection runs no decoder";
    EXPECT_EQ(HeldDecoder(kind, c), nullptr) << "nor takes its handle";
    // active starts at 7 so that the 0 expected below must have been written by the getter.
    int pid = 0, active = 7;
    EXPECT_EQ(kind.get(c, &pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 0) << "only the base channel counts as the selected stream";

    // The base stream joins after the dependent one and uses the same PID, yet it gets a channel
    // of its own, so the two can be removed separately.
    ASSERT_EQ(kind.select(c, kind.pid, decoder, true), PE_SUCCESS);
    EXPECT_EQ(OpenChannels().size(), 2u);
    EXPECT_EQ(kind.remove(c), PE_SUCCESS);
    // The decoder stops although the dependent channel stays open and started, so its run state
    // follows the base stream alone.
    EXPECT_FALSE(Running(kind, decoder));
    std::vector<PacketRecord> open = OpenChannels();
    ASSERT_EQ(open.size(), 1u) << "removing the base stream leaves the dependent channel";
    EXPECT_TRUE(open[0].started);
    EXPECT_NE(dependentChannel(), nullptr);

    // Stopped without closing: open, bindings kept; the next selection adds one.
    EXPECT_EQ(removeDependent(false), PE_SUCCESS);
    open = OpenChannels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(open[0].started);
    ASSERT_EQ(dependent(kind.pid + 1, decoder), PE_SUCCESS);
    open = OpenChannels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open[0].started);
    // The PID from before the stop is still bound, so a stop without closing followed by a new
    // selection adds streams up and does not replace them.
    EXPECT_EQ(PidsOf(open[0]), (std::vector<u16>{kind.pid, static_cast<u16>(kind.pid + 1)}));
    EXPECT_EQ(removeDependent(true), PE_SUCCESS);
    EXPECT_TRUE(OpenChannels().empty());
    EXPECT_EQ(dependentChannel(), nullptr);
    EXPECT_EQ(removeDependent(true), PE_SUCCESS) << "no channel: nothing to do";

    // Forced by hand after both channels are closed. The calls below are refused in this state, so
    // a channel still open here could not be removed by them.
    c.m_ConsumerState = 0;
    EXPECT_EQ(dependent(kind.pid, decoder), PE_INVALID_STATE);
    EXPECT_EQ(removeDependent(true), PE_INVALID_STATE);
    EXPECT_EQ(kind.remove(c), PE_INVALID_STATE);
    // Must be non-zero again before the rig goes away, because its destructor removes the streams
    // and resets the consumer just in that case.
    c.m_ConsumerState = 1;
}

// The generator makes the test names end in PG or IG instead of a number. Kind names must
// therefore be unique and free of spaces, as the test library requires.
INSTANTIATE_TEST_SUITE_P(Kinds, BdromGraphicsKinds, ::testing::Values(kPg, kIg),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BdromIgSelection, OnlyThePreloadedIgInputSynchronisesItsDecoder) {
    for (const auto& [input, flag] : std::vector<std::pair<_tagPE_ISTREAMCTRL_INPUT, u32>>{
             {PE_ISTREAMCTRL_INPUT_MAIN, 0}, {PE_ISTREAMCTRL_INPUT_PG, 0}, {PE_ISTREAMCTRL_INPUT_IG, 1}}) {
        SCOPED_TRACE(input);
        ChannelRig rig(SetupFor(kIg, input));
        // Starts from the opposite value, so the selection has to write the flag in both
        // directions. For the main input it is set to 1 and must come back as 0.
        rig.ig->synchronize = 1 - flag;
        ASSERT_EQ(rig.consumer->DemuxAddIGTS(kIgPid, rig.ig), PE_SUCCESS);
        EXPECT_EQ(rig.ig->synchronize.load(), flag);
        EXPECT_EQ(OpenChannels().at(0).index, static_cast<u32>(input) + 1);
    }
}

// ---- routing: what each view's parser receives -------------------------------------

TEST(BdromPacketRouting, PgSetsOfTheClipReachBothViewsAsTheUnsplitStreamHasThem) {
    const std::string folder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);
    const Bytes clip = media::ReadFile(folder + "/display_sets.m2ts");
    const Bytes pes = media::ReadFile(folder + "/display_sets.pes");
    ASSERT_FALSE(clip.empty()) << "no PG fixture clip";
    ASSERT_FALSE(pes.empty());
    // What a decoder's base view makes of the unsplit stream (only one PG
    // decoder exists at a time: made before the rig's).
    std::vector<bdch::Unit> want;
    {
        // Lives in its own block: the reference decoder is deleted and its layer released before
        // the rig below creates its PG decoder.
        PgRig layer;
        tag_PGInfo* reference = nullptr;
        ASSERT_EQ(layer.create(&reference), PG_STATUS_OK);
        // The parse task is ended before the decoder runs; otherwise it would take units from the
        // queue before TakePgUnits() could read them.
        EndParseTask(reference->parsers[0]);
        ASSERT_EQ(PGRun(reference, 0), PG_STATUS_OK);
        EXPECT_EQ(PGAddData(reference, pes.data(), static_cast<u32>(pes.size()), 0), PG_STATUS_OK);
        want = bdch::TakePgUnits(reference->parsers[0]);
        EXPECT_EQ(PGStop(reference), PG_STATUS_OK);
        EXPECT_EQ(PGDelete(reference), PG_STATUS_OK);
    }
    // Guards the comparison below: with an empty or nearly empty reference, equal lists would say
    // little about the routing.
    ASSERT_GE(want.size(), 20u);
    ChannelRig rig(SetupFor(kPg, PE_ISTREAMCTRL_INPUT_MAIN, true));

    // Both tasks have to end before the selection, since that is what runs the decoder. The units
    // then stay queued per view until the test collects them.
    EndParseTask(rig.pg->parsers[0]);
    EndParseTask(rig.pg->parsers[1]);
    ASSERT_EQ(rig.consumer->DemuxAddSSBasePGTS(kPgPid, rig.pg), PE_SUCCESS);
    // Same PID as the base channel, so each of the two channels filters the complete stream and
    // both views can be held against one reference.
    ASSERT_EQ(rig.consumer->DemuxAddSSDependentPGTS(kPgPid, rig.pg), PE_SUCCESS);
    rig.Feed(clip);
    // Feed() returns once the playback has read the input, which can be before the consumer has
    // passed everything on. The queues are complete only when each channel has its bytes back.
    ASSERT_TRUE(ChannelRig::AllReleased());
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(view == 0 ? "base view" : "dependent view");
        const std::vector<bdch::Unit> got = bdch::TakePgUnits(rig.pg->parsers[view]);
        ASSERT_EQ(got.size(), want.size());
        // The muxer moves the time stamps; the segments are the stream's.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].bytes, want[i].bytes) << "unit " << i;
    }
    for (const PacketRecord& p : OpenChannels()) {
        EXPECT_EQ(p.released, p.bytes);
        // A batch the decoder refused would also be given back, so the released count alone would
        // not reveal a loss.
        EXPECT_EQ(p.dropped_batches, 0u);
    }
}

TEST(BdromPacketRouting, IgSegmentsReachBothViewsAndARefusingDecoderStillFreesTheChannel) {
    const Bytes pes = media::ReadFile(igs_description::Folder(METANAV_FIXTURES_DIR) + "/menu.pes");
    ASSERT_FALSE(pes.empty()) << "no IG fixture stream";
    const Bytes packets = bdch::SourcePackets(pes, kIgPid);
    ChannelRig rig(SetupFor(kIg, PE_ISTREAMCTRL_INPUT_MAIN, true));

    tag_IGInfo* reference = nullptr;
    // The reference exists beside the rig's own IG decoder, which the PG test cannot do, so no
    // separate block is needed here.
    ASSERT_EQ(rig.igRig->create(&reference), IG_STATUS_OK);
    IgEndParseTask(reference, reference->parsers[0]);
    ASSERT_EQ(IGRun(reference, false), IG_STATUS_OK);
    ASSERT_EQ(IGAddData(reference, pes.data(), static_cast<u32>(pes.size()), false), IG_STATUS_OK);
    const std::vector<bdch::Unit> want = bdch::TakeIgUnits(reference->parsers[0]);
    EXPECT_EQ(IGStop(reference), IG_STATUS_OK);
    EXPECT_EQ(IGDelete(reference), IG_STATUS_OK);
    ASSERT_GE(want.size(), 10u);

    IgEndParseTask(rig.ig, rig.ig->parsers[0]);
    IgEndParseTask(rig.ig, rig.ig->parsers[1]);
    ASSERT_EQ(rig.consumer->DemuxAddSSBaseIGTS(kIgPid, rig.ig), PE_SUCCESS);
    ASSERT_EQ(rig.consumer->DemuxAddSSDependentIGTS(kIgPid, rig.ig), PE_SUCCESS);
    rig.Feed(packets);
    ASSERT_TRUE(ChannelRig::AllReleased());
    // Whole units are compared, time stamps included. SourcePackets() copies the PES bytes
    // unchanged, so the stamps match, unlike in the PG test with its muxed clip. This also empties
    // the queue for the check at the end.
    EXPECT_EQ(bdch::TakeIgUnits(rig.ig->parsers[0]), want);
    EXPECT_EQ(bdch::TakeIgUnits(rig.ig->parsers[1]), want);

    // A stopped decoder takes nothing: each batch is dropped and given back.
    ASSERT_EQ(IGStop(rig.ig), IG_STATUS_OK);
    // Batch counts are cumulative, so the second feed is measured as a difference. The positions
    // match those read later because no channel is opened or closed in between.
    std::vector<u64> before;
    for (const PacketRecord& p : OpenChannels()) before.push_back(p.batches);
    rig.Feed(packets);
    ASSERT_TRUE(ChannelRig::AllReleased());
    const std::vector<PacketRecord> open = OpenChannels();
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(open.size(), 2u);
    for (size_t i = 0; i < open.size(); ++i) {
        // As many batches arrive as the reference has units, so the channels go on delivering
        // although the decoder refuses the data.
        EXPECT_EQ(open[i].batches - before[i], want.size());
        EXPECT_EQ(open[i].released, open[i].bytes);
    }
    EXPECT_TRUE(bdch::TakeIgUnits(rig.ig->parsers[0]).empty());
}

TEST(BdromPacketRouting, ANoticeOfAClosedChannelTouchesNothing) {
    ChannelRig rig(SetupFor(kPg));
    cPEConsumer_BDROM& c = *rig.consumer;
    ASSERT_EQ(c.DemuxAddPGTS(kPgPid, rig.pg), PE_SUCCESS);
    // Copied by value before the removal, so that the next check can show that closing the channel
    // leaves the pointer in the context as it was.
    const tagPE_CONSUMER_BDVD_PACKET_CONTEXT stale = c.m_PGPacketContext;
    ASSERT_EQ(c.DemuxRemovePGTS(), PE_SUCCESS);
    ASSERT_EQ(c.m_PGPacketContext.packet, stale.packet) << "the context still names the closed channel";
    // Installed before the late notices, so that a complaint about a packet call on the closed
    // channel would be captured.
    LogCapture log;
    const u64 before = OS_GetTicks64();
    // Called directly, in place of a notice that was queued before the removal and is handled
    // after it.
    EXPECT_EQ(c.bdvdPacketReady(&c.m_PGPacketContext), PE_SUCCESS);
    EXPECT_EQ(c.bdvdPacketReady(nullptr), PE_SUCCESS);
    EXPECT_LT(OS_GetTicks64() - before, 50000u) << "no wait for a channel that cannot signal again";
    EXPECT_FALSE(log.contains("not an open packet channel")) << log.text();
}

// ---- the text-subtitle decoder of input 3 -------------------------------------------

class BdromSubText : public ::testing::Test {
protected:
    void SetUp() override {
        ChannelRigSetup s;
        s.input = PE_ISTREAMCTRL_INPUT_TS;
        rig = std::make_unique<ChannelRig>(s);
        // Created after the rig because it needs the platform the rig brings up. The text decoder
        // draws on this object's layer; no PG decoder is made.
        layer = std::make_unique<PgRig>();
        ASSERT_EQ(TextSTCreate(&first, 1920, 1080, layer->dfb, layer->layer, 0, 0), 0);
    }
    // The decoders go before the platform the rig brought up.
    void TearDown() override {
        // The consumer lets go of the decoder before it is deleted below, since a failed assertion
        // can end a test with the stream still selected. In state 0 the call would be refused, so
        // it is skipped.
        if (rig->consumer->m_ConsumerState.load() != 0) (void)rig->consumer->DemuxRemoveSubTextTS();
        if (first) {
            (void)TextSTStop(first);
            EXPECT_EQ(TextSTDelete(first), 0);
        }
        layer.reset();
        rig.reset();
    }
    std::unique_ptr<ChannelRig> rig;
    std::unique_ptr<PgRig> layer;
    // Owned by the fixture. It stays null if creation fails, which TearDown() checks before
    // stopping and deleting it.
    void* first = nullptr;
    // A handle the second selection must ignore: never stored nor called.
    alignas(64) u8 second[4096] = {};
};

TEST_F(BdromSubText, OnlyInputThreeTakesADecoderAndKeepsTheFirstUntilRemoved) {
    cPEConsumer_BDROM& c = *rig->consumer;
    int pid = 0, active = 7;
    EXPECT_EQ(c.DemuxGetSubTextTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(c.DemuxAddSubTextTS(0x1800, nullptr, nullptr), PE_NULL_POINTER);

    ASSERT_EQ(c.DemuxAddSubTextTS(0x1800, first, nullptr), PE_SUCCESS);
    EXPECT_EQ(c.DemuxGetSubTextTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(pid, 0x1800);
    // A stream loaded and running, as input 3's preload leaves it.
    const Bytes clip = media::ReadFile(std::string(METANAV_FIXTURES_DIR) + "/bdmv/subtitles/styles.m2ts");
    ASSERT_FALSE(clip.empty()) << "no text-subtitle fixture clip";
    // The data goes straight into the decoder and through no packet channel, because the aim is
    // just a loaded decoder that can run.
    ASSERT_EQ(TextSTAddDataTS(first, clip.data(), static_cast<u32>(clip.size())), 0);
    ASSERT_EQ(TextSTLoad(first), 0);
    ASSERT_EQ(TextSTRun(first), 0);
    // Makes the stopped state expected after the second selection meaningful: the decoder was
    // running immediately before.
    ASSERT_EQ(TextSTGetState(first), TEXTST_STATE_RUNNING);

    // A second selection stops the first decoder and keeps it.
    ASSERT_EQ(c.DemuxAddSubTextTS(0x1801, second, nullptr), PE_SUCCESS);
    EXPECT_EQ(c.m_hTextSTDecoder.load(), first);
    EXPECT_EQ(TextSTGetState(first), TEXTST_STATE_STOPPED);
    EXPECT_EQ(c.DemuxGetSubTextTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(pid, 0x1801);

    // Stopped and flushed: nothing is left to run.
    EXPECT_EQ(TextSTRun(first), -2);
    EXPECT_EQ(c.DemuxRemoveSubTextTS(), PE_SUCCESS);
    // The decoder can still be queried after the removal: the consumer drops its handle but does
    // not delete the object.
    EXPECT_EQ(TextSTGetState(first), TEXTST_STATE_STOPPED);
    EXPECT_EQ(c.m_hTextSTDecoder.load(), nullptr);
    EXPECT_EQ(c.m_TextSTPid, -1);
    EXPECT_EQ(c.DemuxGetSubTextTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(c.DemuxRemoveSubTextTS(), PE_SUCCESS) << "nothing selected: nothing to do";

    // The other inputs carry no text-subtitle stream; state 0 refuses both calls.
    for (const _tagPE_ISTREAMCTRL_INPUT input :
         {PE_ISTREAMCTRL_INPUT_MAIN, PE_ISTREAMCTRL_INPUT_PG, PE_ISTREAMCTRL_INPUT_IG}) {
        // Written directly into the same consumer, which has nothing selected at this point, so
        // each refusal depends on the input alone.
        c.m_Input = input;
        EXPECT_EQ(c.DemuxAddSubTextTS(0x1800, first, nullptr), PE_NOT_SUPPORTED) << "input " << input;
    }
    // Put back before the state checks, so that they are made on an input which does take text
    // subtitles.
    c.m_Input = PE_ISTREAMCTRL_INPUT_TS;
    // None of the three refused calls stored the handle they were given.
    EXPECT_EQ(c.m_hTextSTDecoder.load(), nullptr);
    c.m_ConsumerState = 0;
    EXPECT_EQ(c.DemuxAddSubTextTS(0x1800, first, nullptr), PE_INVALID_STATE);
    EXPECT_EQ(c.DemuxRemoveSubTextTS(), PE_INVALID_STATE);
    // Needed by both TearDown() and the rig's destructor, which skip their clean-up of the
    // consumer while the state is 0.
    c.m_ConsumerState = 1;
}

}  // namespace
