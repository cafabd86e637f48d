/*
 * Runs the media library's command words, turning the facade's asynchronous calls into ones that
 * wait for their answer. A word takes a request number from Begin, passes it as the callback's
 * context pointer, and blocks in Await until the callback hands a Reply with that number to
 * Deliver. The entries of the last browse or server list stay in listing_, where later words find
 * their target by number. Picture bytes arrive in the one shared buffer_, so a word writes them
 * out before another request is made. Playback information takes a different way, with a semaphore
 * and a second call that fetches the result.
 */
#include "host_library.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

#include "dlna/dlna_control.h"
#include "host_names.h"
#include "host_output.h"
#include "net/net_control.h"
#include "os/os.h"
#include "streaming/data_reader.h"
#include "streaming/metadata/records.h"

namespace {

struct Kind {
    const char* word;
    cds::ObjectType type;
};
// Read in both directions: from a command word to the library's type, and back for the browse
// heading.
constexpr std::array<Kind, 4> kKinds{{
    {"pictures", cds::OBJECT_PICTURE},
    {"music", cds::OBJECT_MUSIC},
    {"video", cds::OBJECT_VIDEO},
    {"flash", cds::OBJECT_FLASH},
}};

// No value means that the word is not a kind; the parser then leaves it for whatever comes next.
std::optional<cds::ObjectType> KindFromWord(const std::string& word) {
    const auto k = std::ranges::find_if(kKinds, [&](const Kind& r) { return word == r.word; });
    if (k == kKinds.end()) return std::nullopt;
    return k->type;
}

std::string KindWord(cds::ObjectType type) {
    const auto k = std::ranges::find_if(kKinds, [&](const Kind& r) { return type == r.type; });
    return k == kKinds.end() ? std::string("?") : std::string(k->word);
}

std::string TypeWord(cds::ObjectType type) {
    switch (type) {
        case cds::OBJECT_SERVER:
            return "server";
        case cds::OBJECT_CONTAINER:
            return "container";
        case cds::OBJECT_PICTURE:
            return "picture";
        case cds::OBJECT_MUSIC:
            return "music";
        case cds::OBJECT_VIDEO:
            return "video";
        case cds::OBJECT_FLASH:
            return "flash";
        default:
            return "type-" + std::to_string(static_cast<int>(type));
    }
}

// The library calls back with one pointer of context: the request's number.
// One library a process, as there is one facade.
HostLibrary* g_library = nullptr;

bool Contains(std::string text, std::initializer_list<const char*> endings) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::any_of(endings, [&](const char* e) { return text.find(e) != std::string::npos; });
}

// Text in `from` as UTF-8; the bytes as they are when iconv cannot convert.
std::string ToUtf8(const std::string& bytes, const char* from) {
    if (bytes.empty()) return bytes;
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    // UTF-8 needs at most four bytes for a character, and a character takes at least one byte of
    // input, so the result fits without a second round.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // An invalid or cut-off sequence gives up the whole conversion, and the caller gets the
    // original bytes rather than half a text.
    if (rc == static_cast<size_t>(-1)) return bytes;
    // toLeft is what iconv did not use; the rest of the zero filling is cut, as Shown would
    // otherwise have to step through it.
    out.resize(out.size() - toLeft);
    return out;
}

// A tag's field as a line: the strings between zero bytes, trailing blanks
// cut, joined by " | " (a version 1 title carries the comment behind its
// padding).
std::string Shown(const std::string& utf8) {
    // For example "Song  ", two zero bytes and "Live " become "Song | Live": the empty piece
    // between the zeros adds no separator.
    std::string shown;
    size_t at = 0;
    while (at <= utf8.size()) {
        // Without another zero byte find answers npos, and the minimum turns that into the end of
        // the text. The step past `end` below then ends the loop.
        const size_t end = std::min(utf8.find('\0', at), utf8.size());
        std::string part = utf8.substr(at, end - at);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!part.empty()) shown += (shown.empty() ? "" : " | ") + part;
        at = end + 1;
    }
    return shown;
}

