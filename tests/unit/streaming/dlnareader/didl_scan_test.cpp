// The DIDL-Lite text scanned into the song and picture records: which
// element lands in which field, copied as written, and where a malformed
// text ends the scan.
#include <gtest/gtest.h>

#include <string>

#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/metadata/records.h"

namespace {

using cds::DlnaReader;

// One text and the five fields checked after scanning it. The remaining text fields are seeded too
// but not compared here.
struct AudioCase {
    const char* what;
    const char* didl;
    // Expected fields; "=" keeps the value the record started with.
    const char* title;
    const char* artist;
    const char* album;
    const char* albumArtURI;
    const char* playcount;
};

// A value that no case writes, so a field left alone ("=") can be told from one overwritten with
// an empty text, as "empty element" expects for the title.
constexpr const char* kKept = "=";

// Seeds all twelve text fields; a default record could not show whether the scan had touched a
// field.
cds::MetadataAudio Seeded() {
    cds::MetadataAudio r;
    r.title = r.artist = r.album = r.albumArtURI = r.playcount = kKept;
    r.date = r.genre = r.creator = r.lastPlayedTime = r.modificationTime = r.addedTime = r.lastUpdated =
        kKept;
    return r;
}

TEST(DidlScan, SongFields) {
    // An element's value runs from the end of its opening tag to the next closing text of the same
    // name, whatever lies between. In the self-closing case upnp:album opens, the first closing
    // upnp:album stands after LP, and the whole stretch lands in album; the title inside it is
    // never scanned on its own. With no closing text the scan ends there, so fields read earlier
    // stay and later ones are not reached. The album art case also guards against a match on part
    // of a name, as upnp:album begins upnp:albumArtURI.
    const AudioCase cases[] = {
        {"empty text", "", kKept, kKept, kKept, kKept, kKept},
        {"title with an attribute", "<item><dc:title xml:lang=\"en\">Song</dc:title></item>", "Song", kKept,
         kKept, kKept, kKept},
        {"album art then album",
         "<upnp:albumArtURI "
         "dlna:profileID=\"JPEG_TN\">http://s/a.jpg</upnp:albumArtURI><upnp:album>LP</upnp:album>",
         kKept, kKept, "LP", "http://s/a.jpg", kKept},
        {"the last of two artists stays",
         "<upnp:artist role=\"Performer\">A</upnp:artist><upnp:artist role=\"Composer\">B</upnp:artist>",
         kKept, "B", kKept, kKept, kKept},
        {"entities stay as written", "<dc:title>Rock &amp; Roll</dc:title>", "Rock &amp; Roll", kKept, kKept,
         kKept, kKept},
        {"cut inside the third element",
         "<dc:title>T</dc:title><upnp:artist>A</upnp:artist><upnp:album>never clo", "T", "A", kKept, kKept,
         kKept},
        {"opening tag at the very end", "<dc:title>T</dc:title><upnp:artist", "T", kKept, kKept, kKept,
         kKept},
        {"other case or prefix not known", "<upnp:Album>X</upnp:Album><foo:title>Y</foo:title>", kKept, kKept,
         kKept, kKept, kKept},
        {"play count stays a text", "<pv:playcount>12</pv:playcount>", kKept, kKept, kKept, kKept, "12"},
        {"empty element", "<dc:title></dc:title>", "", kKept, kKept, kKept, kKept},
        {"self-closing runs to the next closing text",
         "<upnp:album/><dc:title>T</dc:title><upnp:album>LP</upnp:album>", kKept, kKept,
         "<dc:title>T</dc:title><upnp:album>LP", kKept, kKept},
        {"self-closing with no closing text stops", "<upnp:album/><dc:title>T</dc:title>", kKept, kKept,
         kKept, kKept, kKept},
    };
    for (const AudioCase& c : cases) {
        // A fresh record for each case, so a value from one text cannot pass for a result of the
        // next.
        cds::MetadataAudio r = Seeded();
        DlnaReader::parseMusicMetadata(c.didl, &r);
        EXPECT_EQ(r.title, c.title) << c.what;
        EXPECT_EQ(r.artist, c.artist) << c.what;
        EXPECT_EQ(r.album, c.album) << c.what;
        EXPECT_EQ(r.albumArtURI, c.albumArtURI) << c.what;
        EXPECT_EQ(r.playcount, c.playcount) << c.what;
    }
}

// Each element carries its own short value and the fields are joined in a fixed order, so one
// comparison finds a swap: with artist and creator exchanged the first text would read "tdcguala"
// instead of "tdagualc".
TEST(DidlScan, EverySongElementHasItsField) {
    const std::string didl =
        "<item><dc:title>t</dc:title><dc:date>d</dc:date><upnp:artist>a</upnp:artist><upnp:genre>g</"
        "upnp:genre>"
        "<upnp:albumArtURI>u</upnp:albumArtURI><upnp:album>al</upnp:album><dc:creator>c</dc:creator>"
        "<pv:lastPlayedTime>lp</pv:lastPlayedTime><pv:playcount>pc</pv:playcount>"
        "<pv:modificationTime>m</pv:modificationTime><pv:addedTime>ad</pv:addedTime>"
        "<pv:lastUpdated>lu</pv:lastUpdated></item>";
    cds::MetadataAudio r;
    // No element feeds these two members, so the scan has to leave them as the caller set them.
    r.mediaFormat = 9;
    r.hasAlbumArt = true;
    DlnaReader::parseMusicMetadata(didl, &r);
    EXPECT_EQ(r.title + r.date + r.artist + r.genre + r.albumArtURI + r.album + r.creator, "tdagualc");
    EXPECT_EQ(r.lastPlayedTime + r.playcount + r.modificationTime + r.addedTime + r.lastUpdated, "lppcmadlu");
    EXPECT_EQ(r.mediaFormat, 9);
    EXPECT_TRUE(r.hasAlbumArt);
}

// The album art stands before the album on purpose: the scan has to step over it whole and still
// take "al" as the album, with the fields behind it intact.
TEST(DidlScan, PictureFieldsPassOverAlbumArt) {
    const std::string didl =
        "<item><dc:title>t</dc:title><dc:date>d</dc:date><upnp:artist>a</upnp:artist>"
        "<upnp:albumArtURI>http://s/a.jpg</upnp:albumArtURI><upnp:album>al</upnp:album>"
        "<pv:lastPlayedTime>lp</pv:lastPlayedTime><pv:playcount>pc</pv:playcount>"
        "<pv:modificationTime>m</pv:modificationTime><pv:addedTime>ad</pv:addedTime>"
        "<pv:lastUpdated>lu</pv:lastUpdated></item>";
    cds::MetadataPicture r;
    DlnaReader::parsePictureMetadata(didl, &r);
    EXPECT_EQ(r.title, "t");
    EXPECT_EQ(r.date, "d");
    EXPECT_EQ(r.album, "al");
    EXPECT_EQ(r.lastPlayedTime + r.playcount + r.modificationTime + r.addedTime + r.lastUpdated, "lppcmadlu");

    // An empty text must not clear the record, so the title set beforehand has to survive.
    cds::MetadataPicture untouched;
    untouched.title = "kept";
    DlnaReader::parsePictureMetadata("", &untouched);
    EXPECT_EQ(untouched.title, "kept");
}

}  // namespace
