/*
 * Binds a C table of function pointers to a C++ Repackager: the constructor fills the table, and
 * the table's functions recover the object from it and forward to its virtual methods. A table
 * that From does not recognise, or a null output pointer, yields -1 instead of a call. Closing
 * through the table also ends the object's life. Events travel the other way, through Emit to the
 * callback given at construction.
 */
#include "repackage_object.h"

#include <cstdarg>
#include <cstdio>

#include "periph_log.h"

namespace standin {
namespace {

Repackager* Self(bdvd_repackage_api* api) { return Repackager::From(api); }

// The result is kept in a local because the delete frees both the object and the table inside it;
// the caller's api pointer is dead once this returns.
int CloseOp(bdvd_repackage_api* api) {
    Repackager* r = Self(api);
    if (!r) return -1;
    const int rc = r->Close();
    delete r;
    return rc;
}
int StartOp(bdvd_repackage_api* api) { return Self(api) ? Self(api)->Start() : -1; }
int StopOp(bdvd_repackage_api* api) { return Self(api) ? Self(api)->Stop() : -1; }
int FeedOp(bdvd_repackage_api* api, const void* data, u32 length, u32 tag) {
    return Self(api) ? Self(api)->Feed(data, length, tag) : -1;
}
int ProcessOp(bdvd_repackage_api* api, bool endOfInput) {
    return Self(api) ? Self(api)->Process(endOfInput) : -1;
}
int IntervalOp(bdvd_repackage_api* api, i32 interval) {
    return Self(api) ? Self(api)->SetReadInterval(interval) : -1;
}
int PositionOp(bdvd_repackage_api* api, u32 position) {
    return Self(api) ? Self(api)->SetPosition(position) : -1;
}
int HeaderOp(bdvd_repackage_api* api, bdvd_repackage_header* h) {
    return Self(api) && h ? Self(api)->GetHeader(h) : -1;
}
int TimestampOp(bdvd_repackage_api* api, u32 input, u32* output) {
    return Self(api) && output ? Self(api)->ConvertTimestamp(input, output) : -1;
}
int AddStreamOp(bdvd_repackage_api* api, bdvd_repackage_api* stream) {
    return Self(api) && stream ? Self(api)->AddStream(stream) : -1;
}

}  // namespace

Repackager::Repackager(bdvd_repackage_event_fn callback, void* context)
    : callback_{callback}, context_{context} {
    api_.close = CloseOp;
    api_.start = StartOp;
    api_.stop = StopOp;
    api_.feed = FeedOp;
    api_.process = ProcessOp;
    api_.set_read_interval = IntervalOp;
    api_.set_position = PositionOp;
    api_.get_header = HeaderOp;
    api_.convert_timestamp = TimestampOp;
    api_.add_stream = AddStreamOp;
    api_.impl = this;
}

Repackager::~Repackager() { api_.impl = nullptr; }

// The close pointer serves as the type tag: CloseOp has internal linkage, so another file cannot
// name it for its own table, and impl is cast only after a match.
Repackager* Repackager::From(bdvd_repackage_api* api) {
    // Another engine's table (the control-script engine's) holds no Repackager.
    return api && api->close == CloseOp ? static_cast<Repackager*>(api->impl) : nullptr;
}

int Repackager::AddStream(bdvd_repackage_api*) { return -1; }  // only a multiplexer takes streams
void Repackager::AddTracks(const u32*, u32) {}
int Repackager::Close() { return 0; }

// Params go by pointer so that the callback can write answers into them, which the engine reads
// after Emit returns.
void Repackager::Emit(bdvd_repackage_callback_params* params) {
    if (callback_) callback_(&api_, params, context_);
}

void RepackageLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes through "%s" because it may itself contain percent signs.
    PeriphLog("%s", line);
}

}  // namespace standin
