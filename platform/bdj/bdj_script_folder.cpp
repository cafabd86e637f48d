// The BD-J module stand-in's objects read from a folder of script files:
// the host's way to configure them, since scripts never come from the disc.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <sstream>
#include <string_view>

#include "bdj/bdj_control.h"
#include "bdj/bdj_internal.h"

namespace standin::bdj {

namespace {

constexpr std::string_view kSuffix = ".script";

bool FiveDigits(const std::string& s) {
    return s.size() == 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Flag(const std::string& word, bool& out) {
    if (word != "0" && word != "1") return false;
    out = word == "1";
    return true;
}

// Reads a regular file of the folder without following a link; false with
// the reason.
bool ReadFile(int dirFd, const std::string& name, std::string& text, std::string& why) {
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return why = "cannot be opened", false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "is not a regular file";
    if (ok && static_cast<unsigned long long>(st.st_size) > kMaxScriptFileSize) {
        why = "is larger than " + std::to_string(kMaxScriptFileSize) + " bytes";
        ok = false;
    }
    text.clear();
    char buffer[4096];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot be read";
            ok = false;
        }
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxScriptFileSize) {
            why = "is larger than " + std::to_string(kMaxScriptFileSize) + " bytes";
            ok = false;
        }
    }
    close(fd);
    return ok;
}

// One configuration line into `config`; false when the line is not one
// (a step, a blank or a comment); `why` is set when it is one but wrong.
bool ConfigLine(const std::string& line, ObjectConfig& config, std::string& why) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) return false;
    if (w[0] == "disc-unbound") {
        if (w.size() != 2 || !detail::ParseU32(w[1], config.discUnbound)) why = "disc-unbound needs one u32";
        return true;
    }
    if (w[0] == "key-interest") {
        if (w.size() != 2 || !detail::ParseU32(w[1], config.keyInterest)) why = "key-interest needs one u32";
        return true;
    }
    if (w[0] == "terminal-info") {
        if (w.size() != 3 || !Flag(w[1], config.menuCallMask) || !Flag(w[2], config.titleSearchMask))
            why = "terminal-info needs two flags, 0 or 1";
        return true;
    }
    return false;
}

// A file's text into an object; the configuration lines are blanked so
// that the script's error names the file's own line numbers.
bool ParseObjectFile(const std::string& text, const std::string& dir, ObjectConfig& config, std::string& why) {
    std::istringstream lines(text);
    std::string script, line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        std::string wrong;
        if (ConfigLine(line, config, wrong)) {
            if (!wrong.empty()) return why = "line " + std::to_string(number) + ": " + wrong, false;
            line.clear();
        }
        script += line + '\n';
    }
    return ParseScript(script, config.script, why, dir);
}

}  // namespace

bool LoadScriptFolder(const std::string& dir, std::string& error) {
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = "no folder at '" + dir + "'";
        return false;
    }
    DIR* listing = fdopendir(dup(dirFd));
    if (!listing) {
        close(dirFd);
        error = "cannot list '" + dir + "'";
        return false;
    }
    std::map<std::string, ObjectConfig> objects;
    bool ok = true;
    while (ok) {
        const dirent* entry = readdir(listing);
        if (!entry) break;
        const std::string file = entry->d_name;
        if (file.size() <= kSuffix.size() ||
            file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string name = file.substr(0, file.size() - kSuffix.size());
        std::string text, why;
        if (!FiveDigits(name))
            why = "is not named by five digits";
        else if (ReadFile(dirFd, file, text, why) && ParseObjectFile(text, dir, objects[name], why))
            continue;
        error = dir + "/" + file + ": " + why;
        ok = false;
    }
    closedir(listing);
    close(dirFd);
    if (!ok) return false;
    for (const auto& [name, config] : objects) SetObject(name, config);
    return true;
}

}  // namespace standin::bdj
