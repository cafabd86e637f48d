// What a prefetcher's tests keep of the messages it posts: each message with
// a copy of its payload bytes, taken by a task that stands in for the
// consumer, and the readers the tests look at them with. A test's own
// message type derives from KeptMessage and says which messages carry data.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace drtest {

struct KeptMessage {
    cPEStreamMessage m{};
    std::vector<u8> bytes;
    u32 tag = 0;  // the tag word of its pool buffer

    bool info() const { return m.infoFlag != 0; }
    u32 infoKind() const {
        u32 kind = 0;
        if (info() && bytes.size() >= sizeof kind) std::memcpy(&kind, bytes.data(), sizeof kind);
        return kind;
    }
    tagDR_TIMING_INFO timing() const {
        tagDR_TIMING_INFO t{};
        EXPECT_EQ(bytes.size(), sizeof t);
        if (bytes.size() >= sizeof t) std::memcpy(&t, bytes.data(), sizeof t);
        return t;
    }
};

template <class Message>
std::vector<Message> DataOf(const std::vector<Message>& all) {
    std::vector<Message> out;
    for (const Message& message : all)
        if (message.data()) out.push_back(message);
    return out;
}
template <class Message>
std::vector<u8> JoinedData(const std::vector<Message>& all) {
    std::vector<u8> out;
    for (const Message& message : all)
        if (message.data()) out.insert(out.end(), message.bytes.begin(), message.bytes.end());
    return out;
}
template <class Message>
std::vector<Message> InfoOf(const std::vector<Message>& all, u32 kind) {
    std::vector<Message> out;
    for (const Message& message : all)
        if (message.infoKind() == kind) out.push_back(message);
    return out;
}

// A consumer task that keeps every message of one stream (payload and slot
// are given back at once), or takes nothing while stalled.
template <class Message>
class MessageCollector {
public:
    using Keep = std::function<Message(const cPEStreamMessage&, std::vector<u8>)>;
    MessageCollector(cStream* stream, const char* name, Keep keep)
        : keep_(std::move(keep)),
          task_(stream, name,
                [this](const cPEStreamMessage& m, std::vector<u8> b) {
                    Message kept = keep_(m, std::move(b));
                    kept.tag = task_.takenTag();
                    std::lock_guard<std::mutex> hold(m_);
                    messages_.push_back(std::move(kept));
                }),
          stream_(stream) {}

    void stall(bool on) { task_.stall(on); }
    void stop() { task_.stop(); }
    std::vector<Message> all() const {
        std::lock_guard<std::mutex> hold(m_);
        return messages_;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(m_);
        messages_.clear();
    }
    size_t count() const {
        std::lock_guard<std::mutex> hold(m_);
        return messages_.size();
    }
    // A message taken from the stream is not yet kept.
    bool handling() const { return task_.handling(); }
    cStream* stream() const { return stream_; }

private:
    Keep keep_;
    mutable std::mutex m_;
    std::vector<Message> messages_;
    StreamTask task_;  // after what it uses: stops first
    cStream* stream_;
};

// The collector of a test's own Message type: each message kept as
// Message{{message, bytes}}.
template <class Message>
class KeptCollector : public MessageCollector<Message> {
public:
    explicit KeptCollector(cStream* stream, const char* name = "kept collector")
        : MessageCollector<Message>(stream, name, [](const cPEStreamMessage& m, std::vector<u8> b) {
              return Message{{m, std::move(b)}};
          }) {}
};

}  // namespace drtest
