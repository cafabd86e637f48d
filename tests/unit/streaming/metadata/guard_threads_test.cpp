// Extractions on several threads at once: the guard's slots and the SIGBUS
// disposition are the process's, so extractions take turns, and each still
// reads its own file whole.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "streaming/metadata/records.h"

namespace {

std::string Library(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/library/" + name;
}

// The defaulted comparison takes in every member, so a field added here is compared as soon as
// ReadAll() fills it.
struct Reading {
    std::string exifTitle;
    u32 thumbnailSize = 0;
    std::vector<u8> id3Title;
    int pictureSize = 0;
    std::u16string asfTitle;
    u64 duration = 0;

    bool operator==(const Reading&) const = default;
};

// The three extractions share one buffer, each free to overwrite the last one's picture, so a
// Reading holds picture sizes but no picture bytes.
Reading ReadAll() {
    Reading r;
    std::vector<unsigned char> buf(65536);
    cds::MetadataExif exif;
    cds::extractMetadata_EXIF(Library("photos/photo_mm.jpg").c_str(), &exif, buf.data(), 65536);
    r.exifTitle = exif.title;
    r.thumbnailSize = exif.hasThumbnail ? exif.thumbnailSize : 0;
    cds::MetadataID3 id3;
    cds::extractMetadata_MP3(Library("music/song_v24.mp3").c_str(), &id3, buf.data(), 65536);
    r.id3Title = id3.title;
    r.pictureSize = id3.pictureSize;
    cds::MetadataASF asf;
    cds::extractMetadata_ASF(Library("music/song.wma").c_str(), &asf, buf.data(), 65536);
    r.asfTitle = asf.title;
    r.duration = asf.duration;
    return r;
}

TEST(MediaGuardThreadsTest, ExtractionsOnFourThreadsReadWhatOneDoes) {
    // The reference is read before any thread starts. The checks after it make sure it holds real
    // data, since empty readings would also equal each other.
    const Reading alone = ReadAll();
    ASSERT_GT(alone.thumbnailSize, 0u);
    ASSERT_GT(alone.pictureSize, 0);
    ASSERT_GT(alone.duration, 0u);
    std::vector<Reading> last(4);
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                last[t] = ReadAll();
                if (!(last[t] == alone)) ++mismatches[t];
            }
        });
    for (auto& th : threads) th.join();
    // The counts are read only after every join.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
