// An item's DIDL-Lite text scanned as text for the metadata records: an
// element is known by the exact text of its opening tag, and its content,
// copied as written, runs to the first closing tag of the same name.
#include <string>

#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/metadata/records.h"

namespace cds {
namespace {

template <class Record>
struct Tag {
    const char* open;  // without the '>', so attributes may follow
    const char* close;
    std::string Record::*field;
};

// Album art is tried before album: "<upnp:album" is a prefix of it.
constexpr Tag<MetadataAudio> kAudioTags[] = {
    {"<dc:title", "</dc:title>", &MetadataAudio::title},
    {"<dc:date", "</dc:date>", &MetadataAudio::date},
    {"<upnp:artist", "</upnp:artist>", &MetadataAudio::artist},
    {"<upnp:genre", "</upnp:genre>", &MetadataAudio::genre},
    {"<upnp:albumArtURI", "</upnp:albumArtURI>", &MetadataAudio::albumArtURI},
    {"<upnp:album", "</upnp:album>", &MetadataAudio::album},
    {"<dc:creator", "</dc:creator>", &MetadataAudio::creator},
    {"<pv:lastPlayedTime", "</pv:lastPlayedTime>", &MetadataAudio::lastPlayedTime},
    {"<pv:playcount", "</pv:playcount>", &MetadataAudio::playcount},
    {"<pv:modificationTime", "</pv:modificationTime>", &MetadataAudio::modificationTime},
    {"<pv:addedTime", "</pv:addedTime>", &MetadataAudio::addedTime},
    {"<pv:lastUpdated", "</pv:lastUpdated>", &MetadataAudio::lastUpdated},
};

constexpr Tag<MetadataPicture> kPictureTags[] = {
    {"<dc:title", "</dc:title>", &MetadataPicture::title},
    {"<dc:date", "</dc:date>", &MetadataPicture::date},
    {"<upnp:album", "</upnp:album>", &MetadataPicture::album},
    {"<pv:lastPlayedTime", "</pv:lastPlayedTime>", &MetadataPicture::lastPlayedTime},
    {"<pv:playcount", "</pv:playcount>", &MetadataPicture::playcount},
    {"<pv:modificationTime", "</pv:modificationTime>", &MetadataPicture::modificationTime},
    {"<pv:addedTime", "</pv:addedTime>", &MetadataPicture::addedTime},
    {"<pv:lastUpdated", "</pv:lastUpdated>", &MetadataPicture::lastUpdated},
};

constexpr char kAlbumArt[] = "<upnp:albumArtURI";

bool StartsAt(const std::string& text, std::size_t at, const char* open) {
    return text.compare(at, std::char_traits<char>::length(open), open) == 0;
}

template <class Record, std::size_t N>
void Scan(const std::string& text, Record* record, const Tag<Record> (&tags)[N], bool skipAlbumArt) {
    if (!record) return;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t lt = text.find('<', position);
        if (lt == std::string::npos) return;
        const Tag<Record>* match = nullptr;
        // The picture record has no album art: that element is passed over
        // rather than taken for an album.
        if (!(skipAlbumArt && StartsAt(text, lt, kAlbumArt)))
            for (const Tag<Record>& tag : tags)
                if (StartsAt(text, lt, tag.open)) {
                    match = &tag;
                    break;
                }
        if (!match) {
            position = lt + 1;
            continue;
        }
        const std::size_t gt = text.find('>', lt);
        if (gt == std::string::npos) return;
        const std::size_t content = gt + 1;
        const std::size_t close = text.find(match->close, content);
        if (close == std::string::npos) return;
        record->*(match->field) = text.substr(content, close - content);
        position = close + std::char_traits<char>::length(match->close);
    }
}

}  // namespace

void DlnaReader::parseMusicMetadata(const std::string& didl, MetadataAudio* record) {
    Scan(didl, record, kAudioTags, false);
}

void DlnaReader::parsePictureMetadata(const std::string& didl, MetadataPicture* record) {
    Scan(didl, record, kPictureTags, true);
}

}  // namespace cds
