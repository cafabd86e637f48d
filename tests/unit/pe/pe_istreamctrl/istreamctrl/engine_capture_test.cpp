// The capture and image commands of the command task (63 open a program
// stream's capture, 65 close it, 66 decode an image) in each engine state and
// stream type: what is refused with which status and line, and which main
// consumer operation runs otherwise.
#include "config_fixture.h"
#include "recorders/log_capture.h"

namespace ctrl2_test {
namespace {

using EngineCapture = StrmFixture;
using Lines = std::vector<std::string>;

enum class State { Configured, Ready, Running };

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kTypes[] = {
    PE_ISTREAMCTRL_STREAM_TYPE_DVD, PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, PE_ISTREAMCTRL_STREAM_TYPE_BDAV,
    PE_ISTREAMCTRL_STREAM_TYPE_BDROM};

const char* StateName(State s) {
    return s == State::Configured ? "configured" : s == State::Ready ? "ready" : "running";
}

// 63, 65 and 66 against every stream type in every state the engine can be
// in with a main consumer.
TEST_F(EngineCapture, CommandsByStateAndStreamType) {
    int buffer = 0, context = 0;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{&buffer, 4, 1, 1};
    const auto record = reinterpret_cast<uintptr_t>(&image);
    for (const auto type : kTypes)
        for (const State state : {State::Configured, State::Ready, State::Running}) {
            SCOPED_TRACE(testing::Message() << "stream type " << type << ", " << StateName(state));
            if (state == State::Configured) {
                ASSERT_EQ(Configure(type), PE_SUCCESS);
                TheJournal().Clear();
            } else {
                Ready(type, state == State::Running);
            }
            const bool ready = state != State::Configured;
            const bool programStream = type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR;
            const bool transportStream = type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV;
            {
                LogCapture log;
                const u32 expected = !programStream ? PE_NOT_SUPPORTED
                                     : !ready       ? PE_INVALID_STATE
                                                    : PE_SUCCESS;
                EXPECT_EQ(Send(63, 0xE0, 0xFFFFFFFF, 0, 0, record), expected);
                EXPECT_EQ(log.contains("peiStrmOpenCaptureVideoPS -- PE_NOT_SUPPORTED"), !programStream);
                EXPECT_EQ(log.contains("peiStrmOpenCaptureVideoPS -- PE_INVALID_STATE"), !ready);
                EXPECT_EQ(Send(63, 0xE0, 0xFFFFFFFF, 1, 0, record), PE_INVALID_PARAM) << "input 1 first";
                EXPECT_TRUE(log.contains("peiStrmOpenCaptureVideoPS -- PE_INVALID_PARAM"));
            }
            {
                LogCapture log;
                const u32 expected = !programStream && !transportStream ? PE_NOT_SUPPORTED
                                     : !ready                           ? PE_INVALID_STATE
                                                                        : PE_SUCCESS;
                EXPECT_EQ(Send(65), expected);
                EXPECT_EQ(log.contains("peiStrmCloseCaptureVideo -- PE_NOT_SUPPORTED"),
                          expected == PE_NOT_SUPPORTED);
                EXPECT_EQ(log.contains("peiStrmCloseCaptureVideo -- PE_INVALID_STATE"), !ready);
            }
            {
                LogCapture log;
                EXPECT_EQ(Send(66, reinterpret_cast<uintptr_t>(&buffer), 4, record,
                               reinterpret_cast<uintptr_t>(&context)),
                          ready ? PE_SUCCESS : PE_INVALID_STATE);
                EXPECT_EQ(log.contains("peiStrmDecodeThumbnailImage -- PE_INVALID_STATE"), !ready);
            }
            Lines expected;
            if (ready && programStream) expected.push_back("0:OpenCaptureVideoPS(224,-1,0,1)");
            if (ready && programStream) expected.push_back("0:CloseCaptureVideoPS");
            if (ready && transportStream) expected.push_back("0:CloseCaptureVideoTS");
            if (ready) expected.push_back("0:DecodeThumbnailImage(1,4,1,1)");
            Lines calls;
            for (const auto& line : TheJournal().Lines())
                if (line.find("Capture") != std::string::npos || line.find("Thumbnail") != std::string::npos)
                    calls.push_back(line);
            EXPECT_EQ(calls, expected);
            ASSERT_EQ(Send(2), PE_SUCCESS);
        }
}

// The main consumer's answer is the command's.
TEST_F(EngineCapture, TheConsumersAnswerIsTheCommands) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    Answers()["0:OpenCaptureVideoPS"] = PE_FAILURE;
    Answers()["0:CloseCaptureVideoPS"] = PE_FAILURE;
    int buffer = 0;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{&buffer, 4, 1, 1};
    EXPECT_EQ(Send(63, 0xE0, 0, 0, 0, reinterpret_cast<uintptr_t>(&image)), PE_FAILURE);
    EXPECT_EQ(Send(65), PE_FAILURE);
}

// An engine whose main consumer is gone refuses, logged, rather than call
// through nothing.
TEST_F(EngineCapture, WithoutAMainConsumerTheCommandsAreRefused) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    cPEConsumer* main = h->consumer[0];
    h->consumer[0] = nullptr;
    int buffer = 0;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{&buffer, 4, 1, 1};
    const std::pair<u32, const char*> rows[] = {{63, "peiStrmOpenCaptureVideoPS"},
                                                {65, "peiStrmCloseCaptureVideo"},
                                                {66, "peiStrmDecodeThumbnailImage"}};
    for (const auto& [code, name] : rows) {
        LogCapture log;
        const uintptr_t a1 = code == 66 ? reinterpret_cast<uintptr_t>(&buffer) : 0xE0;
        const uintptr_t record = reinterpret_cast<uintptr_t>(&image);
        EXPECT_EQ(code == 66 ? Send(code, a1, 4, record) : Send(code, a1, 0, 0, 0, record), PE_INVALID_STATE)
            << code;
        EXPECT_TRUE(log.contains(std::string(name) + " -- PE_INVALID_STATE (no consumer for input 0)"))
            << code;
    }
    h->consumer[0] = main;
    EXPECT_TRUE(TheJournal().Matching("OpenCapture").empty());
}

}  // namespace
}  // namespace ctrl2_test
