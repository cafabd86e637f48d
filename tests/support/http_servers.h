// HTTP servers for the readers' tests, each started by its test on
// 127.0.0.1 at a free port and stopped by its pid when the object goes:
// - LighttpdServer: Debian's lighttpd over a folder, with range requests on
//   or off and an access log the tests read (one line per request).
// - FaultServer: a small scripted python3 server that misbehaves on purpose,
//   by the first part of the path (below), over the same kind of folder.
// A missing lighttpd or python3 fails the test that wanted it, naming the
// package (outside_programs.h).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "oracles/outside_programs.h"

namespace http_test {

// One request as a server logged it.
struct Request {
    std::string method;  // "GET", "HEAD"
    std::string path;
    int status = 0;
    std::string range;  // the Range header as sent, "-" for none
};

inline std::string MakeTempDir(const std::string& tag) {
    std::string pattern = "/tmp/metanav_" + tag + "_XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A port nobody listens on now (the kernel's choice). Another process could
// take it before the server binds; the servers retry with a new one then.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) close(s);
    return port;
}

inline bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// A child process given by its argument list; killed and reaped by pid.
class Child {
public:
    bool Start(const std::vector<std::string>& argv, const std::string& log) {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            if (FILE* f = fopen(log.c_str(), "a")) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// What both servers share: the folder, the port, the start and the stop.
class ServerBase {
public:
    ServerBase(const ServerBase&) = delete;
    ServerBase& operator=(const ServerBase&) = delete;
    virtual ~ServerBase() {
        child_.Stop();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    bool up() const { return up_; }
    int port() const { return port_; }
    const std::string& root() const { return root_; }
    std::string Url(const std::string& path) const {
        return scheme_ + "://" + host_ + ":" + std::to_string(port_) +
               (path.empty() || path[0] != '/' ? "/" : "") + path;
    }
    // Writes a file of `size` bytes into the served folder and returns them.
    std::string AddFile(const std::string& name, std::size_t size, unsigned seed = 1) {
        std::string bytes(size, '\0');
        unsigned x = seed * 2654435761u + 12345u;
        for (std::size_t i = 0; i < size; ++i) {
            x = x * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(x >> 16);
        }
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        return bytes;
    }
    // Kills the server at once, as a crash would, in the middle of whatever it sends.
    void Kill() { child_.Stop(SIGKILL); }
    pid_t pid() const { return child_.pid(); }

protected:
    explicit ServerBase(const std::string& tag) : dir_(MakeTempDir(tag)) {
        root_ = dir_ + "/www";
        std::filesystem::create_directories(root_);
    }
    // Starts the command that `argv` makes for a port, trying a few ports.
    template <typename Argv>
    void Launch(const char* program, Argv argv) {
        if (const std::string why = outside::Missing(program); !why.empty()) {
            ADD_FAILURE() << why;
            return;
        }
        for (int attempt = 0; attempt < 5 && !up_; ++attempt) {
            port_ = FreePort();
            if (!child_.Start(argv(port_), dir_ + "/server.out")) continue;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until && child_.Running()) {
                if (Accepts(port_)) {
                    // Another test's server could hold the port for a moment;
                    // ours, failing to bind, would then have ended by now.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    up_ = child_.Running();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!up_) child_.Stop(SIGKILL);
        }
        if (!up_) ADD_FAILURE() << program << " did not start; its output:\n" << Slurp(dir_ + "/server.out");
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir_;
    std::string root_;
    std::string scheme_ = "http";
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    bool up_ = false;
    Child child_;
};

// Debian's lighttpd over a folder of its own.
class LighttpdServer : public ServerBase {
public:
    struct Options {
        bool ranges = true;
        int kbytesPerSecond = 0;  // 0: no limit
        // TLS with this certificate and key (PEM files): the server speaks
        // https only, and Url() names it by `tlsHost`, the certificate's name.
        std::string tlsCertificate = {};
        std::string tlsKey = {};
        std::string tlsHost = "localhost";
    };
    LighttpdServer() : LighttpdServer(Options{}) {}
    explicit LighttpdServer(Options options) : ServerBase("lighttpd") {
        if (!options.tlsCertificate.empty()) {
            scheme_ = "https";
            host_ = options.tlsHost;
            if (!std::filesystem::exists(kTlsModule))
                ADD_FAILURE() << kTlsModule << " is missing: " << outside::Install("lighttpd-mod-openssl");
        }
        Launch("lighttpd", [&](int port) {
            const std::string conf = dir_ + "/lighttpd.conf";
            std::ofstream c(conf);
            c << "server.document-root = \"" << root_ << "\"\n"
              << "server.port = " << port << "\n"
              << "server.bind = \"127.0.0.1\"\n"
              << "server.errorlog = \"" << dir_ << "/error.log\"\n"
              << "server.modules = (\"mod_accesslog\")\n"
              << "accesslog.filename = \"" << dir_ << "/access.log\"\n"
              << "accesslog.format = \"%m %U %>s \\\"%{Range}i\\\"\"\n"
              << "server.range-requests = \"" << (options.ranges ? "enable" : "disable") << "\"\n"
              << "mimetype.assign = ( \"\" => \"application/octet-stream\" )\n";
            if (!options.tlsCertificate.empty())
                c << "server.modules += (\"mod_openssl\")\n"
                  << "ssl.engine = \"enable\"\n"
                  << "ssl.pemfile = \"" << options.tlsCertificate << "\"\n"
                  << "ssl.privkey = \"" << options.tlsKey << "\"\n";
            if (options.kbytesPerSecond > 0)
                c << "connection.kbytes-per-second = " << options.kbytesPerSecond << "\n";
            c.close();
            return std::vector<std::string>{"lighttpd", "-D", "-f", conf};
        });
    }
    // Every request so far, oldest first. lighttpd writes a request's line
    // once it is done with it, which can be after the client has its reply:
    // a test that knows how many lines are due asks for at least that many,
    // waited for (a little longer, so that one too many shows too).
    std::vector<Request> Requests(std::size_t atLeast = 0) const {
        std::vector<Request> out = ReadLog();
        if (atLeast == 0) return out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.size() < atLeast && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            out = ReadLog();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ReadLog();
    }

private:
    static constexpr const char* kTlsModule = "/usr/lib/lighttpd/mod_openssl.so";

    std::vector<Request> ReadLog() const {
        std::vector<Request> out;
        std::ifstream in(dir_ + "/access.log");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Request r;
            s >> r.method >> r.path >> r.status;
            std::getline(s >> std::ws, r.range);
            if (r.range.size() >= 2 && r.range.front() == '"')
                r.range = r.range.substr(1, r.range.size() - 2);
            out.push_back(r);
        }
        return out;
    }
};

// A certificate authority of a test's own (openssl), and a server
// certificate it signs for one host name (and nothing else): the CA file is
// what a client trusts, the certificate and key what LighttpdServer serves.
class TestCa {
public:
    explicit TestCa(const std::string& host = "localhost") : dir_(MakeTempDir("testca")) {
        if (const std::string why = outside::Missing("openssl"); !why.empty()) {
            ADD_FAILURE() << why;
            return;
        }
        const std::string d = dir_ + "/";
        const std::string cmd =
            "cd '" + dir_ +
            "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=metanav-test-ca "
            "-keyout ca.key -out ca.pem && "
            "openssl req -newkey rsa:2048 -nodes -subj /CN=" +
            host +
            " -keyout server.key -out server.csr && "
            "printf 'subjectAltName=DNS:" +
            host +
            "\\n' > san.ext && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile san.ext -out server.pem";
        int status = 0;
        const std::string said = outside::Run("(" + cmd + ") 2>&1", &status);
        made_ = status == 0;
        if (!made_) ADD_FAILURE() << "openssl could not make the test CA:\n" << said;
    }
    ~TestCa() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    bool made() const { return made_; }
    std::string caFile() const { return dir_ + "/ca.pem"; }
    std::string certificate() const { return dir_ + "/server.pem"; }
    std::string key() const { return dir_ + "/server.key"; }

private:
    std::string dir_;
    bool made_ = false;
};

// Python's own file server over the served folder, as the README's examples
// run it: `python3 -m http.server --bind 127.0.0.1 --directory DIR PORT`.
class PythonHttpServer : public ServerBase {
public:
    PythonHttpServer() : ServerBase("pythonhttp") {
        Launch("python3", [&](int port) {
            return std::vector<std::string>{"python3",   "-m",          "http.server", "--bind",
                                            "127.0.0.1", "--directory", root_,         std::to_string(port)};
        });
    }
};

// The fault server's behaviours, by the path's first part; the rest of the
// path names a file of the served folder:
//   /plain/F       as a server should: ranges honoured (206), lengths given
//   /nolength/F    HEAD without a length; GET as plain, without a length
//   /extra/F       a ranged GET gets 100 bytes more than the range asked for
//   /redirect/K/F  K redirects in a row (each to /redirect/K-1/F), then F
//   /tofile/F      a redirect to file:///etc/passwd
//   /missing/F     404 with an error page
//   /headerror/F   HEAD answered 500 with a page; GET as plain
//   /chunked/F     the body chunked, no length; ranges honoured
//   /reset/F       the header of the whole reply, half the body, then a reset
//   /trickle/F     the body at 32 bytes a second
//   /ignorerange/F 200 and the whole file, whatever the range
//   /emptyrange/F  HEAD without a length; a ranged GET 200 with no body, a
//                  GET without a range the whole file
//   /refuserange/F HEAD without a length; a ranged GET 406 with a page, a GET
//                  without a range the whole file
class FaultServer : public ServerBase {
public:
    FaultServer() : ServerBase("faultserver") {
        const std::string script = dir_ + "/fault_server.py";
        std::ofstream(script) << kScript;
        Launch("python3", [&](int port) {
            return std::vector<std::string>{"python3", script, std::to_string(port), root_,
                                            dir_ + "/requests.log"};
        });
    }
    // The server logs a request before it answers, so nothing is waited for.
    std::vector<Request> Requests(std::size_t = 0) const {
        std::vector<Request> out;
        std::ifstream in(dir_ + "/requests.log");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Request r;
            s >> r.method >> r.path >> r.status >> r.range;
            out.push_back(r);
        }
        return out;
    }

private:
    static constexpr const char* kScript = R"PY(
import os, socket, struct, sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, ROOT, LOG = int(sys.argv[1]), sys.argv[2], sys.argv[3]

def log(method, path, status, rng):
    with open(LOG, "a") as f:
        f.write("%s %s %d %s\n" % (method, path, status, rng or "-"))

class H(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass

    def reply(self, status, headers, body=b""):
        log(self.command, self.path, status, self.headers.get("Range"))
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        return status

    def content(self, name):
        p = os.path.join(ROOT, name)
        if not os.path.isfile(p): return None
        with open(p, "rb") as f: return f.read()

    def span(self, data):
        rng = self.headers.get("Range")
        if not rng or not rng.startswith("bytes="): return 200, 0, len(data)
        a, _, b = rng[6:].partition("-")
        a = int(a); b = int(b) if b else len(data) - 1
        b = min(b, len(data) - 1)
        if a >= len(data): return 416, 0, 0
        return 206, a, b + 1

    def handle_any(self, head):
        parts = self.path.lstrip("/").split("/")
        mode = parts[0]
        if mode == "redirect":
            k, name = int(parts[1]), "/".join(parts[2:])
            if k > 0:
                self.reply(302, [("Location", "/redirect/%d/%s" % (k - 1, name)), ("Content-Length", "0")])
                return
            parts = ["plain", name]
        name = "/".join(parts[1:])
        if mode == "tofile":
            self.reply(302, [("Location", "file:///etc/passwd"), ("Content-Length", "0")]); return
        data = self.content(name)
        if mode == "missing" or data is None:
            page = b"<html><body>404 Not Found</body></html>"
            self.reply(404, [("Content-Type", "text/html"), ("Content-Length", str(len(page)))])
            if not head: self.wfile.write(page)
            return
        if mode == "headerror" and head:
            page = b"<html>500</html>"
            self.reply(500, [("Content-Length", str(len(page)))]); return
        if mode == "emptyrange":
            if head or self.headers.get("Range"):
                self.reply(200, [("Content-Type", "application/octet-stream")] + ([] if head else [("Content-Length", "0")]))
                self.close_connection = True
                return
            self.reply(200, [("Content-Length", str(len(data)))]); self.wfile.write(data); return
        if mode == "refuserange":
            # A server that refuses byte ranges on a resource whose size it
            # does not say (as some media servers' resized pictures).
            if head:
                self.reply(200, [("Content-Type", "image/jpeg")]); self.close_connection = True; return
            if self.headers.get("Range"):
                page = b"<html><body>406 Not Acceptable</body></html>"
                self.reply(406, [("Content-Type", "text/html"), ("Content-Length", str(len(page)))])
                self.wfile.write(page); return
            self.reply(200, [("Content-Length", str(len(data)))]); self.wfile.write(data); return
        if mode == "ignorerange":
            status, a, b = 200, 0, len(data)
        else:
            status, a, b = self.span(data)
        if status == 416:
            self.reply(416, [("Content-Length", "0")]); return
        body = data[a:b]
        if mode == "extra" and status == 206:
            body = data[a:b + 100] + b"\xee" * max(0, b + 100 - len(data))
        headers = [("Content-Type", "application/octet-stream")]
        if status == 206: headers.append(("Content-Range", "bytes %d-%d/%d" % (a, b - 1, len(data))))
        if mode == "chunked":
            self.reply(status, headers + [("Transfer-Encoding", "chunked")])
            if head: return
            for i in range(0, len(body), 1000):
                c = body[i:i + 1000]
                self.wfile.write(b"%x\r\n" % len(c) + c + b"\r\n")
            self.wfile.write(b"0\r\n\r\n"); return
        if mode == "nolength":
            if not head:
                self.reply(status, headers)
                self.wfile.write(body)
            else:
                self.reply(status, headers)
            self.close_connection = True
            return
        self.reply(status, headers + [("Content-Length", str(len(body)))])
        if head: return
        if mode == "reset":
            self.wfile.write(body[:len(body) // 2]); self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close(); return
        if mode == "trickle":
            for i in range(0, len(body), 8):
                self.wfile.write(body[i:i + 8]); self.wfile.flush(); time.sleep(0.25)
            return
        self.wfile.write(body)

    def do_GET(self): self.handle_any(False)
    def do_HEAD(self): self.handle_any(True)

class S(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

S(("127.0.0.1", PORT), H).serve_forever()
)PY";
};

}  // namespace http_test
