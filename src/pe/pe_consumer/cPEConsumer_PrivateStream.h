// The base of the ASF and DivX consumers: a base consumer with one private
// one-message stream, its termination message and the time-stamp choice of
// their Run. Data payloads go straight to the playback through the base
// data path; the private stream only ever carries the termination message
// that Reset sends.
#pragma once

#include <atomic>

#include "cPEStreamMessage.h"
#include "cStream.h"
#include "pe/pe_consumer/cPEConsumer.h"

// A message of the private stream: the stream message and four words, of
// which only the termination word is ever set.
struct tagPE_PRIVATE_STREAM_MESSAGE {
    cPEStreamMessage message;
    u32 terminate;
    u32 spare1;
    u32 spare2;
    u32 spare3;
};
static_assert(sizeof(void*) != 4 || sizeof(tagPE_PRIVATE_STREAM_MESSAGE) == 112,
              "112-byte messages on a 32-bit target");
inline constexpr u32 kPrivateStreamMessageSize = sizeof(tagPE_PRIVATE_STREAM_MESSAGE);

class cPEConsumer_PrivateStream : public cPEConsumer {
public:
    // 0, or PE_FAILURE (the partly made stream deleted again).
    virtual u32 CreateStreams();
    virtual u32 DeleteStreams();

    cStream* PrivateStream() const { return m_pPrivateStream; }

protected:
    explicit cPEConsumer_PrivateStream(const char* streamName) : m_StreamName(streamName) {}

    // Takes a free message, marks it as the termination message and sends
    // it. Waits a second for the message; with `readerEnded`, again and
    // again until the reader has ended. False when none was sent.
    bool SendTermination(const std::atomic<u32>* readerEnded);
    // The decoders' time-stamp mode for the play about to run, under
    // m_bdvdMutex; `muteLine` is logged for a trick play.
    void ChooseTimestampMode(const char* muteLine, bool audioOnly);
    // Gives a message's payload back to the pool and the message to the stream.
    void GiveBack(u8* slot);

    const char* m_StreamName;
    cStream* m_pPrivateStream = nullptr;
    void* m_pPrivateMemory = nullptr;
};
