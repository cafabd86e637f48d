// Collects what the engine logs while it lives, in place of standard output.
#pragma once

#include <mutex>
#include <string>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }
    void clear();

private:
    static void Sink(const char* text, void* self);
    mutable std::mutex m_;
    std::string text_;
};
