// The streams a VOB starts with: the preferred language, its extension and
// the leading run of streams the PGC offers.
#include "streams_rig.h"

namespace streams_test {
namespace {

using StreamSelectTest = StreamsTest;

// Matching looks only at the unbroken run of available streams from stream 0. The choice is
// written back, so SPRM 16 and 17 afterwards describe the stream taken, not the one asked for.
TEST_F(StreamSelectTest, AudioByLanguageExtensionAndLeadingRun) {
    struct Case {
        const char* what;
        std::vector<Audio> streams;
        const char* lang;  // SPRM 16
        u8 ext;            // SPRM 17
        u32 stream;
        const char* langAfter;
        u8 extAfter;
    };
    const Audio fr{"fr"}, en{"en"}, absent{"it", 0, 0, true}, de{"de"};
    // Preference goes from language with extension, to language, to extension alone, to the first
    // available. Wanting en with 2 from two English streams with extensions 1 and 2 gives stream
    // 1. When stream 0 is missing the run is empty, so fr at stream 1 wins although en follows it.
    const Case cases[] = {
        {"de lies past the missing stream: the first of the run, its language taken",
         {fr, en, absent, de},
         "de",
         0,
         0,
         "fr",
         0},
        {"fr in the run", {fr, en, absent, de}, "fr", 0, 0, "fr", 0},
        {"en in the run", {fr, en, absent, de}, "en", 0, 1, "en", 0},
        {"language and extension before language alone", {{"en", 0, 1}, {"en", 0, 2}}, "en", 2, 1, "en", 2},
        {"the extension alone, its language taken",
         {{"fr", 0, 0}, {"en", 0, 2}, absent, de},
         "de",
         2,
         1,
         "en",
         2},
        {"nothing matches: the first available, language and extension taken",
         {{"fr", 0, 3}, {"en", 0, 4}},
         "de",
         1,
         0,
         "fr",
         3},
        {"stream 0 missing: no run, the first available", {absent, fr, en}, "en", 0, 1, "fr", 0},
        {"no stream available", {absent, absent}, "en", 0, 15, "en", 0},
        {"no streams", {}, "en", 0, 15, "en", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio(c.streams);
        sprm[16] = Lang(c.lang);
        sprm[17] = c.ext;
        // 15 stands for no audio stream. In that case the language and extension registers keep
        // the preference.
        EXPECT_EQ(get_available_ast(), c.stream);
        EXPECT_EQ(get_sprm(1), c.stream);
        EXPECT_EQ(LangName(get_sprm(16)), c.langAfter);
        EXPECT_EQ(get_sprm(17), c.extAfter);
    }
}

// Here the result and SPRM 2 both carry the display bit, so stream 1 reads 65, and 62 means no
// stream.
TEST_F(StreamSelectTest, SubpictureByPreferenceOrTheFirstWithoutLanguage) {
    struct Case {
        const char* what;
        std::vector<Subpicture> streams;
        const char* lang;  // SPRM 18
        u8 ext;            // SPRM 19
        u32 result;        // and SPRM 2
        const char* langAfter;
    };
    const Subpicture en{"en"}, fr{"fr"}, absent{"it", 0, true};
    // An extension of 0 is no wish: en and fr both have 0, yet asking for de with 0 selects
    // neither. The fallback, a stream with no language or with attribute 1, leaves SPRM 18 alone,
    // whereas a match by extension replaces it with the stream's language.
    const Case cases[] = {
        {"the language in the run, displayed", {en, fr}, "fr", 0, 64 | 1, "fr"},
        {"no streams", {}, "fr", 0, 62, "fr"},
        {"the extension alone when one is wanted, its language taken",
         {en, {"fr", 9}},
         "de",
         9,
         64 | 1,
         "fr"},
        {"no extension wanted: no language stream qualifies", {en, fr}, "de", 0, 62, "de"},
        {"the first without a language", {en, {""}}, "de", 0, 64 | 1, "de"},
        {"the first marked as a language-type stream", {en, {"fr", 0, false, {}, 1}}, "de", 0, 64 | 1, "de"},
        {"past the missing stream only the fallback applies",
         {{"en", 0, false, {}, 1}, absent, fr},
         "fr",
         0,
         64,
         "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetSubpictures(c.streams);
        sprm[18] = Lang(c.lang);
        sprm[19] = c.ext;
        EXPECT_EQ(get_available_spst_62(), c.result);
        EXPECT_EQ(get_sprm(2), c.result);
        EXPECT_EQ(LangName(get_sprm(18)), c.langAfter);
    }
}

// Unlike the choice above, the result is a bare stream number without the display bit, and SPRM 2
// must stay at the 62 that reset() wrote.
TEST_F(StreamSelectTest, ForcedCaptionsFollowTheAudioLanguageWithoutStoring) {
    struct Case {
        const char* what;
        std::vector<Subpicture> streams;
        u32 audio;
        u32 result;
    };
    const Subpicture en{"en"}, fr{"fr"};
    // Audio stream 1 is fr. Extension 9 outranks a plain language match, so in {fr, fr with 9, en}
    // stream 1 beats stream 0. An audio number with no stream behind it, 15 or 5 here, gives no
    // language to follow and returns 62.
    const Case cases[] = {
        {"the captions of the audio's language", {fr, {"fr", 9}, en}, 1, 1},
        {"else the audio's language", {en, fr}, 1, 1},
        {"else the first available", {en, {"de"}}, 1, 0},
        {"stream 0 missing: no run, the first available", {{"fr", 0, true}, en}, 1, 1},
        {"no audio", {en, fr}, 15, 62},
        {"an audio number beyond the title set", {en, fr}, 5, 62},
        {"no sub-picture streams", {}, 1, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio({{"en"}, {"fr"}});
        SetSubpictures(c.streams);
        EXPECT_EQ(get_available_spst_63(c.audio), c.result);
        EXPECT_EQ(get_sprm(2), 62u);
    }
}

}  // namespace
}  // namespace streams_test
