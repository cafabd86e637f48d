// Segment parsing and decode timing on the virtual clock: the segments'
// edge cases, the DTS and PTS waits driven by the time stamps, epochs,
// frame dropping, the wrap of seamless connections, 2-plane pairing, the
// flush of a stop and the software fallback of the run-length engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "fixtures/media_files.h"
#include "pg_decode/pg_rle.h"
#include "pg_segments.h"
#include "oracles/pgs_oracle.h"
#include "fixtures/png_file.h"

namespace {

using seg::Bytes;
using seg::Join;

// The edges start inside out, so the first add sets all four through min and max: adding the pixel
// at 5, 7 gives [5,7 - 6,8). Two boxes to which nothing was added compare equal, which is how a
// set that shows nothing matches an empty plane.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // x1, y1 exclusive; empty when x1 < 0
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    void add(int x, int y, int w, int h) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
    }
};
// Lets gtest print the edges when a comparison of two boxes fails.
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "[" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << ")";
}

// What the base plane shows (after the flip timer's tick): the box around its visible pixels.
Box InkOfThePlane() {
    OS_TaskDelayMsec(5);
    const std::string path = media::Scratch().path() + "/pg_parse_plane.png";
    EXPECT_TRUE(standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, path));
    const pngfile::Rgba plane = pngfile::Read(path);
    Box box;
    // Alpha is the low byte of a pixel, so an opaque black pixel counts as ink and a fully
    // transparent one does not, whatever its colour.
    for (u32 y = 0; y < plane.height; ++y)
        for (u32 x = 0; x < plane.width; ++x)
            if (plane.pixels[std::size_t(y) * plane.width + x] & 0xFF) box.add(int(x), int(y), 1, 1);
    return box;
}

// Object 0 in window 0 without flags, placed at x 100, y 200, the corner of the window that
// EpochWithObject defines.
const seg::Object kAtOrigin{0, 0, 0, 100, 200};

// A complete display set that needs nothing sent before it: composition state 2 starts an epoch,
// palette 0 makes entry 1 opaque, and object 0 is filled with that entry. Tests pass a version or
// a size to tell one object from the next.
Bytes EpochWithObject(u8 version = 0, u16 width = 16, u16 height = 8) {
    return Join({seg::Composition(2, {kAtOrigin}), seg::WindowDefinition({{0, 100, 200, width, height}}),
                 seg::PaletteDefinition(0, 0, {{1, 235, 128, 128, 255}}),
                 seg::ObjectDefinition(0, version, width, height, seg::SolidCode(width, height, 1)),
                 seg::End()});
}

