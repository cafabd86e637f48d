// The engine's log collected in place of standard output (log_capture.h).
#include "recorders/log_capture.h"

#include <sstream>

#include "sys/sys.h"

LogCapture::LogCapture() { SysSetLogSink(&LogCapture::Sink, this); }

// Unhooks before the members are destroyed, so the engine no longer holds a pointer to this
// object.
LogCapture::~LogCapture() { SysSetLogSink(nullptr, nullptr); }

std::string LogCapture::text() const {
    std::lock_guard lk(m_);
    return text_;
}

std::vector<std::string> LogCapture::errorLines() const {
    static const char* const kSigns[] = {"ERROR", "FAILED", "timed out", "read error"};
    std::vector<std::string> found;
    // Works on a copy taken under the lock, so logging can go on during the search.
    std::istringstream lines(text());
    for (std::string line; std::getline(lines, line);)
        for (const char* sign : kSigns)
            if (line.find(sign) != std::string::npos) {
                found.push_back(line);
                // A line with several signs, such as "ERROR: read error", is kept once.
                break;
            }
    return found;
}

void LogCapture::clear() {
    std::lock_guard lk(m_);
    text_.clear();
}

void LogCapture::Sink(const char* text, void* self) {
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard lk(capture->m_);
    // Appended as it comes, with no newline added.
    capture->text_ += text;
}
