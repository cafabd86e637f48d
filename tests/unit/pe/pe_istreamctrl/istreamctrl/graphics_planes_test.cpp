// The BD graphics planes on the stand-in's layers: which decoders and layers
// each graphics-mode switch leaves, how a plane's display layer is set up,
// the depth offsets of a stereoscopic plane, and the refusals of
// peConfigGraphics.
#include <directfb.h>

#include "config_fixture.h"
#include "decoder/bdvd_graphics.h"
#include "ig_decode/api/ig_info.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"

namespace ctrl2_test {
namespace {

using standin::graphics::Layer;
constexpr auto kPg = bdvd_dfb_ext_layer_pg;
constexpr auto kIg = bdvd_dfb_ext_layer_ig;

class GraphicsPlanes : public StrmFixture {
protected:
    void TearDown() override {
        (void)EnvUnset("stereo_graphics");
        (void)EnvUnset("no_multi_gfxfeeder");
        fMemoryMode256MB = 0;
        StrmFixture::TearDown();
    }
    // The decoders and layers in place, as "pg textst ig | PG IG".
    std::string Set() const {
        std::string s;
        s += h->hPGDecoder ? "pg " : "";
        s += h->hTextSTDecoder ? "textst " : "";
        s += h->hIGDecoder ? "ig " : "";
        s += "|";
        s += h->pPGLayer ? " PG" : "";
        s += h->pIGLayer ? " IG" : "";
        return s;
    }
    u32 Config(tag_PE_PRESENTATION_PLANE plane, bool recreate, bool stereo, tag_PE_SS_CONFIG* ss,
               u8 offsetId = 255) {
        return peConfigGraphics(pe_, plane, recreate, stereo, ss, offsetId);
    }
};

// Each switch leaves exactly the decoder set of its mode, the layer
// interfaces the engine holds follow the layers it keeps, and a switch that
// keeps a plane keeps its decoders (1 -> 1 makes nothing new).
TEST_F(GraphicsPlanes, EachModeSwitchLeavesItsDecodersAndLayers) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    const struct {
        i32 mode;
        const char* set;
    } steps[] = {
        {10, "|"},
        {1, "pg textst ig | PG IG"},
        {2, "pg textst | PG"},
        {1, "pg textst ig | PG IG"},
        {1, "pg textst ig | PG IG"},
        {10, "|"},
    };
    tag_IGInfo* ig = nullptr;
    for (const auto& step : steps) {
        SCOPED_TRACE("to mode " + std::to_string(step.mode));
        const tag_PGInfo* pgBefore = h->hPGDecoder;
        const i32 from = h->GraphicsMode;
        LogCapture log;
        ASSERT_EQ(Send(3, static_cast<uintptr_t>(step.mode)), PE_SUCCESS) << log.text();
        EXPECT_EQ(h->GraphicsMode.load(), step.mode);
        EXPECT_EQ(Set(), step.set);
        EXPECT_EQ(Layer(kPg).interfaceRefs, h->pPGLayer ? 1 : 0);
        EXPECT_EQ(Layer(kIg).interfaceRefs, h->pIGLayer ? 1 : 0);
        // The PG plane lives through 1 -> 2 -> 1; only IG is made again.
        if (from != 10 && step.mode != 10) {
            EXPECT_EQ(h->hPGDecoder, pgBefore);
        }
        if (from == 1 && step.mode == 1) {
            EXPECT_EQ(h->hIGDecoder, ig);
        }
        if (tag_IGInfo* made = h->hIGDecoder) {
            // Every IG decoder made reports its events to the PE.
            EXPECT_EQ(made->callback.load(), &peiStrmGraphicsEvent_cb);
            EXPECT_EQ(made->callbackContext.load(), pe_);
        }
        ig = h->hIGDecoder;
    }

