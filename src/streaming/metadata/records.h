// The metadata records the media library fills for the host: one for a
// picture, one for a song, and the three the file-side extractors fill inside
// them. The host constructs and owns every record; the readers fill it in
// place and hand it back through the metadata callbacks.
#ifndef METANAV_STREAMING_METADATA_RECORDS_H
#define METANAV_STREAMING_METADATA_RECORDS_H

#include <string>
#include <vector>

#include "util/types.h"

namespace cds {

// What the EXIF block of a JPEG said. Texts carry the stored bytes, the NUL
// that the file counts included.
struct MetadataExif {
    std::string title;
    std::string dateTime;
    std::string cameraMaker;
    std::string cameraModel;
    std::string software;
    std::string artist;
    std::string copyright;
    std::string exposureTime;
    std::string fNumber;
    std::string exposureProgram;
    std::string isoSpeed;
    std::string shutterSpeed;
    std::string aperture;
    std::string flash;
    int orientation = 0;
    bool hasThumbnail = false;
    u32 thumbnailSize = 0;  // meaningful only while hasThumbnail is set
    bool thumbnailIsJpeg = false;
    int thumbnailOrientation = 0;
};

// The tag of an MP3 file, byte for byte in the tag's own encoding. Every
// parser appends behind what a member holds; none clears one.
struct MetadataID3 {
    int encoding = 0;  // the text-encoding byte of the last frame taken
    std::vector<u8> album;
    std::vector<u8> year;
    std::vector<u8> contentGroup;
    std::vector<u8> title;
    std::vector<u8> subtitle;
    std::vector<u8> track;
    std::vector<u8> genre;
    std::vector<u8> composer;
    std::vector<u8> artist;
    std::vector<u8> band;
    std::vector<u8> conductor;
    std::vector<u8> publisher;
    std::vector<u8> length;
    bool hasPicture = false;
    std::string pictureMimeType;
    int pictureSize = 0;  // picture bytes at the start of the caller's buffer
    u8 pictureType = 0;
    std::string pictureDescription;
};

// The header object of a WMA file. The 16-bit texts hold the units as the
// file stores them, a terminating zero unit included.
struct MetadataASF {
    u64 duration = 0;  // microseconds
    u32 maxBitrate = 0;
    std::u16string audioCodecName;
    std::u16string audioCodecDescription;
    std::u16string audioCodecInfo;
    std::u16string videoCodecName;
    std::u16string videoCodecDescription;
    std::u16string videoCodecInfo;
    std::u16string title;
    std::u16string author;
    std::u16string copyright;
    std::u16string description;
    std::u16string rating;
    std::u16string year;
    std::u16string trackNumber;
    std::u16string genre;
    bool hasPicture = false;
    u32 pictureType = 0;  // 1 bitmap, 2 JPEG, 3 GIF, 4 PNG
    u32 pictureSize = 0;
    std::string bannerImageUrl;
    std::string copyrightUrl;
};

// The host's song record: the file side fills mediaFormat and id3 or asf,
// the DLNA side the flags and the DIDL texts.
struct MetadataAudio {
    bool isDlna = false;
    int mediaFormat = 0;  // local: 1 MP3, MP2 or M4A, 2 WMA, 0 neither
    MetadataID3 id3;
    MetadataASF asf;
    std::string title;
    std::string date;
    std::string artist;
    std::string genre;
    std::string album;
    std::string creator;
    std::string albumArtURI;
    std::string lastPlayedTime;
    std::string playcount;
    std::string modificationTime;
    std::string addedTime;
    std::string lastUpdated;
    bool hasAlbumArt = false;
    int albumArtSize = 0;
};

// The host's picture record.
struct MetadataPicture {
    bool isDlna = false;
    int mediaFormat = 0;  // local: 1 JPEG, 2 PNG, 3 GIF, 0 none of these
    MetadataExif exif;
    std::string title;
    std::string date;
    std::string album;
    std::string lastPlayedTime;
    std::string playcount;
    std::string modificationTime;
    std::string addedTime;
    std::string lastUpdated;
    bool hasThumbnail = false;
    int thumbnailSize = 0;
};

// The extractors the file reader runs on a local file (a player path, with
// or without "file://"). Each maps the file under the media guard, fills the
// record in place and reports only through the record and the log.
void extractMetadata_EXIF(char const* path, MetadataExif* exif, void* thumbnailBuffer, int thumbnailCapacity);
void extractMetadata_MP3(char const* path, MetadataID3* record, void* pictureBuffer, int pictureCapacity);
void extractMetadata_ASF(char const* path, MetadataASF* record, void* pictureBuffer,
                         unsigned int pictureCapacity);

}  // namespace cds

#endif