// The numbers are those of the encoding byte of an ID3 tag. Zero and unknown values are read as
// Latin-1, in which every byte is a character.
const char* Id3Encoding(int encoding) {
    switch (encoding) {
        case 1:
            return "UTF-16";
        case 2:
            return "UTF-16BE";
        case 3:
            return "UTF-8";
        default:
            return "ISO-8859-1";
    }
}

// Converted first and split afterwards: in UTF-16 text zero bytes are halves of ordinary
// characters, and only in UTF-8 does a zero byte mark the end of a string.
std::string Id3Text(const std::vector<u8>& bytes, int encoding) {
    return Shown(ToUtf8(std::string(bytes.begin(), bytes.end()), Id3Encoding(encoding)));
}

std::string AsfText(const std::u16string& units) {
    std::string bytes;
    // The low byte goes first whatever the machine's own order, to match the UTF-16LE named below:
    // U+00E9 becomes E9 00.
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return Shown(ToUtf8(bytes, "UTF-16LE"));
}

// An entry of a listing as the class a request takes: the same members,
// the URI composed again from them.
template <typename T>
T As(const cds::Object& o) {
    return T(o.m_id, o.m_title, o.m_protocol, o.m_server, o.m_parent, o.m_childCount, o.m_type);
}

// An empty value prints no line, so callers pass on every field without checking whether the file
// had it.
void PrintField(const std::string& name, const std::string& value) {
    if (!value.empty()) HostPrint("meta " + name + " " + value);
}