TEST_F(PgParse, SegmentsRefusedOrIgnoredAsTheirFieldsSay) {
    struct Row {
        const char* name;
        Bytes unit;
        const char* logged;
        bool objectLoaded;
    };
    // Put in front of the segments under test because a decoder that has seen no epoch start skips
    // them, and the rows would then find no object for the wrong reason.
    const Bytes epoch = seg::Composition(2, {});
    // Some numbers of the rows: an 8 x 8 solid object has 48 bytes of code, which with 4 bytes of
    // width and height make the logged 52, against the 10 declared. Palette entries take 5 bytes,
    // so 7 leave two over. The unit with segment type 0x18 ends in a good object that must not
    // load, since the rest of the unit is dropped with the unknown segment.
    const Row rows[] = {
        {"object of 1920 x 1081", Join({epoch, seg::ObjectDefinition(0, 0, 1920, 1081, {})}),
         "The Image Size is too large", false},
        {"object whose data length disagrees",
         Join({epoch, seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1), 10)}),
         "PGLoadObject does not have the correct amount of data, Datalength-7 = 52 Datalength = 10", false},
        {"object id 64", Join({epoch, seg::ObjectDefinition(64, 0, 8, 8, seg::SolidCode(8, 8, 1))}),
         "PGLoadObject: ObjectID to large 64", false},
        {"object shorter than its fixed fields", Join({epoch, pes::Segment(kPgSegmentObject, {0, 0, 0})}),
         "object definition of 3 bytes is too short", false},
        {"palette entries of 7 bytes",
         Join({epoch, pes::Segment(kPgSegmentPalette, {0, 4, 1, 2, 3, 4, 5, 6, 7})}),
         "Palette entries not complete", false},
        {"palette id 8", Join({epoch, seg::PaletteDefinition(8, 0, {{1, 2, 3, 4, 5}})}),
         "Invalid palette index, palette not parsed", false},
        {"windows 1 then 0", Join({epoch, seg::WindowDefinition({{1, 0, 0, 8, 8}, {0, 0, 0, 8, 8}})}),
         "Window ID not in order, invalid window", false},
        {"three windows",
         Join({epoch, seg::WindowDefinition({{0, 0, 0, 8, 8}, {1, 0, 0, 8, 8}, {2, 0, 0, 8, 8}})}),
         "Num Windows too high, 3", false},
        {"segment type 0x18",
         Join(
             {epoch, pes::Segment(0x18, {1, 2}), seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1))}),
         "###ERROR: unsupported type of segment, 0x18, datalength", false},
        {"segment running past its unit", Join({epoch, Bytes{kPgSegmentPalette, 0x10, 0x00, 0, 0}}),
         "segment 0x14 of 4096 bytes runs past its unit", false},
        {"composition shorter than its fixed fields", pes::Segment(kPgSegmentComposition, {7, 0x80, 4}),
         "composition of 3 bytes is too short", false},
        {"a whole object", Join({epoch, seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1))}), nullptr,
         true},
    };
    // Each row gets a decoder of its own, ended by the TearDown called by hand, so that no epoch,
    // object or log line of one row can satisfy the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        feed(row.unit, 1000);
        if (row.logged) {
            EXPECT_TRUE(log_.contains(row.logged)) << log_.text();
        }
        EXPECT_EQ(slot(0).loaded != 0, row.objectLoaded);
        // A refused unit has to be consumed like a good one: the feeder waits for room that the
        // parser frees by moving its read offset.
        EXPECT_EQ(pg_->parsers[0]->readOffset, pg_->parsers[0]->input.writeOffset) << "the unit was read";
        TearDown();
        pg_ = nullptr;
        log_.clear();
    }
}

TEST_F(PgParse, CompositionObjectsStopAtAnIdOrWindowTheTablesDoNotHave) {
    start();
    const seg::Object good{3, 1, 0x40, 10, 20};
    // Object ids end at 63. The list stops at the entry with 64, so the good entry behind it is
    // not taken either and the count is 1, not 2.
    feed(seg::Composition(2, {good, {64, 0, 0, 0, 0}, good}), 1000);
    const tag_PresentationCompositionSegment* pcs = pg_->parsers[0]->currentPCS;
    ASSERT_NE(pcs, nullptr);
    EXPECT_TRUE(log_.contains("Invalid Composition Object, referencing ObjectId 64"));
    EXPECT_EQ(pcs->objectCount, 1);
    EXPECT_EQ(pcs->objects[0].objectId, 3);
    EXPECT_EQ(pcs->objects[0].windowId, 1);
    EXPECT_EQ(pcs->objects[0].x, 10);
    // The 0x40 flag of one object marks the whole composition as forced.
    EXPECT_TRUE(pcs->forced);
    // No END followed the first composition, so it is still current when this one arrives; that
    // gives the "already exists" line. Window ids are 0 and 1, so the only object, in window 2, is
    // refused and the count is 0.
    feed(seg::Composition(2, {{1, 2, 0, 0, 0}}), 1000);
    EXPECT_TRUE(log_.contains("PGParse->ParserPCS already exists"));
    EXPECT_TRUE(log_.contains("Invalid Composition Object, referencing WindowId 2"));
    EXPECT_EQ(pg_->parsers[0]->currentPCS->objectCount, 0);
    // A cropped object whose crop fields are missing.
    Bytes cut = seg::Composition(2, {{1, 0, 0x80, 5, 5, 0, 0, 8, 8}});
    cut.resize(cut.size() - 4);
    // The low byte of the segment length is made to match the shortened segment. Without it the
    // parser would report a segment running past its unit and not reach the missing crop fields.
    cut[2] = static_cast<u8>(cut.size() - 3);
    feed(cut, 1000);
    EXPECT_TRUE(log_.contains("composition object 0 runs past its segment"));
    // Fed without time stamps, which a composition needs.
    feed(seg::Composition(2, {}));
    EXPECT_TRUE(log_.contains("there is no PTS time given to the PCS from PES header"));
}