    // BDAV has no text subtitles: mode 8 makes the PG plane alone, and in 2D
    // even while 3D output is on.
    ASSERT_EQ(Send(2), PE_SUCCESS);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDAV), PE_SUCCESS);
    ASSERT_EQ(EnvSet("stereo_graphics", "1"), 0);
    config_.ssMode = 1;
    ASSERT_EQ(Send(3, 8), PE_SUCCESS);
    EXPECT_EQ(Set(), "pg | PG");
    EXPECT_EQ(Layer(kPg).options & DLOP_STEREO, 0u);
    ASSERT_EQ(Send(3, 10), PE_SUCCESS);
    EXPECT_EQ(Set(), "|");
    EXPECT_EQ(Layer(kPg).interfaceRefs, 0);
}

// A plane's first configuration makes its layer 1920 x 1080 indexed with
// premultiplied surfaces; only the PG layer gets a buffer mode, by the
// graphics feeder and the memory mode.
TEST_F(GraphicsPlanes, TheLayerOfAPlaneIsSetUpOnItsFirstConfiguration) {
    const struct {
        bool singleFeeder;
        u32 memory256;
        DFBDisplayLayerBufferMode pgMode;  // DLBM_BACKVIDEO: left as it was
    } rows[] = {
        {false, 0, DLBM_TRIPLE},
        {false, 1, DLBM_TRIPLE},
        {true, 1, DLBM_FRONTONLY},
        {true, 0, DLBM_BACKVIDEO},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.singleFeeder) + "," + std::to_string(r.memory256));
        ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        // Both layers start from a buffer mode the engine never sets.
        for (u32 id : {standin::graphics::kPgLayerId, standin::graphics::kIgLayerId}) {
            IDirectFBDisplayLayer* l = nullptr;
            ASSERT_EQ(pDfb->GetDisplayLayer(pDfb, id, &l), DFB_OK);
            DFBDisplayLayerConfig c{};
            c.flags = DLCONF_BUFFERMODE;
            c.buffermode = DLBM_BACKVIDEO;
            ASSERT_EQ(l->SetCooperativeLevel(l, DLSCL_ADMINISTRATIVE), DFB_OK);
            ASSERT_EQ(l->SetConfiguration(l, &c), DFB_OK);
            l->Release(l);
        }
        if (r.singleFeeder) {
            ASSERT_EQ(EnvSet("no_multi_gfxfeeder", "1"), 0);
        }
        fMemoryMode256MB = r.memory256;
        ASSERT_EQ(Send(3, 1), PE_SUCCESS);
        for (auto kind : {kPg, kIg}) {
            const auto l = Layer(kind);
            EXPECT_EQ(l.width, 1920u);
            EXPECT_EQ(l.height, 1080u);
            EXPECT_EQ(l.pixelformat, static_cast<u32>(DSPF_LUT8));
            EXPECT_EQ(l.surfaceCaps, static_cast<u32>(DSCAPS_PREMULTIPLIED));
            EXPECT_EQ(l.cooperativeLevel, static_cast<u32>(DLSCL_ADMINISTRATIVE));
            EXPECT_EQ(l.options & DLOP_STEREO, 0u);
        }
        EXPECT_EQ(Layer(kPg).buffermode, static_cast<u32>(r.pgMode));
        EXPECT_EQ(Layer(kIg).buffermode, static_cast<u32>(DLBM_BACKVIDEO));
        ASSERT_EQ(Send(2), PE_SUCCESS);
        (void)EnvUnset("no_multi_gfxfeeder");
    }
}