// An existing file is replaced. When the file cannot be opened the stream is already in its failed
// state and the write does nothing, so the one test at the end covers both.
bool WriteFile(const std::string& path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

// What a callback leaves for the waiting word: a browse fills the list, a picture the size. For
// metadata it is only a signal, since the library writes into the caller's record.
struct HostLibrary::Reply {
    cds::ObjectList list;
    int size = 0;
};

namespace {

// The context is a number in the shape of a pointer and must not be dereferenced.
uintptr_t RequestOf(const void* context) { return reinterpret_cast<uintptr_t>(context); }

// A server came or went: its line as `servers` prints it, then the give
// that lets the library go on.
void OnServerList(cds::Server* server, int change, unsigned int semaphore) {
    if (server)
        HostPrint(std::string(change == 0 ? "server added " : "server removed ") + server->m_title + " " +
                  std::to_string(server->m_childCount) + " " + server->m_uri);
    // The callback owns the server object, so it is freed here once its line is printed.
    delete server;
    if (semaphore) OS_SemGive(semaphore);
}
// The list belongs to the callback: its entries move into the reply and the emptied object is
// freed. A null list still delivers an empty reply, so the browse ends with 0 entries instead of
// running into its time limit.
void OnObjectList(cds::ObjectList* list, const void* context) {
    auto reply = std::make_unique<HostLibrary::Reply>();
    if (list) reply->list = std::move(*list);
    delete list;
    if (g_library) g_library->Deliver(RequestOf(context), std::move(reply));
}
// A negative size is passed on as it is; Picture reads it as a failure.
void OnPictureData(void*, int size, const void* context) {
    auto reply = std::make_unique<HostLibrary::Reply>();
    reply->size = size;
    if (g_library) g_library->Deliver(RequestOf(context), std::move(reply));
}
// The record and buffer pointers can be ignored because Meta kept its own. An empty Reply is still
// needed, as Await waits for a non-null one.
void OnAudioMetadata(cds::MetadataAudio*, void*, const void* context) {
    if (g_library) g_library->Deliver(RequestOf(context), std::make_unique<HostLibrary::Reply>());
}
void OnPictureMetadata(cds::MetadataPicture*, void*, const void* context) {
    if (g_library) g_library->Deliver(RequestOf(context), std::make_unique<HostLibrary::Reply>());
}

}  // namespace

// On entry `i` stands on the command word, and on success on the last word taken, so an optional
// argument that does not fit is left for the next command.
bool HostParseLibraryCall(HostLibraryCall::Word word, const std::vector<std::string>& words, size_t& i,
                          HostLibraryCall& call, std::string& error) {
    using W = HostLibraryCall::Word;
    call = HostLibraryCall{};
    call.word = word;
    const std::string& name = words[i];
    // Counts from the current `i`: after an argument is taken, next(1) is the word behind it. Null
    // past the last word.
    auto next = [&](size_t k) -> const std::string* {
        return i + k < words.size() ? &words[i + k] : nullptr;
    };
    auto isTarget = [](const std::string& w) {
        return HostNumber(w).has_value() || w.find("://") != std::string::npos;
    };
    if (word == W::kServers) return true;
    if (word == W::kDlna) {
        const std::string* w = next(1);
        if (!w || (*w != "on" && *w != "off")) {
            error = name + ": needs on or off";
            return false;
        }
        call.on = *w == "on";
        ++i;
        return true;
    }
    if (word == W::kBrowse) {
        // Two numbers in a row are a start and a count, not a target: "browse 0 10" asks for 10
        // entries of the root from 0. A number is a target when no second number follows directly,
        // so "browse 3 music 0 10" opens entry 3.
        if (const std::string* w = next(1);
            w && isTarget(*w) && !(HostNumber(*w) && next(2) && HostNumber(*next(2)))) {
            call.target = *w;
            ++i;
        }
        if (const std::string* w = next(1); w && KindFromWord(*w)) {
            call.kind = *KindFromWord(*w);
            ++i;
        }
        // Start and count come as a pair; a single number here is not taken.
        if (next(1) && next(2) && HostNumber(*next(1)) && HostNumber(*next(2))) {
            call.start = static_cast<int>(*HostNumber(*next(1)));
            call.count = static_cast<int>(*HostNumber(*next(2)));
            i += 2;
        }
        return true;
    }
    const std::string* target = next(1);
    if (!target || !isTarget(*target)) {
        error = name + ": needs an entry number of the last browse or an object URI";
        return false;
    }
    call.target = *target;
    ++i;
    if (word == W::kItemInfo || word == W::kPlayItem) return true;
    const std::string* file = next(1);
    // A file name is any word that is not another command's; the host's
    // words never contain a '/' or a '.', a path usually does.
    const bool looksLikeFile =
        file && (file->find('/') != std::string::npos || file->find('.') != std::string::npos);
    // For the picture word the file is required, for metadata it is optional.
    if (word == W::kPicture && !looksLikeFile) {
        error = name + ": needs a file to write the picture to (a path with '/' or '.')";
        return false;
    }
    if (looksLikeFile) {
        call.file = *file;
        ++i;
    }
    return true;
}

// The callbacks reach this object through g_library, so that is set before the facade exists and
// could call one.
HostLibrary::HostLibrary() : buffer_(kBufferBytes) {
    g_library = this;
    const cds::UiCallbacks callbacks{&OnServerList, &OnObjectList, &OnPictureData, &OnAudioMetadata,
                                     &OnPictureMetadata};
    facade_ = new cds::DataReader(callbacks);
    cds::cDataReader = facade_;
}

// The order matters: the global facade pointer is cleared first, while g_library stays until the
// facade is gone, since the last callbacks still use it. The buffer and the abandoned records are
// members and so outlive the facade too.
HostLibrary::~HostLibrary() {
    cds::cDataReader = nullptr;
    // The facade runs what is still queued before its task ends: the
    // callbacks find the library still there, and nobody waiting.
    delete facade_;
    facade_ = nullptr;
    g_library = nullptr;
}

// Called from the library's callbacks. The number decides: if request 4 timed out and 5 is now
// awaited, a late answer to 4 must not be taken for that of 5.
void HostLibrary::Deliver(uintptr_t request, std::unique_ptr<Reply> reply) {
    std::lock_guard<std::mutex> hold(lock_);
    // A reply that comes after its word gave up is dropped.
    if (request != awaited_) return;
    reply_ = std::move(reply);
    came_.notify_all();
}

// Has to run before the facade is called, because the answer may come before Await starts.
// Clearing the old reply keeps Await from returning at once with the answer to an earlier request.
uintptr_t HostLibrary::Begin() {
    std::lock_guard<std::mutex> hold(lock_);
    awaited_ = ++next_;
    reply_.reset();
    return awaited_;
}

// There is room for one awaited number and one reply, so one request is waited for at a time. The
// condition is checked before sleeping, which means that an answer already delivered returns
// immediately.
std::unique_ptr<HostLibrary::Reply> HostLibrary::Await(uintptr_t request, const char* word) {
    std::unique_lock<std::mutex> hold(lock_);
    const bool came = came_.wait_for(hold, kWait, [&] { return reply_ != nullptr; });
    // Cleared under the same lock as the wait, so that an answer arriving from now on no longer
    // matches.
    awaited_ = 0;
    if (!came) {
        HostError(std::string(word) + ": no answer from the media library within " +
                  std::to_string(kWait.count()) + " s (request " + std::to_string(request) + ")");
        return nullptr;
    }
    // Moves the reply out, which leaves reply_ null for the next request.
    return std::move(reply_);
}

// Finds the object a word is about, either an entry of the last listing or a URI. Null means that
// the error has already been printed.
std::shared_ptr<cds::Object> HostLibrary::Target(const HostLibraryCall& call, const char* word) {
    if (const auto n = HostNumber(call.target)) {
        // Entries are numbered from 1 as they are printed: with 3 entries, "3" is listing_[2],
        // while "0" and "4" are refused.
        if (*n == 0 || *n > listing_.size()) {
            HostError(std::string(word) + ": no entry " + call.target + " in the last browse (" +
                      std::to_string(listing_.size()) + " entries)");
            return nullptr;
        }
        // The shared pointer keeps the entry alive for the caller even when listing_ is replaced
        // meanwhile.
        return listing_[*n - 1];
    }
    // A URI: the kind from the name as the library's own lookup reads it.
    cds::ObjectType type = cds::OBJECT_CONTAINER;
    // For a browse the URI is a folder whatever its name looks like. For the other words a name
    // that is neither a picture nor music counts as video.
    if (call.word == HostLibraryCall::Word::kBrowse)
        type = cds::OBJECT_CONTAINER;
    else if (Contains(call.target, {".jpg", ".jpeg", ".png", ".gif"}))
        type = cds::OBJECT_PICTURE;
    else if (Contains(call.target, {".mp3", ".mp2", ".m4a", ".wma", ".wav"}))
        type = cds::OBJECT_MUSIC;
    else
        type = cds::OBJECT_VIDEO;
    return std::make_shared<cds::Object>(call.target, type);
}

// Each word's method prints its own lines and errors; the result only tells whether it succeeded.
bool HostLibrary::Run(const HostLibraryCall& call) {
    switch (call.word) {
        case HostLibraryCall::Word::kBrowse:
            return Browse(call);
        case HostLibraryCall::Word::kMeta:
            return Meta(call);
        case HostLibraryCall::Word::kPicture:
            return Picture(call);
        case HostLibraryCall::Word::kItemInfo:
            return ItemInfo(call);
        case HostLibraryCall::Word::kDlna:
            return Dlna(call);
        case HostLibraryCall::Word::kServers:
            return Servers();
        case HostLibraryCall::Word::kPlayItem:
            // The navigators play it (HostPlayItem): the library only names the item.
            return false;
    }
    return false;
}

bool HostLibrary::Browse(const HostLibraryCall& call) {
    std::string where = "/mnt";
    const uintptr_t request = Begin();
    const void* context = reinterpret_cast<const void*>(request);
    // Without a target the library's root is listed, and "/mnt" stands for it in the heading.
    if (call.target.empty()) {
        facade_->browseRoot(call.kind, call.start, call.count, context);
    } else {
        const auto object = Target(call, "browse");
        if (!object) return false;
        // Only folders and servers have entries. This can refuse a numbered entry of the listing;
        // a URI was made a container by Target.
        if (object->m_type != cds::OBJECT_CONTAINER && object->m_type != cds::OBJECT_SERVER) {
            HostError("browse: " + object->m_uri + " is a " + TypeWord(object->m_type) + ", not a folder");
            return false;
        }
        where = object->m_uri;
        facade_->browse(As<cds::Container>(*object), call.kind, call.start, call.count, context);
    }
    auto reply = Await(request, "browse");
    if (!reply) return false;
    // Replaced only once an answer has come, so after a failed browse the earlier entry numbers
    // still hold.
    listing_ = std::move(reply->list);
    HostPrint("browse " + where + " " + KindWord(call.kind) + " " + std::to_string(call.start) + " " +
              std::to_string(call.count) + ": " + std::to_string(listing_.size()) + " entries");
    for (size_t n = 0; n < listing_.size(); ++n) {
        const cds::Object& o = *listing_[n];
        // The number printed is n + 1, the one Target takes back.
        HostPrint("  " + std::to_string(n + 1) + " " + TypeWord(o.m_type) + " " + o.m_title + " " +
                  std::to_string(o.m_childCount) + " " + o.m_uri);
    }
    return true;
}

// Asks for the metadata of a picture or a song and prints it as "meta" lines. Each kind has its
// own record type and request, and items of a media server branch off to their own printing.
bool HostLibrary::Meta(const HostLibraryCall& call) {
    const auto object = Target(call, "meta");
    if (!object) return false;
    const bool picture = object->m_type == cds::OBJECT_PICTURE;
    if (!picture && object->m_type != cds::OBJECT_MUSIC) {
        HostError("meta: " + object->m_uri + " is a " + TypeWord(object->m_type) +
                  ", neither a picture nor music");
        return false;
    }
    // A record of its own each time: one whose wait ran out may still be
    // written by the library's task, so it stays until the library goes.
    const uintptr_t request = Begin();
    const void* context = reinterpret_cast<const void*>(request);
    if (picture) {
        // Held by pointer so that its address stays the same when it moves to the abandoned ones.
        auto record = std::make_unique<cds::MetadataPicture>();
        facade_->fetchPictureMetadata(As<cds::PictureItem>(*object), record.get(), buffer_.data(),
                                      kBufferBytes, context);
        auto reply = Await(request, "meta");
        if (!reply) {
            // Keeps the record alive for a library that may yet write to it; freeing it here would
            // leave that write without its memory.
            abandonedPictures_.push_back(std::move(record));
            return false;
        }
        // A server item fills other fields than the EXIF ones, so it is printed separately.
        if (record->isDlna) return PrintServerPicture(*object, *record, call.file);
        const cds::MetadataExif& e = record->exif;
        HostPrint("meta " + object->m_uri + " picture format " + std::to_string(record->mediaFormat));
        PrintField("title", Shown(e.title));
        PrintField("date-time", Shown(e.dateTime));
        PrintField("camera-maker", Shown(e.cameraMaker));
        PrintField("camera-model", Shown(e.cameraModel));
        PrintField("software", Shown(e.software));
        PrintField("artist", Shown(e.artist));
        PrintField("copyright", Shown(e.copyright));
        PrintField("exposure-time", e.exposureTime);
        PrintField("f-number", e.fNumber);
        PrintField("exposure-program", e.exposureProgram);
        PrintField("iso-speed", e.isoSpeed);
        PrintField("shutter-speed", e.shutterSpeed);
        PrintField("aperture", e.aperture);
        PrintField("flash", e.flash);
        // A number is never an empty string, so this line is printed for every local picture,
        // unlike the text fields.
        PrintField("orientation", std::to_string(e.orientation));
        // Having no thumbnail is a result, not an error, even when a file was named; the file is
        // then not written.
        if (!e.hasThumbnail) {
            HostPrint("meta thumbnail none");
            return true;
        }
        std::string line = "meta thumbnail " + std::to_string(e.thumbnailSize) + " bytes" +
                           (e.thumbnailIsJpeg ? " jpeg" : "") + " orientation " +
                           std::to_string(e.thumbnailOrientation);
        if (!call.file.empty()) {
            // The thumbnail's bytes are in buffer_, where the request above put them, and stay
            // good only until the next request.
            if (!WriteFile(call.file, buffer_.data(), e.thumbnailSize)) {
                HostError("meta: cannot write " + call.file);
                return false;
            }
            line += " -> " + call.file;
        }
        HostPrint(line);
        return true;
    }
    auto record = std::make_unique<cds::MetadataAudio>();
    facade_->fetchAudioMetadata(As<cds::MusicItem>(*object), record.get(), buffer_.data(), kBufferBytes,
                                context);
    auto reply = Await(request, "meta");
    if (!reply) {
        // As for pictures: the library may still fill this record after the wait ran out.
        abandonedSongs_.push_back(std::move(record));
        return false;
    }
    if (record->isDlna) return PrintServerSong(*object, *record, call.file);
    HostPrint("meta " + object->m_uri + " music format " + std::to_string(record->mediaFormat));
    int pictureBytes = 0;
    std::string pictureLine;
    // The format decides which half of the record was filled: 2 means the ASF fields, anything
    // else is read as ID3.
    if (record->mediaFormat == 2) {
        const cds::MetadataASF& a = record->asf;
        PrintField("duration-us", std::to_string(a.duration));
        PrintField("max-bitrate", std::to_string(a.maxBitrate));
        PrintField("audio-codec", AsfText(a.audioCodecName));
        PrintField("video-codec", AsfText(a.videoCodecName));
        PrintField("title", AsfText(a.title));
        PrintField("author", AsfText(a.author));
        PrintField("copyright", AsfText(a.copyright));
        PrintField("description", AsfText(a.description));
        PrintField("rating", AsfText(a.rating));
        PrintField("year", AsfText(a.year));
        PrintField("track", AsfText(a.trackNumber));
        PrintField("genre", AsfText(a.genre));
        // The two URLs are plain strings, not UTF-16 units, and need no conversion.
        PrintField("banner-url", a.bannerImageUrl);
        PrintField("copyright-url", a.copyrightUrl);
        if (a.hasPicture) {
            pictureBytes = static_cast<int>(a.pictureSize);
            pictureLine = "meta picture type " + std::to_string(a.pictureType) + " " +
                          std::to_string(a.pictureSize) + " bytes";
        }
    } else {
        const cds::MetadataID3& t = record->id3;
        // One encoding applies to all the text fields of the tag, so it is passed along with each.
        const int enc = t.encoding;
        PrintField("encoding", std::to_string(enc));
        PrintField("title", Id3Text(t.title, enc));
        PrintField("subtitle", Id3Text(t.subtitle, enc));
        PrintField("artist", Id3Text(t.artist, enc));
        PrintField("band", Id3Text(t.band, enc));
        PrintField("conductor", Id3Text(t.conductor, enc));
        PrintField("composer", Id3Text(t.composer, enc));
        PrintField("album", Id3Text(t.album, enc));
        PrintField("content-group", Id3Text(t.contentGroup, enc));
        PrintField("year", Id3Text(t.year, enc));
        PrintField("track", Id3Text(t.track, enc));
        PrintField("genre", Id3Text(t.genre, enc));
        PrintField("publisher", Id3Text(t.publisher, enc));
        PrintField("length", Id3Text(t.length, enc));
        if (t.hasPicture) {
            pictureBytes = t.pictureSize;
            pictureLine = "meta picture " + t.pictureMimeType + " type " + std::to_string(t.pictureType) +
                          " \"" + t.pictureDescription + "\" " + std::to_string(t.pictureSize) + " bytes";
        }
    }
    // The line doubles as the flag for a picture: both branches above leave it empty when the file
    // has none.
    if (pictureLine.empty()) {
        HostPrint("meta picture none");
        return true;
    }
    // A picture of no bytes is still reported, but makes no file.
    if (!call.file.empty() && pictureBytes > 0) {
        if (!WriteFile(call.file, buffer_.data(), static_cast<size_t>(pictureBytes))) {
            HostError("meta: cannot write " + call.file);
            return false;
        }
        pictureLine += " -> " + call.file;
    }
    HostPrint(pictureLine);
    return true;
}

// A server item's metadata is what its DIDL-Lite says; the picture that
// comes with it (a thumbnail, the album art) is in the buffer.
bool HostLibrary::PrintServerPicture(const cds::Object& item, const cds::MetadataPicture& r,
                                     const std::string& file) {
    HostPrint("meta " + item.m_uri + " picture dlna");
    PrintField("title", r.title);
    PrintField("date", r.date);
    PrintField("album", r.album);
    PrintField("last-played", r.lastPlayedTime);
    PrintField("play-count", r.playcount);
    PrintField("modified", r.modificationTime);
    PrintField("added", r.addedTime);
    PrintField("last-updated", r.lastUpdated);
    // The printing itself cannot fail; the result is false only when the picture's file could not
    // be written.
    return PrintServerPictureBytes("thumbnail", r.hasThumbnail, r.thumbnailSize, file);
}

bool HostLibrary::PrintServerSong(const cds::Object& item, const cds::MetadataAudio& r,
                                  const std::string& file) {
    // The format is shown here as well, though for a server's song it does not choose between tag
    // types.
    HostPrint("meta " + item.m_uri + " music dlna format " + std::to_string(r.mediaFormat));
    PrintField("title", r.title);
    PrintField("date", r.date);
    PrintField("artist", r.artist);
    PrintField("genre", r.genre);
    PrintField("album", r.album);
    PrintField("creator", r.creator);
    PrintField("album-art-uri", r.albumArtURI);
    PrintField("last-played", r.lastPlayedTime);
    PrintField("play-count", r.playcount);
    PrintField("modified", r.modificationTime);
    PrintField("added", r.addedTime);
    PrintField("last-updated", r.lastUpdated);
    return PrintServerPictureBytes("album-art", r.hasAlbumArt, r.albumArtSize, file);
}

// The common end for server pictures and songs; `what` is the label in the line. The bytes are
// those the metadata request left in buffer_, so this has to run before another request.
bool HostLibrary::PrintServerPictureBytes(const char* what, bool has, int size, const std::string& file) {
    if (!has) {
        HostPrint(std::string("meta ") + what + " none");
        return true;
    }
    std::string line = std::string("meta ") + what + " " + std::to_string(size) + " bytes";
    // Without a file name, or with no bytes, only the size is printed.
    if (!file.empty() && size > 0) {
        if (!WriteFile(file, buffer_.data(), static_cast<size_t>(size))) {
            HostError("meta: cannot write " + file);
            return false;
        }
        line += " -> " + file;
    }
    HostPrint(line);
    return true;
}

// Fetches the whole picture into buffer_ and copies it to the file. The parser has made sure that
// a file name is there.
bool HostLibrary::Picture(const HostLibraryCall& call) {
    const auto object = Target(call, "picture");
    if (!object) return false;
    if (object->m_type != cds::OBJECT_PICTURE) {
        HostError("picture: " + object->m_uri + " is a " + TypeWord(object->m_type) + ", not a picture");
        return false;
    }
    const uintptr_t request = Begin();
    facade_->fetchPicture(As<cds::PictureItem>(*object), buffer_.data(), kBufferBytes,
                          reinterpret_cast<const void*>(request));
    auto reply = Await(request, "picture");
    if (!reply) return false;
    // Checked before the size is cast to size_t, where a negative value would become a huge
    // length.
    if (reply->size < 0) {
        HostError("picture: " + object->m_uri + " could not be read, or is larger than " +
                  std::to_string(kBufferBytes) + " bytes");
        return false;
    }
    if (!WriteFile(call.file, buffer_.data(), static_cast<size_t>(reply->size))) {
        HostError("picture: cannot write " + call.file);
        return false;
    }
    HostPrint("picture " + object->m_uri + " " + std::to_string(reply->size) + " bytes -> " + call.file);
    return true;
}

bool HostLibrary::ItemInfo(const HostLibraryCall& call) {
    const auto object = Target(call, "item-info");
    if (!object) return false;
    // A player asks for songs as music and for clips (flash files too) as video.
    const cds::ObjectType type = object->m_type == cds::OBJECT_MUSIC ? cds::OBJECT_MUSIC : cds::OBJECT_VIDEO;
    // Flash passes this check and is then asked for as video, so the type printed below is "video"
    // for it.
    if (object->m_type != cds::OBJECT_MUSIC && object->m_type != cds::OBJECT_VIDEO &&
        object->m_type != cds::OBJECT_FLASH) {
        HostError("item-info: " + object->m_uri + " is a " + TypeWord(object->m_type) +
                  ", which no player opens");
        return false;
    }
    const u32 sem = OS_SemBCreate(0, 0);
    if (!sem) {
        HostError("item-info: no semaphore");
        return false;
    }
    // Unlike the other requests this one signals through a semaphore, so it needs no number from
    // Begin and no Reply.
    const int taken = facade_->sendPlaybackInfoAction(object->m_uri, type, sem);
    // Any answer but 1 means that the request was not accepted and no signal is to be waited for.
    if (taken != 1) {
        OS_SemDelete(sem);
        HostError("item-info: the media library did not take " + object->m_uri + " (" +
                  std::to_string(taken) + ")");
        return false;
    }
    // kWait is kept in seconds, the semaphore counts in milliseconds; the conversion gives this
    // word the same limit as the others.
    const int rc = OS_SemTakeMsec(sem, static_cast<i32>(std::chrono::milliseconds(kWait).count()));
    OS_SemDelete(sem);
    if (rc != 0) {
        HostError("item-info: no answer from the media library within " + std::to_string(kWait.count()) +
                  " s");
        return false;
    }
    cds::PlaybackInfo info;
    // The signal only says that the information is ready; it is read by this second call, and so
    // only after the wait succeeded.
    facade_->fetchPlaybackInfo(info);
    HostPrint("item-info " + object->m_uri + " as " + TypeWord(type));
    HostPrint("item-info url " + info.url);
    HostPrint("item-info protocol " + (info.protocol.empty() ? std::string("(none)") : info.protocol));
    HostPrint("item-info size " + std::to_string(info.fileSize) + " valid " + std::to_string(info.valid) +
              " range " + std::to_string(info.rangeSupport) + " pcm " + std::to_string(info.isPcm) +
              " bits " + std::to_string(info.bitsPerSample) + " rate " + std::to_string(info.sampleRate) +
              " channels " + std::to_string(info.channels) + " format " + std::to_string(info.mediaFormat));
    return true;
}

// Changes settings of the whole process and needs no HostLibrary.
void HostUseNetwork(const std::string& iface) {
    standin::net::SetInterface(0, iface);
    standin::net::SetInterface(1, "");
    standin::dlna::UseBackend(standin::dlna::Backend::Network);
}

// Server browsing goes on and off on the library's task; the servers it
// finds or loses are announced by the server-list callback as they come.
bool HostLibrary::Dlna(const HostLibraryCall& call) {
    // Neither call's outcome is waited for, so the line below confirms the request and not that a
    // server was found.
    if (call.on)
        facade_->startDLNA();
    else
        facade_->stopDLNA();
    HostPrint(std::string("dlna ") + (call.on ? "on" : "off"));
    return true;
}

bool HostLibrary::Servers() {
    // Answered directly, without Begin and Await. The servers replace the last listing, so "browse
    // 1" afterwards opens the first of them.
    listing_ = facade_->getServers(cds::OBJECT_SERVER);
    HostPrint("servers: " + std::to_string(listing_.size()) + " entries");
    for (size_t n = 0; n < listing_.size(); ++n) {
        const cds::Object& o = *listing_[n];
        HostPrint("  " + std::to_string(n + 1) + " " + TypeWord(o.m_type) + " " + o.m_title + " " +
                  std::to_string(o.m_childCount) + " " + o.m_uri);
    }
    return true;
}