TEST_F(PgParse, NothingIsDecodedBeforeACompositionThatStartsAnEpoch) {
    start();
    // State 0 is a normal composition, which builds on an epoch that this decoder has not seen.
    // The palette carries version 3, so a stored version still at 0 shows that it was skipped and
    // not merely loaded with the same values.
    feed(Join({seg::Composition(0, {kAtOrigin}), seg::PaletteDefinition(0, 3, {{1, 235, 128, 128, 255}}),
               seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)), seg::End()}),
         1000);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
    EXPECT_FALSE(slot(0).loaded);
    EXPECT_EQ(pg_->palettes[0].version, 0);
    EXPECT_EQ(pg_->pending[0], nullptr);
    // The same decoder, not restarted, takes up decoding at the first epoch start.
    feed(EpochWithObject(), 1000);
    EXPECT_TRUE(slot(0).loaded);
    EXPECT_EQ(entry(0, 1), MakeARGBfromYCrCb601(235, 128, 128, 255));
}

TEST_F(PgParse, ObjectVersionsAndUpdatesOfAnotherSize) {
    start();
    feed(EpochWithObject(5, 16, 8), 1000);
    ASSERT_TRUE(slot(0).loaded);
    const Bytes normal = seg::Composition(0, {kAtOrigin});
    // An equal and an older version. Both carry an object 32 wide, so one accepted by mistake
    // would show in the slot's width.
    for (u8 stale : {5, 4}) {
        feed(Join({normal, seg::ObjectDefinition(0, stale, 32, 8, seg::SolidCode(32, 8, 2))}), 1000);
        EXPECT_EQ(slot(0).width, 16) << "version " << int{stale} << " is not newer than 5";
    }
    // A newer version of another size gets a surface of its own size.
    feed(Join({normal, seg::ObjectDefinition(0, 255, 32, 12, seg::SolidCode(32, 12, 2))}), 1000);
    ASSERT_TRUE(slot(0).loaded);
    EXPECT_EQ(slot(0).width, 32);
    int w = 0, h = 0;
    slot(0).surface->GetSize(slot(0).surface, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 12);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(slot(0).surface->Lock(slot(0).surface, DSLF_READ, &pixels, &pitch), DFB_OK);
    // Row 11, column 31 of the 32 x 12 object, one byte per pixel. The row is stepped by the
    // pitch, which may be larger than the width.
    EXPECT_EQ(static_cast<u8*>(pixels)[11 * pitch + 31], 2) << "the last pixel decoded";
    slot(0).surface->Unlock(slot(0).surface);
    // 255 then 0 is newer; the same size is decoded into the same surface.
    IDirectFBSurface* kept = slot(0).surface;
    // Versions are one byte and wrap, so 0 follows 255. The fill changes to 3, which tells a new
    // decode from the 2 already in the kept surface.
    feed(Join({normal, seg::ObjectDefinition(0, 0, 32, 12, seg::SolidCode(32, 12, 3))}), 1000);
    EXPECT_EQ(slot(0).surface, kept);
    EXPECT_EQ(slot(0).version, 0);
    ASSERT_EQ(slot(0).surface->Lock(slot(0).surface, DSLF_READ, &pixels, &pitch), DFB_OK);
    EXPECT_EQ(static_cast<u8*>(pixels)[0], 3);
    slot(0).surface->Unlock(slot(0).surface);
}

TEST_F(PgParse, DecodingWaitsForTheDtsAndShowingForThePts) {
    start();
    at(100);
    // The unit has no END, so once its DTS is reached the composition stays current with its
    // object loaded, and the wait for the PTS can be looked at separately.
    feed(Join({seg::Composition(2, {kAtOrigin}), seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1))}),
         5000, 4000);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr) << "the composition waits for its DTS";
    EXPECT_TRUE(pg_->parsers[0]->dtsWaitPending);
    at(3999);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
    at(4000);
    ASSERT_NE(pg_->parsers[0]->currentPCS, nullptr);
    EXPECT_TRUE(slot(0).loaded);
    // The DTS has passed, so the END is handled at once. Until the PTS the composition is both
    // pending and the parser's current one; at 5000 the parser lets go of it and only the pending
    // entry remains.
    feed(seg::End(), 5000, 4000);
    EXPECT_EQ(pg_->pending[0], pg_->parsers[0]->currentPCS) << "handed over, waiting for its PTS";
    EXPECT_TRUE(pg_->renderWaitPending);
    EXPECT_FALSE(log_.contains("RenderPCS"));
    at(5000);
    EXPECT_FALSE(pg_->renderWaitPending);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
    EXPECT_NE(pg_->pending[0], nullptr);
}

