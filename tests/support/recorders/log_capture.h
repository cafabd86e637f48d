// Collects what the engine logs while it lives, in place of standard output.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }
    // How often the fragment was logged.
    size_t count(const std::string& fragment) const {
        const std::string all = text();
        size_t n = 0;
        for (size_t at = all.find(fragment); at != std::string::npos; at = all.find(fragment, at + 1)) ++n;
        return n;
    }
    // The lines a clean run never logs: those that say ERROR, FAILED, timed
    // out or read error.
    std::vector<std::string> errorLines() const;
    void clear();

private:
    static void Sink(const char* text, void* self);
    mutable std::mutex m_;
    std::string text_;
};
