// The engine's log collected in place of standard output (log_capture.h).
#include "recorders/log_capture.h"

#include "sys/sys.h"

LogCapture::LogCapture() { SysSetLogSink(&LogCapture::Sink, this); }

LogCapture::~LogCapture() { SysSetLogSink(nullptr, nullptr); }

std::string LogCapture::text() const {
    std::lock_guard lk(m_);
    return text_;
}

void LogCapture::clear() {
    std::lock_guard lk(m_);
    text_.clear();
}

void LogCapture::Sink(const char* text, void* self) {
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard lk(capture->m_);
    capture->text_ += text;
}
