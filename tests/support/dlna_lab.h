// The test lab for the DLNA stack on the network: the test process in a
// private network namespace, joined by a veth pair to a second one where
// Debian's minidlna serves a folder; link-local addresses, multicast on and
// a 239.0.0.0/8 route on both ends. Nothing leaves the two: they have no
// other link.
//
// A namespace belongs to a thread, and threads inherit it, so the process
// enters its namespace before the OS layer or the stack starts a thread: the
// lab's test binary calls EnterLabNetwork() from a static initializer. That
// needs root (CI runs as root); without it, or without iproute2, nsenter,
// minidlna, curl or xmllint, every lab test fails naming what is missing.
#pragma once

#include <string>
#include <vector>

#include "http_servers.h"  // MakeTempDir, Child

namespace dlna_lab {

inline constexpr const char* kEngineInterface = "mnlab0";
inline constexpr const char* kServerInterface = "mnlab1";
inline constexpr const char* kEngineAddress = "169.254.77.1";
inline constexpr const char* kServerAddress = "169.254.77.2";

// Unshares the network namespace and builds the lab's links. Skipped (and
// recorded as such) when the process only lists its tests. Also puts the
// process on the real clock: the stack's threads and minidlna run on it.
void EnterLabNetwork();
// Empty when the lab is ready; otherwise what is missing, in the words a
// failure shows.
std::string LabMissing();

// Puts the lab's engine end into the network status stand-in's slot 0.
void UseLabInterface();

// minidlna on the server end, serving `mediaDir` with a fixed UDN, name and
// port; its database, log and pid in a folder of its own.
class Minidlna {
public:
    struct Options {
        std::string uuid = "4d696e69-444c-164e-9d41-6d6e6c616201";
        std::string name = "metanav lab";
        int port = 8200;
        // Seconds between announcements; each lives twice that and 10 s more.
        int notifyInterval = 900;
    };
    explicit Minidlna(std::string mediaDir) : Minidlna(std::move(mediaDir), Options{}) {}
    Minidlna(std::string mediaDir, Options options);
    ~Minidlna();
    Minidlna(const Minidlna&) = delete;
    Minidlna& operator=(const Minidlna&) = delete;

    // Starts it and waits until its scan of the folder has finished and it
    // answers HTTP: "" then, otherwise why not (with its output). No gtest
    // here, so that a benchmark can run it too.
    std::string Start();
    // SIGTERM, and waits for it to end (it sends its byebyes first).
    void Stop();
    // SIGKILL: gone without a byebye, as a server that loses its power.
    void Kill();
    bool Running();

    std::string Udn() const { return "uuid:" + options_.uuid; }
    const std::string& Name() const { return options_.name; }
    std::string BaseUrl() const;
    std::string ControlUrl() const { return BaseUrl() + "/ctl/ContentDir"; }
    std::string Output() const;

private:
    std::string media_;
    Options options_;
    std::string dir_;
    http_test::Child child_;
};

// minidlna's own answer to a Browse, sent with curl and read with xmllint:
// the Result's DIDL-Lite text, and the entries in it.
struct LabEntry {
    std::string id, title, cls;
    bool container = false;
    std::string childCount;  // "" when absent
    struct Res {
        std::string uri, protocolInfo, size;
    };
    std::vector<Res> resources;
};
std::string CurlBrowse(const std::string& controlUrl, const std::string& objectId, bool metadata,
                       unsigned start = 0, unsigned count = 0);
std::vector<LabEntry> XmllintEntries(const std::string& didl);
// The bytes at a URL, fetched with curl.
std::string CurlGet(const std::string& url);

}  // namespace dlna_lab