// In 3D each eye of the plane is shifted: by the given value, or by none, or
// left to the offset sequence; the direction follows the view order and the
// configuration's own direction.
TEST_F(GraphicsPlanes, StereoPlanesGetTheirEyeOffsets) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(EnvSet("stereo_graphics", "1"), 0);
    const struct {
        tag_PE_PRESENTATION_PLANE plane;
        u32 presentationType;
        u8 given, direction, viewOrder, offsetId;
        u32 stereoType;
        i32 left, right;
        u32 value;
    } rows[] = {
        {1, 1, 1, 0, 0, 255, 1, -1, 1, 40},   {1, 2, 1, 1, 0, 255, 2, 1, -1, 40},
        {2, 0, 1, 0, 1, 255, 2, 1, -1, 40},   {2, 1, 1, 1, 1, 255, 1, -1, 1, 40},
        {1, 1, 0, 1, 0, 255, 1, 1, -1, 0},     // no offset: value 0, still signed
        {2, 2, 0, 0, 0, 7, 2, 0, 0, 0xFFFFF},  // the offset sequence 7 decides
        {1, 1, 1, 0, 0, 7, 1, -1, 1, 40},      // a given value wins over a sequence
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("plane " + std::to_string(r.plane) + " given " + std::to_string(r.given) + " id " +
                     std::to_string(r.offsetId));
        config_.ssDisplayFlag = r.viewOrder;
        for (u8& id : config_.metadataOffsetId) id = 255;
        tag_PE_SS_CONFIG ss{r.presentationType, r.given, r.direction, 40};
        ASSERT_EQ(Config(r.plane, true, true, &ss, r.offsetId), PE_SUCCESS);
        const auto l = Layer(r.plane == 1 ? kPg : kIg);
        EXPECT_NE(l.options & DLOP_STEREO, 0u);
        EXPECT_EQ(l.stereoType, r.stereoType);
        ASSERT_TRUE(l.offsets[0].set && l.offsets[1].set);
        EXPECT_EQ(l.offsets[0].direction, r.left);
        EXPECT_EQ(l.offsets[1].direction, r.right);
        EXPECT_EQ(l.offsets[0].value, r.value);
        EXPECT_EQ(l.offsets[1].value, r.value);
        // Only a plane that follows a sequence hands its id to the output configuration.
        EXPECT_EQ(config_.metadataOffsetId[r.plane], r.given || r.offsetId == 255 ? 255 : r.offsetId);
        EXPECT_NE(r.plane == 1 ? static_cast<void*>(h->hPGDecoder) : h->hIGDecoder, nullptr);
    }
    // Back to 2D with a recreate: the layer loses its stereo option.
    ASSERT_EQ(Config(1, true, false, nullptr), PE_SUCCESS);
    EXPECT_EQ(Layer(kPg).options & DLOP_STEREO, 0u);
    EXPECT_EQ(Set(), "pg textst ig | PG IG");
}

// Without "stereo_graphics" a stereo request is a plain 2D call that does not
// recreate: the layer and the decoders stay as they are.
TEST_F(GraphicsPlanes, StereoWithoutStereoGraphicsIsPlain2D) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(Config(2, false, false, nullptr), PE_SUCCESS);
    tag_IGInfo* ig = h->hIGDecoder;
    const auto before = Layer(kIg);
    tag_PE_SS_CONFIG ss{1, 1, 0, 40};
    LogCapture log;
    ASSERT_EQ(Config(2, true, true, &ss, 3), PE_SUCCESS);
    EXPECT_TRUE(log.contains("peConfigGraphics: In SSMode but stereo graphics not enabled, forcing 2D !!!"))
        << log.text();
    const auto after = Layer(kIg);
    EXPECT_EQ(h->hIGDecoder, ig);
    EXPECT_EQ(after.configurations, before.configurations);
    EXPECT_EQ(after.flips, before.flips);
    EXPECT_EQ(after.stereoType, 0u);
    EXPECT_FALSE(after.offsets[0].set);
    EXPECT_EQ(config_.metadataOffsetId[2], 255);
}

