// Elementary-stream selection: the order of the common checks (engine state,
// stream type, parameters, then the remembered status) for every handler, as
// one table, and that a refused command touches no consumer.
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

// Argument tokens standing for records the test owns.
constexpr uintptr_t kSync = 0xF0000001, kVideoAttr = 0xF0000002, kAudioAttr = 0xF0000003, kIds = 0xF0000004,
                    kSubAttr = 0xF0000005;

struct CheckRow {
    const char* name;
    i32 type;   // configured stream type
    i32 state;  // 1 configured, 2 ready, 3 running
    u32 code;
    uintptr_t a[6];
    u32 expected;
    std::vector<std::string> logs;  // each must appear
    std::vector<std::string> absent;
    const char* reached;  // the consumer operation that must (only) run, or null for none
};

const CheckRow kChecks[] = {
    // Primary video, transport stream: state, type and input, with the summary line.
    {"videoTSState",
     4,
     1,
     7,
     {0x1011, 0, 1, kSync, kVideoAttr},
     PE_INVALID_STATE,
     {"peiStrmDemuxVideoTS -- PE_INVALID_STATE", "peiStrmDemuxVideoTS FAILED"},
     {"PE_NOT_SUPPORTED"},
     nullptr},
    {"videoTSTypeReplacesState",
     5,
     1,
     7,
     {0x1011, 0, 1, kSync, kVideoAttr},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxVideoTS -- PE_INVALID_STATE", "peiStrmDemuxVideoTS -- PE_NOT_SUPPORTED",
      "peiStrmDemuxVideoTS FAILED"},
     {},
     nullptr},
    {"videoTSInputFailsAtOnce",
     5,
     1,
     7,
     {0x1011, 1, 1, kSync, kVideoAttr},
     PE_INVALID_PARAM,
     {"peiStrmDemuxVideoTS -- PE_INVALID_STATE", "peiStrmDemuxVideoTS -- PE_NOT_SUPPORTED",
      "peiStrmDemuxVideoTS -- PE_INVALID_PARAM", "peiStrmDemuxVideoTS FAILED"},
     {},
     nullptr},
    {"videoTSInput",
     4,
     2,
     7,
     {0x1011, 1, 1, kSync, kVideoAttr},
     PE_INVALID_PARAM,
     {"peiStrmDemuxVideoTS -- PE_INVALID_PARAM", "peiStrmDemuxVideoTS FAILED"},
     {"PE_INVALID_STATE"},
     nullptr},
    {"videoTSAccepted",
     4,
     2,
     7,
     {0x1011, 0, 1, kSync, kVideoAttr},
     PE_SUCCESS,
     {},
     {"FAILED"},
     "DemuxAddVideoTS"},
    {"videoTSBdav", 17, 2, 7, {0x1011, 0, 1, kSync, kVideoAttr}, PE_SUCCESS, {}, {}, "DemuxAddVideoTS"},
    // Program-stream video: the running main consumer is checked after the parameters.
    {"videoPSTransportType",
     4,
     2,
     5,
     {0xE0, 0, 0, 0, kSync, kVideoAttr},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxVideoPS -- PE_NOT_SUPPORTED"},
     {"FAILED"},
     nullptr},
    {"videoPSInput",
     5,
     2,
     5,
     {0xE0, 0, 2, 0, kSync, kVideoAttr},
     PE_INVALID_PARAM,
     {"peiStrmDemuxVideoPS -- PE_INVALID_PARAM"},
     {},
     nullptr},
    {"videoPSDvdRunning",
     5,
     3,
     5,
     {0xE0, 0, 0, 0, kSync, kVideoAttr},
     PE_INVALID_STATE,
     {"peiStrmDemuxVideoPS -- PE_INVALID_STATE"},
     {},
     nullptr},
    {"videoPSDvdVrRunning",
     6,
     3,
     5,
     {0xE0, 0, 0, 0, kSync, kVideoAttr},
     PE_SUCCESS,
     {},
     {},
     "DemuxAddVideoPS"},
    {"videoPSDvdReady", 5, 2, 5, {0xE0, 0, 0, 0, kSync, kVideoAttr}, PE_SUCCESS, {}, {}, "DemuxAddVideoPS"},
    // An accepted input whose consumer the stream type does not have.
    {"videoPSNoConsumer",
     5,
     2,
     5,
     {0xE0, 0, 1, 0, kSync, kVideoAttr},
     PE_INVALID_STATE,
     {"no consumer for input 1"},
     {},
     nullptr},
    // Secondary video and audio.
    {"secondaryVideoDvd",
     5,
     2,
     9,
     {0x1B00, 0, 1, kSync, kVideoAttr},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxSecondaryVideoTS -- PE_NOT_SUPPORTED", "peiStrmDemuxSecondaryVideoTS FAILED"},
     {},
     nullptr},
    {"secondaryVideoInput",
     4,
     2,
     9,
     {0x1B00, 2, 1, kSync, kVideoAttr},
     PE_INVALID_PARAM,
     {"peiStrmDemuxSecondaryVideoTS -- PE_INVALID_PARAM"},
     {},
     nullptr},
    {"secondaryAudioBdav",
     17,
     2,
     13,
     {0x1A00, 0, 5, kAudioAttr, kSync},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxSecondaryAudioTS -- PE_NOT_SUPPORTED"},
     {"FAILED"},
     nullptr},
    {"secondaryAudioState",
     4,
     1,
     13,
     {0x1A00, 0, 5, kAudioAttr, kSync},
     PE_INVALID_STATE,
     {"peiStrmDemuxSecondaryAudioTS -- PE_INVALID_STATE"},
     {},
     nullptr},
    // Primary audio.
    {"audioTSDvd",
     5,
     2,
     12,
     {0x1100, 0, 5, kAudioAttr, kSync},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxAudioTS -- PE_NOT_SUPPORTED", "peiStrmDemuxAudioTS FAILED"},
     {},
     nullptr},
    {"audioTSInput",
     4,
     2,
     12,
     {0x1100, 3, 5, kAudioAttr, kSync},
     PE_INVALID_PARAM,
     {"peiStrmDemuxAudioTS -- PE_INVALID_PARAM", "peiStrmDemuxAudioTS FAILED"},
     {},
     nullptr},
    {"audioPSBdrom",
     4,
     2,
     10,
     {kIds, 0, 0, 5, kAudioAttr, kSync},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxAudioPS -- PE_NOT_SUPPORTED"},
     {},
     nullptr},
    {"audioPSState",
     5,
     1,
     10,
     {kIds, 0, 0, 5, kAudioAttr, kSync},
     PE_INVALID_STATE,
     {"peiStrmDemuxAudioPS -- PE_INVALID_STATE"},
     {},
     nullptr},
    // Graphics streams.
    {"pgInputIg",
     4,
     2,
     15,
     {0x1200, 2},
     PE_INVALID_PARAM,
     {"peiStrmDemuxPGTS -- PE_INVALID_PARAM"},
     {},
     nullptr},
    {"pgDvd", 5, 2, 15, {0x1200, 0}, PE_NOT_SUPPORTED, {"peiStrmDemuxPGTS -- PE_NOT_SUPPORTED"}, {}, nullptr},
    {"pgBdav", 17, 2, 15, {0x1200, 1}, PE_SUCCESS, {}, {}, "DemuxAddPGTS"},
    {"igInputTs",
     4,
     2,
     17,
     {0x1400, 3},
     PE_INVALID_PARAM,
     {"peiStrmDemuxIGTS -- PE_INVALID_PARAM"},
     {},
     nullptr},
    {"igBdav",
     17,
     2,
     17,
     {0x1400, 0},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxIGTS -- PE_NOT_SUPPORTED"},
     {},
     nullptr},
    {"subtextInputPg",
     4,
     2,
     19,
     {0x1800, 1, 0, 0, kSubAttr},
     PE_INVALID_PARAM,
     {"peiStrmDemuxSubtextTS -- PE_INVALID_PARAM"},
     {},
     nullptr},
    {"subtextBdav",
     17,
     2,
     19,
     {0x1800, 0, 0, 0, kSubAttr},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxSubtextTS -- PE_NOT_SUPPORTED"},
     {},
     nullptr},
    {"subtextMediaMain", 12, 2, 19, {0x1800, 0, 0, 0, kSubAttr}, PE_SUCCESS, {}, {}, "DemuxAddSubTextTS"},
    {"ssSubtextState",
     4,
     1,
     20,
     {0x1800, 3, 0, 0, 1, kSubAttr},
     PE_INVALID_STATE,
     {"peiStrmDemuxSSSubtextTS: -- PE_INVALID_STATE"},
     {"peiStrmDemuxSubtextTS"},
     nullptr},
    {"ssSubtextType",
     12,
     2,
     20,
     {0x1800, 0, 0, 0, 1, kSubAttr},
     PE_NOT_SUPPORTED,
     {"peiStrmDemuxSSSubtextTS: -- PE_NOT_SUPPORTED"},
     {"peiStrmDemuxSubtextTS"},
     nullptr},
    // The removals refuse an unaccepted type at once.
    {"removePGState", 4, 1, 26, {}, PE_INVALID_STATE, {"peiStrmRemovePG -- PE_INVALID_STATE"}, {}, nullptr},
    {"removePGTypeFirst",
     5,
     1,
     26,
     {},
     PE_NOT_SUPPORTED,
     {"peiStrmRemovePG -- PE_INVALID_STATE", "peiStrmRemovePG -- PE_NOT_SUPPORTED"},
     {},
     nullptr},
    {"removePG", 17, 2, 26, {}, PE_SUCCESS, {}, {}, "DemuxRemovePGTS"},
    {"removeIGDvd", 5, 2, 27, {}, PE_NOT_SUPPORTED, {"peiStrmRemoveIG -- PE_NOT_SUPPORTED"}, {}, nullptr},
    {"removeSTState", 12, 1, 28, {}, PE_INVALID_STATE, {"peiStrmRemoveST -- PE_INVALID_STATE"}, {}, nullptr},
    {"removeSubPicBdrom",
     4,
     2,
     25,
     {},
     PE_NOT_SUPPORTED,
     {"peiStrmRemoveSubPic -- PE_NOT_SUPPORTED"},
     {},
     nullptr},
    {"removeSubPic", 6, 2, 25, {}, PE_SUCCESS, {}, {}, "DemuxRemoveSubpicPS"},
    {"removeSecondaryVideoDvd",
     5,
     2,
     22,
     {},
     PE_NOT_SUPPORTED,
     {},
     {"peiStrmRemoveSecondaryVideo --"},
     nullptr},
    {"removeSecondaryVideoState",
     4,
     1,
     22,
     {},
     PE_INVALID_STATE,
     {"peiStrmRemoveSecondaryVideo -- PE_INVALID_STATE"},
     {},
     nullptr},
};

