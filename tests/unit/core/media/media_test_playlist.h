// A playlist of the tests' own for the media framework: clips laid end to end
// on the media time line, each with its own clip points (a clip's points
// start at its `begin`), a streams array per clip with real transport-stream
// stream objects, playmarks at chosen media times, a listener that counts,
// and a media manager that makes them.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/media/media_clip.h"
#include "core/media/media_listener.h"
#include "core/media/media_manager.h"
#include "core/media/media_playmark.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"

namespace mediatest {

// A subtitle stream that only says whether it was selected.
class TestSubtitleStream : public MediaStream {
public:
    int Select() override {
        ++selected;
        return 0;
    }
    int Remove() override { return 0; }
    int selected = 0;
};

class TestStreams : public MediaStreamsArray {
public:
    unsigned char GetNumberOfVideo() override { return static_cast<unsigned char>(video.size()); }
    MediaStream* GetVideoStream(unsigned char i) override { return i < video.size() ? video[i].get() : nullptr; }
    unsigned char GetNumberOfAudio() override { return static_cast<unsigned char>(audio.size()); }
    MediaStream* GetAudioStream(unsigned char i) override {
        audioAsked.push_back(i);
        return i < audio.size() ? audio[i].get() : nullptr;
    }
    unsigned char GetNumberOfSubtitle() override { return static_cast<unsigned char>(subtitles.size()); }
    MediaStream* GetSubtitleStream(unsigned char i) override {
        subtitleAsked.push_back(i);
        return i < subtitles.size() ? subtitles[i].get() : nullptr;
    }

    void AddVideo(unsigned int pid) { video.push_back(std::make_unique<MediaVideoStreamTS>(pid, 2)); }
    void AddAudio(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type = 3, u32 channels = 2, u32 dualMono = 0) {
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
        attributes.samplingFrequency = 48000;
        attributes.channels = channels;
        attributes.reserved2 = dualMono;
        audio.push_back(std::make_unique<MediaAudioStreamTS>(pid, type, attributes));
    }
    void AddSubtitle() { subtitles.push_back(std::make_unique<TestSubtitleStream>()); }

    std::vector<std::unique_ptr<MediaVideoStreamTS>> video;
    std::vector<std::unique_ptr<MediaAudioStreamTS>> audio;
    std::vector<std::unique_ptr<TestSubtitleStream>> subtitles;
    // The indexes the framework asked for, in order.
    std::vector<unsigned char> audioAsked;
    std::vector<unsigned char> subtitleAsked;
};

struct PlayRequest {
    unsigned int start, end;
    int freshStart, reverse;
    unsigned char trickLevel;
    bool operator==(const PlayRequest&) const = default;
};

class TestClip : public MediaClip {
public:
    TestClip(unsigned int mediaStart, unsigned int length, unsigned int firstPoint, bool seamless)
        : mediaStart_(mediaStart), length_(length), begin_(firstPoint), seamless_(seamless) {
        streams.AddVideo(0x1011);
        streams.AddAudio(0x1100);
    }

    int Play(unsigned int s, unsigned int e, int fresh, int rev, unsigned char trick) override {
        plays.push_back({s, e, fresh, rev, trick});
        start = s, end = e, freshStart = fresh, reverse = rev, trickLevel = trick;
        return playResult;
    }
    unsigned int GetBegin() override { return begin_; }
    unsigned int GetEnd() override { return begin_ + length_; }
    unsigned int MediaTimeToClipPoint(unsigned int t) override { return t - mediaStart_ + begin_; }
    unsigned int ClipPointToMediaTime(unsigned int p) override { return p - begin_ + mediaStart_; }
    MediaStreamsArray* GetStreams(unsigned int) override { return noStreams ? nullptr : &streams; }
    bool IsSeamless() override { return seamless_; }

    unsigned int MediaStart() const { return mediaStart_; }
    unsigned int Length() const { return length_; }

    TestStreams streams;
    std::vector<PlayRequest> plays;
    int playResult = 0;
    bool noStreams = false;

private:
    unsigned int mediaStart_, length_, begin_;
    bool seamless_;
};

class TestPath : public MediaClipPath {
public:
    unsigned int GetNumberOfClips() override { return static_cast<unsigned int>(clips.size()); }
    MediaClip* GetClip(unsigned int i) override { return i < clips.size() ? clips[i].get() : nullptr; }
    MediaClip* GetClipAtTime(unsigned int t) override {
        for (auto& clip : clips)
            if (t >= clip->MediaStart() && t < clip->MediaStart() + clip->Length()) return clip.get();
        return nullptr;
    }
    // Appends a clip of the length after the last; its points start at
    // firstPoint.
    TestClip& Add(unsigned int length, unsigned int firstPoint = 1000, bool seamless = false) {
        const unsigned int at = clips.empty() ? 0 : clips.back()->MediaStart() + clips.back()->Length();
        clips.push_back(std::make_unique<TestClip>(at, length, firstPoint, seamless));
        clips.back()->index = static_cast<unsigned int>(clips.size() - 1);
        clips.back()->path = this;
        return *clips.back();
    }
    std::vector<std::unique_ptr<TestClip>> clips;
};

class TestClipManager : public MediaClipManager {
public:
    MediaClipPath* GetPrimaryClipPath() override { return noPath ? nullptr : &path; }
    TestPath path;
    bool noPath = false;
};

class TestPlaymark : public MediaPlaymark {
public:
    TestPlaymark(unsigned int i, unsigned int t) : time_(t) { index = i; }
    unsigned int GetMediaTime() const override { return time_; }

private:
    unsigned int time_;
};

class TestPlaymarks : public MediaPlaymarkManager {
public:
    explicit TestPlaymarks(std::vector<unsigned int> times) {
        for (unsigned int t : times) marks.push_back(std::make_unique<TestPlaymark>(marks.size(), t));
    }
    unsigned int GetNumberOfPlaymarks() override { return static_cast<unsigned int>(marks.size()); }
    MediaPlaymark* GetPlaymark(unsigned int i) override { return i < marks.size() ? marks[i].get() : nullptr; }
    MediaPlaymark* GetPlaymarkAtTime(unsigned int t) override {
        MediaPlaymark* found = nullptr;
        for (auto& m : marks)
            if (m->GetMediaTime() <= t) found = m.get();
        return found;
    }
    std::vector<std::unique_ptr<TestPlaymark>> marks;
};

class TestListener : public MediaListener {
public:
    void NotifyPlaybackComplete() override { ++completed; }
    std::atomic<int> completed{0};
};

// The framework's own manager with the tests' clip and playmark managers;
// the playmarks are made from the times given at construction.
class TestManager : public MediaManager {
public:
    TestManager(MediaListener* listener, std::vector<unsigned int> markTimes)
        : MediaManager(reinterpret_cast<void*>(0x5E), reinterpret_cast<void*>(0xD4), listener),
          markTimes_(std::move(markTimes)) {}
    ~TestManager() override = default;

    MediaClipManager* CreateClipManager() override { return new TestClipManager(); }
    MediaPlaymarkManager* CreatePlaymarkManager() override { return new TestPlaymarks(markTimes_); }

    TestClipManager& Clips() { return *static_cast<TestClipManager*>(GetClipManager()); }
    TestPath& Path() { return Clips().path; }

private:
    std::vector<unsigned int> markTimes_;
};

}  // namespace mediatest