TEST_F(PgParse, AnEpochStartFreesTheObjectsAndTheShownCompositions) {
    start();
    feed(EpochWithObject(), 1000);
    ASSERT_TRUE(slot(0).loaded);
    ASSERT_NE(pg_->pending[0], nullptr);
    feed(Join({seg::Composition(1, {kAtOrigin}), seg::End()}), 1000);
    EXPECT_TRUE(slot(0).loaded) << "an acquisition point keeps the epoch's objects";
    // A composition alone, without an END: the objects are freed when the epoch start is parsed,
    // not when its display set is complete.
    feed(seg::Composition(2, {}), 1000);
    EXPECT_FALSE(slot(0).loaded);
    EXPECT_EQ(pg_->displayed[0], nullptr);
}

TEST_F(PgParse, APaletteIsZeroedFirstOnlyInACompositionThatIsNotNormal) {
    start();
    // Entry 2 is the witness. The later palettes redefine entry 1 alone, so entry 2 keeps its
    // colour unless the table was zeroed before loading.
    feed(Join({seg::Composition(2, {}),
               seg::PaletteDefinition(2, 0, {{1, 235, 128, 128, 255}, {2, 16, 128, 128, 255}}), seg::End()}),
         1000);
    ASSERT_EQ(entry(2, 2), MakeARGBfromYCrCb601(16, 128, 128, 255));
    feed(Join({seg::Composition(0, {}), seg::PaletteDefinition(2, 1, {{1, 81, 240, 90, 255}}), seg::End()}),
         1000);
    EXPECT_EQ(pg_->palettes[2].version, 1);
    EXPECT_EQ(entry(2, 1), MakeARGBfromYCrCb601(81, 240, 90, 255));
    EXPECT_EQ(entry(2, 2), MakeARGBfromYCrCb601(16, 128, 128, 255))
        << "a normal composition keeps the others";
    // The palette fed next must come out through the BT.709 conversion, while those above used
    // BT.601.
    ASSERT_EQ(PGSetColorSpace(pg_, 1), PG_STATUS_OK);
    feed(Join({seg::Composition(1, {}), seg::PaletteDefinition(2, 2, {{1, 81, 240, 90, 255}}), seg::End()}),
         1000);
    EXPECT_EQ(entry(2, 1), MakeARGBfromYCrCb709(81, 240, 90, 255));
    EXPECT_EQ(entry(2, 2), 0u) << "an acquisition point zeroes the palette first";
}

TEST_F(PgParse, FrameDroppingSkipsObjectsOfALateComposition) {
    env_.set("HDMV_GRFX_FRAME_DROPPING", "");
    start();
    feed(seg::Composition(2, {kAtOrigin}), 1000, 1000);
    // 4000 is 3000 ticks past the DTS of 1000, which is just late enough to drop the object. The
    // second object's DTS of 1001 makes it 2999 late and it is decoded. In the log 0x3e8 is 1000
    // and 0xfa0 is 4000.
    at(4000);
    // The composition's PTS (1000) has passed and the clock is 3000 past the DTS.
    feed(seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)), 1000, 1000);
    EXPECT_TRUE(log_.contains("Dropping ODS: DTS: 0x3e8 PTS 0x3e8 PTSComp 0x3e8, CurPTS 0xfa0"));
    EXPECT_FALSE(slot(0).loaded);
    EXPECT_EQ(pg_->profile.frameDrops, 1u);
    feed(seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)), 1000, 1001);
    EXPECT_TRUE(slot(0).loaded) << "2999 late is not dropped";
}

