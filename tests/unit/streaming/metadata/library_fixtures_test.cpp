// The extractors on the library stick's files, against what exiftool,
// exiv2 and id3v2 read from the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "oracles/library_tags.h"
#include "recorders/log_capture.h"
#include "streaming/metadata/records.h"

namespace {

std::string Library(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/library/" + name;
}

// Copies byte for byte without decoding, so any stored NULs stay in.
std::string Text(const std::vector<u8>& v) { return {v.begin(), v.end()}; }

// ASCII out of stored UTF-16 units, a terminating zero unit dropped.
std::string Narrow(std::u16string s) {
    // Drops one zero unit at most, and the narrowing below keeps only the low byte of each unit,
    // which is right for ASCII alone.
    if (!s.empty() && s.back() == 0) s.pop_back();
    return {s.begin(), s.end()};
}

// The explicit length matters: appending the literal "\0" would add nothing, as it reads as an
// empty C string.
std::string WithNul(const std::string& s) { return s + std::string(1, '\0'); }

// Strips both NULs and spaces, the usual padding of fixed-width tag fields, from the end only.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
    return s;
}

// Checks the II and MM photos against the tools and then against each other, so a slip in one byte
// order shows up on either count.
TEST(LibraryFixturesTest, ExifTwinsAgainstExiftoolAndExiv2) {
    cds::MetadataExif twins[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = Library(i == 0 ? "photos/photo_ii.jpg" : "photos/photo_mm.jpg");
        SCOPED_TRACE(path);
        std::map<std::string, std::string> tool;
        std::vector<library_tags::Exiv2Entry> stored;
        std::string thumbnail;
        // A tool that cannot be run or read ends the test with its own message, before anything is
        // compared with empty results.
        try {
            tool = library_tags::Exiftool(path);
            stored = library_tags::Exiv2(path);
            thumbnail = library_tags::ExiftoolBinary(path, "ThumbnailImage");
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        // A reference into the array, so both records are still there for the comparison after the
        // loop.
        cds::MetadataExif& x = twins[i];
        std::vector<u8> buf(8192);
        LogCapture log;
        cds::extractMetadata_EXIF(path.c_str(), &x, buf.data(), static_cast<int>(buf.size()));
        EXPECT_EQ(log.text(), "");
        // The record keeps the stored NUL and exiftool's text does not. A key missing from the map
        // gives an empty string, which becomes a lone NUL here and so does not match an empty
        // field.
        EXPECT_EQ(x.title, WithNul(tool["ImageDescription"]));
        EXPECT_EQ(x.cameraMaker, WithNul(tool["Make"]));
        EXPECT_EQ(x.cameraModel, WithNul(tool["Model"]));
        EXPECT_EQ(x.software, WithNul(tool["Software"]));
        EXPECT_EQ(x.artist, WithNul(tool["Artist"]));
        EXPECT_EQ(x.copyright, WithNul(tool["Copyright"]));
        EXPECT_EQ(x.dateTime, WithNul(tool["ModifyDate"]));
        EXPECT_EQ(std::to_string(x.orientation), tool["Orientation"]);
        // Unlike the texts above, this one carries no NUL.
        EXPECT_EQ(x.isoSpeed, tool["ISO"]);
        auto value = [&](const char* ifd, unsigned tag) {
            const auto* e = library_tags::Find(stored, ifd, tag);
            return e ? e->value : std::string("(exiv2 has no entry)");
        };
        // The expected text is the stored fraction, not a computed number, with the unit added for
        // the exposure time alone.
        EXPECT_EQ(x.exposureTime, value("Photo", 0x829a) + " seconds");
        EXPECT_EQ(x.fNumber, value("Photo", 0x829d));
        EXPECT_EQ(x.shutterSpeed, value("Photo", 0x9201));
        EXPECT_EQ(x.aperture, value("Photo", 0x9202));
        // Flash 0x10 (did not fire, compulsory mode) and program 8 read as
        // the tables give them, from the whole value.
        EXPECT_EQ(tool["Flash"], "16");
        EXPECT_EQ(x.flash, "Flash Fired");
        EXPECT_EQ(tool["ExposureProgram"], "8");
        EXPECT_EQ(x.exposureProgram, "Landscape Mode");
        EXPECT_EQ(x.thumbnailIsJpeg, tool["Compression"] == "6");
        EXPECT_EQ(std::to_string(x.thumbnailOrientation), value("Thumbnail", 0x0112));
        // These two stop the test on failure because the line after them cuts the picture out of
        // buf by thumbnailSize.
        ASSERT_TRUE(x.hasThumbnail);
        ASSERT_EQ(x.thumbnailSize, thumbnail.size());
        EXPECT_EQ(std::string(buf.begin(), buf.begin() + x.thumbnailSize), thumbnail);
    }
    EXPECT_EQ(twins[0].title, twins[1].title);
    EXPECT_EQ(twins[0].shutterSpeed, twins[1].shutterSpeed);
    EXPECT_EQ(twins[0].thumbnailSize, twins[1].thumbnailSize);
    EXPECT_EQ(twins[0].thumbnailOrientation, twins[1].thumbnailOrientation);
}

TEST(LibraryFixturesTest, Id3v23AgainstId3v2AndTheCover) {
    const std::string path = Library("music/song_v23.mp3");
    library_tags::Id3v2Listing listing;
    std::string cover;
    try {
        listing = library_tags::Id3v2(path);
        cover = library_tags::ExiftoolBinary(path, "Picture");
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    // A 64 KiB buffer leaves room for the cover; one larger than the capacity would fail the
    // picture checks below.
    cds::MetadataID3 x;
    std::vector<u8> buf(65536);
    cds::extractMetadata_MP3(path.c_str(), &x, buf.data(), static_cast<int>(buf.size()));
    const struct {
        const char* id;
        const std::vector<u8>& got;
    } frames[] = {{"TPE1", x.artist},    {"TALB", x.album},        {"TIT2", x.title},     {"TYER", x.year},
                  {"TRCK", x.track},     {"TIT1", x.contentGroup}, {"TIT3", x.subtitle},  {"TPE2", x.band},
                  {"TPE3", x.conductor}, {"TCOM", x.composer},     {"TPUB", x.publisher}, {"TLEN", x.length}};
    // Compares by frame id, trimming only the record's side, so padding or a final NUL in the file
    // does not count as a difference.
    for (const auto& f : frames) EXPECT_EQ(Trimmed(Text(f.got)), listing.frames[f.id]) << f.id;
    // id3v2 names the genre; the record keeps the stored "(52)".
    EXPECT_NE(listing.frames["TCON"].find(Text(x.genre)), std::string::npos) << Text(x.genre);
    EXPECT_EQ(x.encoding, 0);
    ASSERT_TRUE(x.hasPicture);
    EXPECT_EQ(x.pictureMimeType, "image/jpeg");
    // In ID3v2, picture type 3 is the front cover.
    EXPECT_EQ(x.pictureType, 3);
    EXPECT_EQ(x.pictureDescription, "Front");
    ASSERT_EQ(static_cast<size_t>(x.pictureSize), cover.size());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + x.pictureSize), cover);
}

