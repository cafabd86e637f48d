// The BD-J module stand-in's "rt" steps: calls of the engine's runtime
// services, found by name in the running process like the call steps'
// playback-control functions. The services take floats, pointers and
// out-parameters, so each known name has its signature here; out values go
// to the step log beside the result.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "bdj/bdj_control.h"
#include "bdj/bdj_internal.h"
#include "sys/sys.h"

namespace standin::bdj::detail {

namespace {

// The words a signature takes, one letter each: i a 32-bit integer (signed
// or not), l a long, f a float, b 0 or 1, F an LPCM image file.
struct Signature {
    const char* name;
    // Its length is the number of words a step must give: the two letters of RT_PlaySound ask for
    // an integer and a float.
    const char* words;
    // Calls `fn` with the step's values; the log text after the name.
    std::function<std::string(void*, const std::vector<std::string>&, RtState&)> call;
};

// Reads without checking, because WordFits has passed the word when the script was parsed. Base 0
// takes 0x10 as 16, and a leading zero as octal: 010 is 8.
i64 Int(const std::string& w, const RtState& s) {
    if (w == "$") return s.last;
    return std::strtoll(w.c_str(), nullptr, 0);
}
float Float(const std::string& w) { return std::strtof(w.c_str(), nullptr); }

std::string Result(int r) { return " = " + std::to_string(r); }

// The types listed at each use are the whole parameter list of the called function. Nothing checks
// them against the service, and a call through a wrong function type is undefined, so they must
// match its signature exactly.
template <class... A>
int Call(void* fn, A... a) {
    return reinterpret_cast<int (*)(A...)>(fn)(a...);
}

using W = std::vector<std::string>;

// What one rt step returned, remembered for the next step's "$".
std::string Returned(RtState& s, int r) {
    // Services that return nothing do not come through here, so $ keeps the last int: after
    // RT_PlaySound returned 3, a step RT_StopIASound $ stops slot 3.
    s.last = r;
    return Result(r);
}

// Serves the entries with one integer word and an int result. The cast keeps the low 32 bits, so
// 0xFFFFFFFF reaches the service as -1.
std::string IntOf(void* fn, const W& w, RtState& s) {
    return Returned(s, Call<int>(fn, static_cast<int>(Int(w[0], s))));
}

// The table is also the list of services a script may reach: Find knows no other name, and
// ParseRtStep and RunRtStep both refuse what it does not find. It is built once and never changed,
// so pointers into it stay valid.
const std::vector<Signature>& Signatures() {
    static const std::vector<Signature> table = {
        {"RT_GetLoadedPlaylistNum", "",
         [](void* fn, const W&, RtState& s) {
             unsigned int number = 0;
             // The call is a statement of its own. Inside the return expression, number could be
             // turned into text before the service had written it.
             const int r = Call<unsigned int*>(fn, &number);
             return Returned(s, r) + " number " + std::to_string(number);
         }},
        {"RT_LoadPlaylist", "i", IntOf},
        {"RT_DBGetPlaylistSS", "i", IntOf},
        {"RT_ValidateAlignment", "ii",
         [](void* fn, const W& w, RtState& s) {
             return Returned(s, Call<unsigned int, int>(fn, static_cast<unsigned int>(Int(w[0], s)),
                                                        static_cast<int>(Int(w[1], s))));
         }},
        {"RT_GetPrevTitleNumber", "", [](void* fn, const W&, RtState& s) { return Returned(s, Call<>(fn)); }},
        {"RT_GetMarkType", "i", IntOf},
        {"RT_DBGetSTNTable", "ii",
         [](void* fn, const W& w, RtState& s) {
             void* table = nullptr;
             const int r = Call<unsigned int, int, void**>(fn, static_cast<unsigned int>(Int(w[0], s)),
                                                           static_cast<int>(Int(w[1], s)), &table);
             return Returned(s, r) + (table ? " table set" : " table null");
         }},
        {"RT_DBGetPlayItemCount", "i", IntOf},
        {"RT_DBGetPlayListDuration", "i", IntOf},
        {"RT_DBGetPlayListPlayBackType", "i", IntOf},
        {"RT_DBGetTitleNumber", "", [](void* fn, const W&, RtState& s) { return Returned(s, Call<>(fn)); }},
        {"RT_DBGetTitleType", "i", IntOf},
        {"RT_DBGetBDJOName", "i", IntOf},
        {"RT_GetNumChannels", "i", IntOf},
        {"RT_GetSoundDuration", "i", IntOf},
        {"RT_PlayFromSoundDB", "if",
         [](void* fn, const W& w, RtState& s) {
             return Returned(s, Call<int, float>(fn, static_cast<int>(Int(w[0], s)), Float(w[1])));
         }},
        {"RT_ParseLPCM", "F",
         [](void* fn, const W& w, RtState& s) {
             std::vector<unsigned char> image;
             std::string why;
             // The text ends up behind the rt prefix that RunRtStep writes, so RunStep counts this
             // step as run and the script goes on; the null object and missing buffer below do the
             // same.
             if (!ReadImage(w[0], s.folder, image, why)) return " failed: " + why;
             unsigned char* object = nullptr;
             unsigned long size = 0;
             int channels = 0;
             reinterpret_cast<void (*)(unsigned char*, unsigned char**, unsigned long*, int*, unsigned long)>(fn)(
                 image.data(), &object, &size, &channels, image.size());
             if (!object) return std::string(" object null");
             // The number logged is the new size, so the first buffer is 1. Entries are not
             // removed during the run, which keeps the numbers steady; a null object uses up no
             // number.
             s.buffers.push_back({object, size, channels, {}});
             return " object " + std::to_string(s.buffers.size()) + " size " + std::to_string(size) + " channels " +
                    std::to_string(channels);
         }},
        {"RT_PlaySound", "if",
         [](void* fn, const W& w, RtState& s) {
             RtBuffer* b = s.Buffer(Int(w[0], s));
             if (!b) return std::string(" no such buffer");
             const int slot = Call<unsigned char*, unsigned long, int, float>(fn, b->object, b->size, b->channels,
                                                                            Float(w[1]));
             // A negative result is no slot and is only logged. Others are kept so that
             // FreeRtBuffers can stop them before it frees the samples.
             if (slot >= 0) b->slots.push_back(slot);
             return Returned(s, slot);
         }},
        {"RT_PauseIA", "lb",
         [](void* fn, const W& w, RtState& s) {
             return Returned(s, Call<long, bool>(fn, static_cast<long>(Int(w[0], s)), w[1] == "1"));
         }},
        {"RT_GetIAPosition", "l",
         [](void* fn, const W& w, RtState& s) { return Returned(s, Call<long>(fn, static_cast<long>(Int(w[0], s)))); }},
        {"RT_SetIAPosition", "ll",
         [](void* fn, const W& w, RtState& s) {
             return Returned(s, Call<long, long>(fn, static_cast<long>(Int(w[0], s)), static_cast<long>(Int(w[1], s))));
         }},
        {"RT_StopIASound", "l",
         [](void* fn, const W& w, RtState& s) {
             const long slot = static_cast<long>(Int(w[0], s));
             // The slot is forgotten in whichever buffer holds it, so the end of the run does not
             // stop it a second time.
             for (RtBuffer& b : s.buffers) std::erase(b.slots, slot);
             return Returned(s, Call<long>(fn, slot));
         }},
        {"RT_ReplayIASound", "lf",
         [](void* fn, const W& w, RtState& s) {
             return Returned(s, Call<long, float>(fn, static_cast<long>(Int(w[0], s)), Float(w[1])));
         }},
        {"RT_LockRefreshSoundBuffer", "i", BufferCall},
        {"RT_UnlockSoundBuffer", "i", BufferCall},
        {"RT_FreeSoundBuffer", "i",
         [](void* fn, const W& w, RtState& s) {
             const std::string said = BufferCall(fn, w, s);
             if (RtBuffer* b = s.Buffer(Int(w[0], s))) *b = RtBuffer{};  // gone: later uses find no buffer
             return said;
         }},
    };
    return table;
}

const Signature* Find(const std::string& name) {
    for (const Signature& sig : Signatures())
        if (name == sig.name) return &sig;
    return nullptr;
}

// Checks one word against its signature letter at parse time, so that Int and Float can convert it
// later without a test. The $ is taken for i and l only.
bool WordFits(char kind, const std::string& w) {
    if (kind == 'F') return !w.empty();
    if (kind == 'f') {
        char* end = nullptr;
        (void)std::strtof(w.c_str(), &end);
        return !w.empty() && *end == '\0';
    }
    if (kind == 'b') return w == "0" || w == "1";
    if (w == "$") return true;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(w.c_str(), &end, 0);
    if (w.empty() || errno != 0 || *end != '\0') return false;
    // An i spans both signed and unsigned 32 bits, -2147483648 to 4294967295, since the table uses
    // it for either; an l may be any value strtoll can hold.
    return kind == 'l' || (v >= INT32_MIN && v <= static_cast<long long>(UINT32_MAX));
}

}  // namespace

std::string BufferCall(void* fn, const std::vector<std::string>& w, RtState& s) {
    const RtBuffer* b = s.Buffer(Int(w[0], s));
    if (!b) return " no such buffer";
    reinterpret_cast<void (*)(unsigned char*)>(fn)(b->object);
    return "";
}

const RtBuffer* RtState::Buffer(i64 number) const {
    // Testing below 1 first keeps negative numbers out of the unsigned compare. With two buffers,
    // 0 and 3 give null and 2 gives the entry at index 1; an emptied entry has a null object and
    // counts as missing.
    if (number < 1 || static_cast<u64>(number) > buffers.size() || !buffers[number - 1].object) return nullptr;
    return &buffers[number - 1];
}
RtBuffer* RtState::Buffer(i64 number) {
    return const_cast<RtBuffer*>(static_cast<const RtState*>(this)->Buffer(number));
}

void FreeRtBuffers(RtState& state) {
    // Looked up by name like the steps' services; where one is absent its calls are skipped.
    void* stop = dlsym(RTLD_DEFAULT, "RT_StopIASound");
    void* free = dlsym(RTLD_DEFAULT, "RT_FreeSoundBuffer");
    for (RtBuffer& b : state.buffers) {
        if (!b.object) continue;
        for (const long slot : b.slots)
            if (stop) (void)reinterpret_cast<int (*)(long)>(stop)(slot);
        if (free) reinterpret_cast<void (*)(unsigned char*)>(free)(b.object);
    }
    state.buffers.clear();
}

bool ReadImage(const std::string& file, const std::string& folder, std::vector<unsigned char>& out,
               std::string& why) {
    std::string path;
    if (!file.empty() && file[0] == '/') {
        path = SysMappedPath(file.c_str());  // a player path: the disc or another mount
    } else {
        // The comma expression, used in the parsers too, stores the reason and then returns false.
        if (folder.empty()) return why = "no script folder for " + file, false;
        path = folder + "/" + file;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not hold the open
    if (fd < 0) return why = "cannot open " + file, false;
    struct stat st {};
    // Tested on the open descriptor, so it is the very file read below. Exactly 16777216 bytes
    // still pass, one more does not.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<u64>(st.st_size) > kMaxImageSize) {
        close(fd);
        return why = file + " is not a regular file of at most " + std::to_string(kMaxImageSize) + " bytes", false;
    }
    out.assign(static_cast<size_t>(st.st_size), 0);
    size_t got = 0;
    // read may deliver less than asked, so it repeats until the buffer is full, an error or the
    // end of the file. A file that shrank meanwhile leaves got short and fails; an empty one
    // succeeds with no bytes.
    while (got < out.size()) {
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != out.size()) return why = "cannot read " + file, false;
    return true;
}

bool ParseRtStep(const std::vector<std::string>& w, const std::string& folder, Step& step, std::string& why) {
    if (w.size() < 2) return why = "rt needs a runtime service name", false;
    const Signature* sig = Find(w[1]);
    if (!sig) return why = "not a known runtime service: " + w[1], false;
    const std::string kinds = sig->words;
    if (w.size() - 2 != kinds.size())
        return why = w[1] + " takes " + std::to_string(kinds.size()) + " word(s)", false;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string& word = w[i + 2];
        if (!WordFits(kinds[i], word)) return why = "not a fitting word for " + w[1] + ": " + word, false;
        // Allows only a file directly in the folder: a slash or a dot name could lead out of it. A
        // leading slash means a player path, which ReadImage maps instead.
        if (kinds[i] == 'F' && word[0] != '/' &&
            (folder.empty() || word.find('/') != std::string::npos || word == "." || word == ".."))
            return why = "a relative file needs a script folder and a plain name: " + word, false;
    }
    // Nothing is written to the step until every word has passed.
    step.kind = Step::Rt;
    step.name = w[1];
    step.words.assign(w.begin() + 2, w.end());
    step.folder = folder;
    return true;
}

std::string RunRtStep(const Step& step, RtState& state) {
    const Signature* sig = Find(step.name);
    if (!sig) return "refused " + step.name;
    void* fn = dlsym(RTLD_DEFAULT, step.name.c_str());
    if (!fn) {
        Log("script: no function %s in the process", step.name.c_str());
        return "missing " + step.name;
    }
    state.folder = step.folder;
    std::string joined;
    for (size_t i = 0; i < step.words.size(); ++i) joined += (i ? ", " : "") + step.words[i];
    // Only this line starts with rt and a space, by which RunStep tells a step that ran from a
    // refused or missing one. Words appear as the script wrote them, so $ is not resolved: rt
    // RT_StopIASound($) = 0.
    return "rt " + step.name + "(" + joined + ")" + sig->call(fn, step.words, state);
}

}  // namespace standin::bdj::detail