TEST_F(PgParse, WithoutTheSwitchALateObjectIsDecoded) {
    start();
    feed(seg::Composition(2, {kAtOrigin}), 1000, 1000);
    // 39,000 ticks late, far beyond the 3000 at which the switch would drop the object.
    at(40000);
    feed(seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)), 1000, 1000);
    EXPECT_TRUE(slot(0).loaded);
}

TEST_F(PgParse, AfterARestartingSeamlessConnectionAFarCompositionDoesNotWait) {
    start();
    at(1000);
    ASSERT_EQ(PGNotifyConnection(pg_, 5, 100, 90000), PG_STATUS_OK);
    // One tick more than 450,000 ahead of the clock, which is 10 seconds at 45 kHz. The DTS, 10
    // ticks earlier, is only 449,991 ahead, so it is the PTS that marks the wrap, and the mark
    // then lifts the wait for the DTS as well.
    const u32 far = 1000 + 450001;
    feed(Join({seg::Composition(2, {kAtOrigin}), seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)),
               seg::End()}),
         static_cast<int>(far), static_cast<int>(far - 10));
    EXPECT_TRUE(log_.contains("PGDecodeData(): PTS wrapped"));
    EXPECT_TRUE(log_.contains("PGWaitForDTS() - not waiting since PTS wrapped"));
    EXPECT_TRUE(log_.contains("PGWaitForPTS() - not waiting since PTS wrapped"));
    EXPECT_TRUE(slot(0).loaded);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr) << "shown without waiting";
    // 450,000 ahead waits as usual.
    feed(seg::Composition(1, {kAtOrigin}), 1000 + 450000, 1000 + 450000);
    // A composition within the limit clears the mark left by the one before, so its DTS is waited
    // for again.
    EXPECT_EQ(pg_->ptsWrapped, 0);
    EXPECT_TRUE(pg_->parsers[0]->dtsWaitPending);
}

TEST_F(PgParse, ACompositionOfThePreviousClipWaitsForTheWrap) {
    start();
    at(80000);
    ASSERT_EQ(PGNotifyConnection(pg_, 5, 100, 90000), PG_STATUS_OK);
    ASSERT_EQ(PGNotifyConnection(pg_, 5, 100, 50000), PG_STATUS_OK);  // previous OUT 90000, reported at 80000
    // Against the clock at 80000 a stamp of 200 looks long past and would be decoded at once. The
    // connection makes it a stamp of the next clip, so it is held until the time stamps restart;
    // 0x13880 in the log is 80000.
    feed(seg::Composition(2, {}), 200, 200);
    EXPECT_TRUE(log_.contains("PG: Waiting for wrap 0x13880"));
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
    OS_TaskDelayMsec(300);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr) << "still in the previous clip";
    at(300);  // the new clip's time stamps
    OS_TaskDelayMsec(150);
    EXPECT_NE(pg_->parsers[0]->currentPCS, nullptr);
    // The wrap uses the connection up, so later compositions are timed in the usual way.
    EXPECT_EQ(pg_->connection.kind, 0u);
}

TEST_F(PgParse, TwoPlanesPairTheirEndsEitherViewFirst) {
    start(1);
    // Each round feeds one view up to its END and then the other, with a later PTS in the second
    // round (500, then 600). The first END sets the toggle and leaves its PTS for the partner to
    // compare; the second clears the toggle, and both compositions become pending together.
    for (u32 first : {0u, 1u}) {
        SCOPED_TRACE(first);
        const u32 second = 1 - first;
        const int pts = 500 + static_cast<int>(first) * 100;
        feed(Join({seg::Composition(2, {}), seg::End()}), pts, pts, first);
        EXPECT_EQ(pg_->pairToggle, 1) << "the first END waits for the other view's";
        EXPECT_EQ(pg_->pairPts, static_cast<u32>(pts));
        feed(Join({seg::Composition(2, {}), seg::End()}), pts, pts, second);
        EXPECT_EQ(pg_->pairToggle, 0);
        EXPECT_NE(pg_->pending[0], nullptr);
        EXPECT_NE(pg_->pending[1], nullptr);
        EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
        EXPECT_EQ(pg_->parsers[1]->currentPCS, nullptr);
    }
    EXPECT_FALSE(log_.contains("PTS does not match"));
    // The views end one tick apart, which must be reported. It comes after the check that the
    // matching pairs above logged no mismatch.
    feed(Join({seg::Composition(1, {}), seg::End()}), 900, 900, 1);
    feed(Join({seg::Composition(1, {}), seg::End()}), 901, 901, 0);
    EXPECT_TRUE(log_.contains("PGParseSync:  PTS does not match"));
}