class SelectChecks : public StrmFixture, public ::testing::WithParamInterface<CheckRow> {
protected:
    uintptr_t Resolve(uintptr_t word) {
        switch (word) {
            case kSync:
                return reinterpret_cast<uintptr_t>(&sync_);
            case kVideoAttr:
                return reinterpret_cast<uintptr_t>(&video_);
            case kAudioAttr:
                return reinterpret_cast<uintptr_t>(&audio_);
            case kIds:
                return reinterpret_cast<uintptr_t>(&ids_);
            case kSubAttr:
                return reinterpret_cast<uintptr_t>(&subtitle_);
            default:
                return word;
        }
    }
    _tagPE_ISTREAMCTRL_SYNC sync_{1, 0};
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video_{};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio_{7, 2, 0, 0, 0, 0, 0, 0, 0};
    tagPE_ISTREAMCTRL_STREAM_ID ids_{0xC0, 0};
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES subtitle_{};
};

TEST_P(SelectChecks, CheckOrder) {
    const CheckRow& row = GetParam();
    if (row.state == 1) {
        ASSERT_EQ(Configure(row.type), PE_SUCCESS);
    } else {
        Ready(row.type, row.state == 3);
    }
    TheJournal().Clear();
    LogCapture log;
    EXPECT_EQ(Send(row.code, Resolve(row.a[0]), Resolve(row.a[1]), Resolve(row.a[2]), Resolve(row.a[3]),
                   Resolve(row.a[4]), Resolve(row.a[5])),
              row.expected);
    for (const auto& line : row.logs) EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    for (const auto& line : row.absent) EXPECT_FALSE(log.contains(line)) << line;
    const auto demux = TheJournal().Matching("Demux");
    if (row.reached) {
        bool found = false;
        for (const auto& line : demux) found |= line.find(row.reached) != std::string::npos;
        EXPECT_TRUE(found) << row.reached;
    } else {
        EXPECT_TRUE(demux.empty()) << demux.front();
    }
    EXPECT_EQ(h->EngineState.load(), row.state);
}

INSTANTIATE_TEST_SUITE_P(Handlers, SelectChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ctrl2_test
