// The host's media-library words: browse the folders below "/mnt", print a
// picture's or a song's metadata, write a picture's bytes, and show what a
// player would be told to open. The host makes the library after the media
// scanner and removes it before the scanner goes; every word waits, with a
// limit, for the callback of its request, so the lines come in the order of
// the words.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "streaming/objects/object.h"
#include "util/types.h"

namespace cds {
class DataReader;
struct MetadataAudio;
struct MetadataPicture;
}  // namespace cds

// What the four words were given. `target` is empty (browse: the root), a
// number (an entry of the last listing, from 1) or an object URI.
struct HostLibraryCall {
    enum class Word : u8 { kBrowse, kMeta, kPicture, kItemInfo, kDlna, kServers, kPlayItem };
    Word word = Word::kBrowse;
    std::string target;
    cds::ObjectType kind = cds::OBJECT_MUSIC;  // browse: the files listed beside the folders
    int start = 0;
    int count = 100;
    std::string file;  // meta: the thumbnail or cover; picture: the bytes
    bool on = false;   // dlna: on or off
};

// Parses the words after a library word, from words[i + 1] on; leaves `i` at
// the last word taken. False with `error` set.
bool HostParseLibraryCall(HostLibraryCall::Word word, const std::vector<std::string>& words, size_t& i,
                          HostLibraryCall& call, std::string& error);

// Media servers are looked for on `iface` (the network status service's
// interface 0) by the DLNA control point, in place of the scripted stack.
void HostUseNetwork(const std::string& iface);

class HostLibrary {
public:
    // Makes the facade and sets cds::cDataReader.
    HostLibrary();
    // Clears cds::cDataReader and deletes the facade.
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    // Runs one word; false when it failed (said on standard error).
    bool Run(const HostLibraryCall& call);
    // The object `play-item` names: an entry of the last listing or a URI;
    // null with the reason said.
    std::shared_ptr<cds::Object> Item(const HostLibraryCall& call) { return Target(call, "play-item"); }

    // How long a word waits for its callback.
    static constexpr std::chrono::seconds kWait{10};
    // The picture and thumbnail buffer.
    static constexpr int kBufferBytes = 16 << 20;

    // The callbacks hand their result here, on the library's task.
    struct Reply;
    void Deliver(uintptr_t request, std::unique_ptr<Reply> reply);

private:
    // The object a target names, or null with the reason said.
    std::shared_ptr<cds::Object> Target(const HostLibraryCall& call, const char* word);
    // A new request number, then the wait for its reply.
    uintptr_t Begin();
    std::unique_ptr<Reply> Await(uintptr_t request, const char* word);
    bool Browse(const HostLibraryCall& call);
    bool Meta(const HostLibraryCall& call);
    bool Picture(const HostLibraryCall& call);
    bool ItemInfo(const HostLibraryCall& call);
    bool PrintServerPicture(const cds::Object& item, const cds::MetadataPicture& record,
                            const std::string& file);
    bool PrintServerSong(const cds::Object& item, const cds::MetadataAudio& record, const std::string& file);
    bool PrintServerPictureBytes(const char* what, bool has, int size, const std::string& file);
    bool Dlna(const HostLibraryCall& call);
    bool Servers();

    cds::DataReader* facade_ = nullptr;
    cds::ObjectList listing_;  // the last browse's entries, for the numbers
    std::vector<u8> buffer_;
    // Records of requests whose wait ran out: the task may still fill them.
    std::vector<std::unique_ptr<cds::MetadataPicture>> abandonedPictures_;
    std::vector<std::unique_ptr<cds::MetadataAudio>> abandonedSongs_;

    std::mutex lock_;
    std::condition_variable came_;
    uintptr_t awaited_ = 0;  // the request a word waits for; 0 none
    uintptr_t next_ = 0;
    std::unique_ptr<Reply> reply_;
};