TEST_F(PgParse, AStopReleasesAWaitingEndAndWhatWasNeverShown) {
    start(1);
    feed(Join({seg::Composition(2, {kAtOrigin}), seg::ObjectDefinition(0, 0, 8, 8, seg::SolidCode(8, 8, 1)),
               seg::End()}),
         1000, 1000, 0);
    ASSERT_EQ(pg_->pairToggle, 1) << "the base view waits for the dependent one";
    // The stop now finds both parse tasks blocked in different places: the base view at its END,
    // waiting for its partner, and the dependent view waiting for a DTS of 9000.
    feed(seg::Composition(2, {}), 9000, 9000, 1);
    EXPECT_TRUE(pg_->parsers[1]->dtsWaitPending);
    ASSERT_EQ(PGStop(pg_), PG_STATUS_OK);
    EXPECT_EQ(pg_->pending[0], nullptr);
    EXPECT_EQ(pg_->parsers[0]->currentPCS, nullptr);
    EXPECT_FALSE(slot(0).loaded);
    // A new run pairs from the start again.
    ASSERT_EQ(PGRun(pg_, 1), PG_STATUS_OK);
    // Puts the clock past the stamps of 100, so that pairing is the only thing the next END can
    // wait for.
    at(1000);
    feed(Join({seg::Composition(2, {}), seg::End()}), 100, 100, 0);
    EXPECT_EQ(pg_->pairToggle, 1) << "no give left over from the flush";
    feed(Join({seg::Composition(2, {}), seg::End()}), 100, 100, 1);
    EXPECT_EQ(pg_->pairToggle, 0);
    // The rig's leak check counts every composition back.
}

TEST_F(PgParse, AFailedHardwareDecodeFallsBackToSoftware) {
    start(0, false);
    // Fails the platform's decodes for this one object; it is switched off again before the second
    // half, which needs the platform to work.
    standin::graphics::FailRleDecodes(true);
    feed(EpochWithObject(0, 24, 10), 1000);
    standin::graphics::FailRleDecodes(false);
    EXPECT_TRUE(log_.contains("PGLoadObject(): Failed RLE HW decode, object id 0"));
    EXPECT_TRUE(log_.contains("PGLoadObject(): Attempting RLE SW decode"));
    EXPECT_TRUE(log_.contains("PGLoadObject(): RLE SW decode succeeded"));
    ASSERT_TRUE(slot(0).loaded);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(slot(0).surface->Lock(slot(0).surface, DSLF_READ, &pixels, &pitch), DFB_OK);
    // Row 9, column 23 is the last pixel of the 24 x 10 object, so the software decoder filled it
    // to the end.
    EXPECT_EQ(static_cast<u8*>(pixels)[9 * pitch + 23], 1);
    slot(0).surface->Unlock(slot(0).surface);

    // Through the platform when it works; a broken code still shows, decoded as far as it goes.
    const size_t decodesBefore = standin::graphics::RleDecodes().size();
    log_.clear();
    Bytes broken = seg::SolidCode(24, 10, 3);
    // Without its last 6 bytes the code ends before the picture is complete. The object goes in as
    // version 1, since version 0 is already loaded and would not be decoded again.
    broken.resize(broken.size() - 6);
    feed(Join({seg::Composition(0, {kAtOrigin}), seg::ObjectDefinition(0, 1, 24, 10, broken), seg::End()}),
         1000);
    // The platform was tried first, exactly once, before the software decoder met the same short
    // code.
    EXPECT_EQ(standin::graphics::RleDecodes().size(), decodesBefore + 1);
    EXPECT_TRUE(log_.contains("PGLoadObject(): Failed RLE SW decode, object ID 0"));
    EXPECT_TRUE(log_.contains("PGLoadObject(): Displaying improperly decoded RLE image anyway"));
    EXPECT_TRUE(slot(0).loaded);
    EXPECT_EQ(pg_->profile.rleFailures, 1u);
}