// A configured plane is touched again only by a recreate, which replaces its
// decoders on the same layer; a call without one makes only what is missing.
TEST_F(GraphicsPlanes, OnlyARecreateTouchesAConfiguredPlane) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(Config(1, false, false, nullptr), PE_SUCCESS);
    _IDirectFBDisplayLayer* layer = h->pPGLayer;
    const auto first = Layer(kPg);

    void* textst = h->hTextSTDecoder;
    (void)TextSTDelete(textst);
    h->hTextSTDecoder = nullptr;
    tag_PGInfo* pg = h->hPGDecoder;
    ASSERT_EQ(Config(1, false, false, nullptr), PE_SUCCESS);
    EXPECT_EQ(Layer(kPg).configurations, first.configurations);
    EXPECT_EQ(Layer(kPg).flips, first.flips);
    EXPECT_EQ(h->hPGDecoder, pg);
    EXPECT_NE(h->hTextSTDecoder, nullptr);

    ASSERT_EQ(Config(1, true, false, nullptr), PE_SUCCESS);
    EXPECT_EQ(h->pPGLayer, layer);
    EXPECT_EQ(Layer(kPg).configurations, first.configurations + 1);
    EXPECT_EQ(Layer(kPg).interfaceRefs, 1);
    EXPECT_EQ(Set(), "pg textst | PG");
}

// A switch whose plane cannot be configured keeps the mode and deletes the
// planes that were there, layers with them.
TEST_F(GraphicsPlanes, AFailedSwitchDeletesThePlanesThatWereThere) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(Send(3, 2), PE_SUCCESS);
    ASSERT_EQ(Set(), "pg textst | PG");
    pe_->hIConfigure = nullptr;
    LogCapture log;
    EXPECT_EQ(Send(3, 1), PE_FAILURE);
    pe_->hIConfigure = &config_;
    EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- failed to config ig graphics!")) << log.text();
    EXPECT_EQ(h->GraphicsMode.load(), 2);
    EXPECT_EQ(Set(), "|");
    EXPECT_EQ(Layer(kPg).interfaceRefs, 0);
}

// A recreate replaces decoders that are still running (here no consumer had
// their streams to stop them): the old ones are stopped and deleted, not
// left running (the fixture's leak check sees their tasks and memory).
TEST_F(GraphicsPlanes, ARecreateDeletesRunningDecoders) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(Send(3, 1), PE_SUCCESS);
    ASSERT_EQ(PGRun(h->hPGDecoder, 0), PG_STATUS_OK);
    ASSERT_EQ(IGRun(h->hIGDecoder, false), IG_STATUS_OK);
    ASSERT_EQ(Config(1, true, false, nullptr), PE_SUCCESS);
    ASSERT_EQ(Config(2, true, false, nullptr), PE_SUCCESS);
    EXPECT_EQ(Set(), "pg textst ig | PG IG");
}

TEST_F(GraphicsPlanes, BadCallsAreRefused) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    {
        LogCapture log;
        EXPECT_EQ(peConfigGraphics(nullptr, 1, false, false, nullptr, 255), PE_NULL_POINTER);
        EXPECT_EQ(Config(1, false, true, nullptr), PE_NULL_POINTER);
        EXPECT_TRUE(log.contains("peConfigGraphics: NULL pointer")) << log.text();
    }
    for (tag_PE_PRESENTATION_PLANE plane : {0u, 3u}) {
        LogCapture log;
        EXPECT_EQ(Config(plane, false, false, nullptr), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("peConfigGraphics: invalid plane specified")) << log.text();
    }
    EXPECT_EQ(Set(), "|");
    // Without an output configuration nothing is configured.
    pe_->hIConfigure = nullptr;
    EXPECT_EQ(Config(1, false, false, nullptr), PE_NULL_POINTER);
    pe_->hIConfigure = &config_;
    EXPECT_EQ(Set(), "|");
    // A platform layer that is not there.
    _IDirectFBDisplayLayer* out = reinterpret_cast<_IDirectFBDisplayLayer*>(1);
    LogCapture log;
    EXPECT_EQ(peiStrmCreateDisplayLayer(pe_, nullptr, &out), PE_FAILURE);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(log.contains("peiStrmCreateDisplayLayer: Failed call to bdvd_dfb_ext_layer_get"))
        << log.text();
}

}  // namespace
}  // namespace ctrl2_test
