// The stand-in repackager's objects behind the platform's table of
// operations: the libav demuxer's table and event delivery. The scripted
// engine (repackage_control_script.h) keeps a table of its own; its
// multiplexer joins a libav stream's tracks to the first one's through this
// class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd_repackage.h"

namespace standin {

class Repackager {
public:
    Repackager(bdvd_repackage_event_fn callback, void* context);
    virtual ~Repackager();
    Repackager(const Repackager&) = delete;
    Repackager& operator=(const Repackager&) = delete;

    bdvd_repackage_api* api() { return &api_; }
    // Null for a table that is not a Repackager's.
    static Repackager* From(bdvd_repackage_api* api);

    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Feed(const void* data, u32 length, u32 tag) = 0;
    virtual int Process(bool endOfInput) = 0;
    virtual int SetReadInterval(i32 interval) = 0;
    virtual int SetPosition(u32 position) = 0;
    virtual int GetHeader(bdvd_repackage_header* header) = 0;
    virtual int ConvertTimestamp(u32 input, u32* output) = 0;
    virtual int AddStream(bdvd_repackage_api* stream);
    // The tracks another stream of a multiplex plays, joined to this one's
    // (none: every stream).
    virtual void AddTracks(const u32* ids, u32 count);
    virtual std::vector<u32> Tracks() const { return {}; }
    // Hands the held input buffer back.
    virtual int Close();

protected:
    void Emit(bdvd_repackage_callback_params* params);
    bdvd_repackage_event_fn callback_;
    void* context_;

private:
    bdvd_repackage_api api_{};
};

Repackager* OpenLibavEngine(const bdvd_repackage_bmedia_open_params& params,
                            const bdvd_repackage_header& header, i64 fileSize);

// The log line of the repackager: "app <time> bdvd: <message>".
void RepackageLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace standin