// The writer's series as the parser sees it: each set's composition at its
// PTS with the described objects, and the sizes of the decoded objects.
TEST_F(PgParse, TheWritersSeriesDecodesAsDescribed) {
    const std::string folder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);
    for (const char* name : {"display_sets", "display_sets_sd"}) {
        SCOPED_TRACE(name);
        const pgs_oracle::Series series = pgs_oracle::ReadDescription(folder + "/" + name + ".txt");
        start(0, false);
        // The matrix is set before the stream goes in, because the palettes are compared with
        // colours converted by the series' own matrix.
        if (series.matrix == "bt709") {
            ASSERT_EQ(PGSetColorSpace(pg_, 1), PG_STATUS_OK);
        }
        // The whole series goes in before the clock moves; after that the time stamps alone bring
        // up one set after another.
        feedRaw(ReadFile(folder + "/" + name + ".pes"));
        for (const pgs_oracle::Set& set : series.sets) {
            SCOPED_TRACE(set.index);
            Box shown;
            // Several objects merge into one box around them all, the same measure that
            // InkOfThePlane takes of the plane. A set without objects leaves the box empty.
            for (const pgs_oracle::Shown& s : set.shown) shown.add(s.x, s.y, s.width, s.height);
            // The description counts in 90 kHz and the decoder in 45 kHz, hence the half. One tick
            // before the PTS the previous set should still be on the plane.
            at(set.pts / 2 - 1);
            if (set.index > 0) {
                // A set that changes the palette alone keeps the previous box, so the box cannot
                // tell whether it came early. For the other sets the check needs a box that
                // differs from the one before.
                EXPECT_FALSE(InkOfThePlane() == shown && !set.paletteOnly) << "shown before its PTS";
            }
            at(set.pts / 2);
            // The transparent hole and the clear index leave the border's box.
            EXPECT_EQ(InkOfThePlane(), shown) << "shown at its PTS, the last set's objects erased";
            const tag_PresentationCompositionSegment* pcs = pg_->displayed[0];
            ASSERT_NE(pcs, nullptr);
            EXPECT_EQ(pcs->pts, set.pts / 2);
            EXPECT_EQ(pcs->paletteUpdate != 0, set.paletteOnly);
            EXPECT_EQ(pcs->videoWidth, series.width);
            // Stops the test on a mismatch, since the loop below indexes the decoder's objects by
            // the described count.
            ASSERT_EQ(pcs->objectCount, set.shown.size());
            for (size_t i = 0; i < set.shown.size(); ++i) {
                const pgs_oracle::Shown& s = set.shown[i];
                const tag_CompositionObject& o = pcs->objects[i];
                EXPECT_EQ(o.objectId, s.object);
                EXPECT_EQ(o.x, s.x);
                EXPECT_EQ(o.y, s.y);
                EXPECT_EQ(o.forced != 0, s.forced);
                // For a cropped object the described size is that of the part shown, not of the
                // decoded object, so it cannot be compared with the slot.
                if (!s.cropped) {
                    EXPECT_TRUE(slot(s.object).loaded);
                    EXPECT_EQ(slot(s.object).width, s.width);
                    EXPECT_EQ(slot(s.object).height, s.height);
                }
            }
            for (const pgs_oracle::Probe& p : set.probes) {
                const u32 want = series.matrix == "bt709" ? MakeARGBfromYCrCb709(p.luma, p.cr, p.cb, p.t)
                                                          : MakeARGBfromYCrCb601(p.luma, p.cr, p.cb, p.t);
                // Looked up through the palette the composition names, so a set that points at the
                // wrong palette fails here too.
                EXPECT_EQ(entry(pcs->paletteId, p.entry), want) << "entry " << p.entry;
            }
        }
        EXPECT_FALSE(log_.contains("ERROR")) << log_.text();
        EXPECT_FALSE(log_.contains("RLE SW decode")) << "decoded by the platform";
        // Ends this decoder by hand, so that the second series starts without objects, palettes or
        // log lines of the first.
        TearDown();
        pg_ = nullptr;
        log_.clear();
    }
}

}  // namespace