// The keys carry their group, so a title from another tag in the same file cannot stand in for the
// ID3v2.4 one.
TEST(LibraryFixturesTest, Id3v24AgainstExiftool) {
    const std::string path = Library("music/song_v24.mp3");
    std::map<std::string, std::string> tool;
    std::string cover;
    try {
        tool = library_tags::ExiftoolGroups(path);
        cover = library_tags::ExiftoolBinary(path, "Picture");
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    cds::MetadataID3 x;
    std::vector<u8> buf(65536);
    LogCapture log;
    cds::extractMetadata_MP3(path.c_str(), &x, buf.data(), static_cast<int>(buf.size()));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(Trimmed(Text(x.title)), tool["ID3v2_4:Title"]);
    EXPECT_EQ(Trimmed(Text(x.artist)), tool["ID3v2_4:Artist"]);
    EXPECT_EQ(Trimmed(Text(x.album)), tool["ID3v2_4:Album"]);
    EXPECT_EQ(Trimmed(Text(x.track)), tool["ID3v2_4:Track"]);
    EXPECT_EQ(Trimmed(Text(x.genre)), tool["ID3v2_4:Genre"]);
    ASSERT_TRUE(x.hasPicture);
    EXPECT_EQ(x.pictureMimeType, tool["ID3v2_4:PictureMIMEType"]);
    EXPECT_EQ(std::to_string(x.pictureType), tool["ID3v2_4:PictureType"]);
    EXPECT_EQ(x.pictureDescription, tool["ID3v2_4:PictureDescription"]);
    ASSERT_EQ(static_cast<size_t>(x.pictureSize), cover.size());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + x.pictureSize), cover);
}

