// The DLNA test lab: the namespace, its links, minidlna, and the oracles
// (curl and xmllint) that read minidlna's answers independently of the
// engine.
#include "dlna_lab.h"

#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "net/net_control.h"
#include "oracles/outside_programs.h"

namespace dlna_lab {
namespace {

// Holds the reason the lab can't be used, and an empty text means it is ready. It starts out
// filled, so a binary that never calls EnterLabNetwork still gets a reason from LabMissing.
std::string& Failure() {
    static std::string failure = "the lab binary did not enter its network (EnterLabNetwork was not called)";
    return failure;
}

// The kernel separates the arguments in this file with NUL bytes, so it is read whole and searched
// as one string. This needs no access to main's argv.
bool Listing() {
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string args((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return args.find("--gtest_list_tests") != std::string::npos;
}

// Makes one sh word of any text. Inside single quotes only the quote itself is special: it closes
// the word, adds an escaped quote and opens the word again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string TempFile(const std::string& tag, const std::string& text) {
    std::string path = "/tmp/metanav_lab_" + tag + "_XXXXXX";
    // mkstemp replaces the XXXXXX in place, so path then holds the real name. The caller removes
    // the file.
    const int fd = mkstemp(path.data());
    if (fd >= 0) {
        (void)!write(fd, text.data(), text.size());
        close(fd);
    }
    return path;
}

// xmllint ends what it prints with a line end of its own.
std::string XPath(const std::string& file, const std::string& expr) {
    // Error output is dropped, so a missing or unparsable file gives an empty string, which atoi
    // in XmllintEntries turns into a count of 0.
    std::string out = outside::Run("xmllint --xpath " + Quote(expr) + " " + Quote(file) + " 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

namespace {

pid_t& ServerNamespaceHolder() {
    static pid_t pid = -1;
    return pid;
}

// Runs one set-up command and, when it fails, leaves the command and its output in Failure for
// LabMissing to report.
bool Step(const std::string& step) {
    int status = 0;
    const std::string out = outside::Run(step + " 2>&1", &status);
    if (status == 0) return true;
    Failure() = "'" + step + "' failed: " + out;
    return false;
}

// libupnp binds the interface's IPv6 link-local address as well, which a
// fresh link holds only as tentative until duplicate detection is done: on a
// link of two ends there is nothing to detect. The settings are the calling
// namespace's.
const char* kNoDad =
    "echo 0 > /proc/sys/net/ipv6/conf/all/accept_dad && echo 0 > /proc/sys/net/ipv6/conf/default/accept_dad";

// A child that only holds the server's network namespace, so that minidlna
// can be started and ended in it as often as a test likes; it dies with the
// test process.
pid_t HoldServerNamespace() {
    // The pipe makes the parent wait until the child has left the shared namespace. Without it,
    // the later nsenter and ip commands could still find the child in the engine's own namespace.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. One that died between fork
        // and prctl shows up as a changed parent id.
        if (getppid() != parent) _exit(0);
        close(ready[0]);
        const char ok = unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        close(ready[1]);
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies before reporting makes the read return
    // 0 instead of blocking forever.
    close(ready[1]);
    char ok = 'n';
    if (pid < 0 || read(ready[0], &ok, 1) != 1 || ok != 'y') {
        close(ready[0]);
        // After a failed fork pid is -1, and kill with -1 would signal every process it may reach.
        if (pid > 0) kill(pid, SIGKILL);
        return -1;
    }
    close(ready[0]);
    return pid;
}

}  // namespace

void EnterLabNetwork() {
    setenv("METANAV_CLOCK", "real", 1);
    // Listing the tests ends here, before the checks for programs and root, so it works on a
    // machine that has neither.
    if (Listing()) {
        Failure() = "the lab was not entered while listing the tests";
        return;
    }
    for (const char* program : {"ip", "nsenter", "minidlnad", "curl", "xmllint"}) {
        const std::string missing = outside::Missing(program);
        if (!missing.empty()) {
            Failure() = missing;
            return;
        }
    }
    if (geteuid() != 0) {
        Failure() = "the DLNA lab needs root, to make private network namespaces (run the lab tests as root)";
        return;
    }
    // unshare moves only the calling thread, and threads created later inherit its namespace. The
    // call therefore has to come before any thread that is to use the lab network.
    if (unshare(CLONE_NEWNET) != 0) {
        Failure() = std::string("unshare(CLONE_NEWNET) failed: ") + strerror(errno);
        return;
    }
    const pid_t holder = HoldServerNamespace();
    if (holder < 0) {
        Failure() = "the server's network namespace could not be made";
        return;
    }
    ServerNamespaceHolder() = holder;
    const std::string e = kEngineInterface, s = kServerInterface, pid = std::to_string(holder);
    const std::string in = "nsenter -t " + pid + " -n sh -c ";
    // The order matters. Duplicate detection goes off first, because a new interface takes the
    // namespace's defaults. The server's end is moved before it gets its address, because a move
    // drops addresses. Each link is up before its multicast route is added, which SSDP discovery
    // uses. Compound commands are wrapped in sh -c, so that Step's redirection covers all their
    // parts.
    const std::vector<std::string> steps = {
        std::string("sh -c '") + kNoDad + "'",
        in + "'" + kNoDad + "'",
        "ip link set lo up",
        "ip link add " + e + " type veth peer name " + s,
        "ip link set " + s + " netns " + pid,
        "ip addr add " + std::string(kEngineAddress) + "/16 dev " + e,
        "ip link set " + e + " multicast on up",
        "ip route add 239.0.0.0/8 dev " + e,
        in + "'ip link set lo up && ip addr add " + kServerAddress + "/16 dev " + s + " && ip link set " + s +
            " multicast on up && ip route add 239.0.0.0/8 dev " + s + "'",
    };
    for (const std::string& step : steps)
        if (!Step(step)) return;
    // Reached only when every step succeeded; this is the one place that marks the lab as ready.
    Failure().clear();
}

std::string LabMissing() { return Failure(); }

void UseLabInterface() {
    standin::net::SetInterface(0, kEngineInterface);
    standin::net::SetInterface(1, "");
}

Minidlna::Minidlna(std::string mediaDir, Options options)
    : media_(std::move(mediaDir)), options_(std::move(options)), dir_(http_test::MakeTempDir("minidlna")) {}

Minidlna::~Minidlna() {
    // The server must be gone before its directory is removed, since its database and logs are in
    // there.
    Stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string Minidlna::BaseUrl() const {
    return "http://" + std::string(kServerAddress) + ":" + std::to_string(options_.port);
}

std::string Minidlna::Output() const { return Slurp(dir_ + "/minidlna.out"); }

// Returns an empty string once the server answers, otherwise the reason. The database directory
// outlives Stop, so a later Start on the same object finds it again.
std::string Minidlna::Start() {
    std::filesystem::create_directories(dir_ + "/db");
    std::filesystem::create_directories(dir_ + "/log");
    const std::string conf = dir_ + "/minidlna.conf";
    std::ofstream c(conf);
    c << "media_dir=" << media_ << "\n"
      << "db_dir=" << dir_ << "/db\n"
      << "log_dir=" << dir_ << "/log\n"
      << "port=" << options_.port << "\n"
      << "network_interface=" << kServerInterface << "\n"
      << "friendly_name=" << options_.name << "\n"
      << "uuid=" << options_.uuid << "\n"
      << "inotify=no\n"
      << "notify_interval=" << options_.notifyInterval << "\n";
    // Closing flushes the configuration to disk before minidlnad reads it.
    c.close();
    const std::string holder = std::to_string(ServerNamespaceHolder());
    // Only the network namespace is entered, so the paths below dir_ mean the same to the server.
    // With -d minidlnad stays in the foreground, and nsenter replaces itself with it, so child_
    // watches and signals the server itself.
    if (!child_.Start(
            {"nsenter", "-t", holder, "-n", "minidlnad", "-f", conf, "-d", "-P", dir_ + "/minidlna.pid"},
            dir_ + "/minidlna.out"))
        return "minidlnad could not be started";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        // A server that has exited ends the wait at once, and its output goes into the returned
        // message.
        if (!child_.Running()) break;
        const std::string out = Output();
        if (out.find("Scanning " + media_ + " finished") != std::string::npos) {
            int status = 0;
            // A finished scan doesn't prove that HTTP is up. This request also crosses the link
            // from the engine's side, and -f turns an HTTP error into a failing status.
            outside::Run("curl -sf -o /dev/null --max-time 2 " + Quote(BaseUrl() + "/rootDesc.xml"), &status);
            if (status == 0) return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "minidlnad did not finish its scan of " + media_ + "; its output:\n" + Output();
}

void Minidlna::Stop() { child_.Stop(SIGTERM); }

// SIGKILL can't be caught, so the server vanishes without an SSDP goodbye; Stop's SIGTERM lets it
// shut down by itself.
void Minidlna::Kill() { child_.Stop(SIGKILL); }

bool Minidlna::Running() { return child_.Running(); }

std::string CurlBrowse(const std::string& controlUrl, const std::string& objectId, bool metadata,
                       unsigned start, unsigned count) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
        "<u:Browse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><ObjectID>" +
        objectId + "</ObjectID><BrowseFlag>" + (metadata ? "BrowseMetadata" : "BrowseDirectChildren") +
        "</BrowseFlag><Filter>*</Filter><StartingIndex>" + std::to_string(start) +
        "</StartingIndex><RequestedCount>" + std::to_string(count) +
        "</RequestedCount><SortCriteria></SortCriteria></u:Browse></s:Body></s:Envelope>";
    const std::string request = TempFile("soap", body);
    const std::string answer = request + ".answer";
    outside::Run(
        "curl -sf --max-time 10 -H 'Content-Type: text/xml; charset=\"utf-8\"' "
        "-H 'SOAPACTION: \"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\"' --data-binary @" +
        Quote(request) + " -o " + Quote(answer) + " " + Quote(controlUrl));
    // The DIDL-Lite document travels as escaped text inside Result, and string() returns it
    // unescaped, ready for XmllintEntries. A failed request gives an empty string.
    std::string didl = XPath(answer, "string(//*[local-name()='Result'])");
    std::filesystem::remove(request);
    std::filesystem::remove(answer);
    return didl;
}

std::vector<LabEntry> XmllintEntries(const std::string& didl) {
    const std::string file = TempFile("didl", didl);
    std::vector<LabEntry> entries;
    // Counts the root's direct children, containers and items alike. Empty input gives 0 and so no
    // entries.
    const int n = std::atoi(XPath(file, "count(/*/*)").c_str());
    for (int i = 1; i <= n; ++i) {
        const std::string at = "/*/*[" + std::to_string(i) + "]";
        LabEntry e;
        e.container = XPath(file, "local-name(" + at + ")") == "container";
        e.id = XPath(file, "string(" + at + "/@id)");
        e.title = XPath(file, "string(" + at + "/*[local-name()='title'])");
        e.cls = XPath(file, "string(" + at + "/*[local-name()='class'])");
        // Kept as text, so a missing attribute (empty) stays distinct from a count of "0".
        e.childCount = XPath(file, "string(" + at + "/@childCount)");
        const int resources = std::atoi(XPath(file, "count(" + at + "/*[local-name()='res'])").c_str());
        for (int r = 1; r <= resources; ++r) {
            const std::string res = at + "/*[local-name()='res'][" + std::to_string(r) + "]";
            e.resources.push_back({XPath(file, "string(" + res + ")"),
                                   XPath(file, "string(" + res + "/@protocolInfo)"),
                                   XPath(file, "string(" + res + "/@size)")});
        }
        entries.push_back(std::move(e));
    }
    std::filesystem::remove(file);
    return entries;
}

std::string CurlGet(const std::string& url) { return outside::Run("curl -sf --max-time 10 " + Quote(url)); }

}  // namespace dlna_lab