TEST(LibraryFixturesTest, Id3v11AgainstId3v2) {
    const std::string path = Library("music/song_v1.mp3");
    library_tags::Id3v2Listing listing;
    try {
        listing = library_tags::Id3v2(path);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(listing.hasV1);
    cds::MetadataID3 x;
    // No picture buffer is passed, as an ID3v1 tag has no room for a picture.
    cds::extractMetadata_MP3(path.c_str(), &x, nullptr, 0);
    // Stops here on a wrong size, since the lines below step 30 bytes into the title. The record
    // joins the two fields with the title's padding kept, so the comment always starts at byte 30.
    ASSERT_EQ(x.title.size(), 58u);  // 30 title bytes, then the comment's 28
    EXPECT_EQ(Trimmed(Text({x.title.begin(), x.title.begin() + 30})), listing.v1Title);
    EXPECT_EQ(Trimmed(Text({x.title.begin() + 30, x.title.end()})), listing.v1Comment);
    EXPECT_EQ(Trimmed(Text(x.artist)), listing.v1Artist);
    EXPECT_EQ(Trimmed(Text(x.album)), listing.v1Album);
    // Compared untrimmed: the year must match the tool's text byte for byte.
    EXPECT_EQ(Text(x.year), listing.v1Year);
    // ID3v1.1 keeps a track number after the 28 comment bytes, but the record's track is expected
    // to stay empty for such a tag.
    EXPECT_TRUE(x.track.empty());
    EXPECT_FALSE(x.hasPicture);
}

// The record counts the duration in microseconds, so it is divided by 1e6 to compare with
// exiftool's seconds, with half a millisecond allowed for rounding in the printed value.
TEST(LibraryFixturesTest, AsfAgainstExiftool) {
    const std::string path = Library("music/song.wma");
    std::map<std::string, std::string> tool;
    try {
        tool = library_tags::ExiftoolGroups(path);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    cds::MetadataASF x;
    std::vector<u8> buf(65536);
    LogCapture log;
    cds::extractMetadata_ASF(path.c_str(), &x, buf.data(), static_cast<unsigned>(buf.size()));
    EXPECT_EQ(log.text(), "");
    // The play duration counts the preroll, as exiftool's Duration does.
    EXPECT_NEAR(static_cast<double>(x.duration) / 1e6, std::stod(tool["ASF:Duration"]), 0.0005);
    EXPECT_EQ(std::to_string(x.maxBitrate), tool["ASF:MaxBitrate"]);
    // ASF texts are UTF-16, so each goes through Narrow() before it is compared with the tool's
    // plain text.
    EXPECT_EQ(Narrow(x.audioCodecName), tool["ASF:AudioCodecName"]);
    EXPECT_EQ(Narrow(x.title), tool["ASF:Title"]);
    EXPECT_EQ(Narrow(x.author), tool["ASF:Author"]);
    EXPECT_EQ(Narrow(x.copyright), tool["ASF:Copyright"]);
    // ffmpeg leaves the content description's description empty and writes
    // the text as an extended descriptor "Description", which exiftool shows
    // as ASF:Description and the record has no place for.
    EXPECT_EQ(tool["ASF:Description"], "A tone in ASF");
    EXPECT_TRUE(x.description.empty());
    EXPECT_EQ(Narrow(x.rating), tool["ASF:Rating"]);
    EXPECT_EQ(Narrow(x.year), tool["ASF:Year"]);
    EXPECT_EQ(Narrow(x.trackNumber), tool["ASF:TrackNumber"]);
    // WM/GenreID comes after WM/Genre and has it as its prefix: it wins.
    EXPECT_EQ(Narrow(x.genre), tool["ASF:GenreID"]);
    EXPECT_FALSE(x.hasPicture);
}

}  // namespace
