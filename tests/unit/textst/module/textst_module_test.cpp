// The module's handle and states: creation that unwinds, deletion, every
// not-initialized and wrong-state refusal with its line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "recorders/log_capture.h"
#include "module_rig.h"

namespace {

using namespace stream_build;
using parts_double::Journal;
using Strings = std::vector<std::string>;

// Stopped with a loaded stream of two dialogs.
void LoadStream(ModuleRig& rig) {
    // Start and end times are in 90 kHz ticks: the dialogs run from second 1 to 2 and from second
    // 3 to 4.
    const Bytes stream = Stream({{90000, 180000}, {270000, 360000}});
    ASSERT_EQ(TextSTAddData(rig.handle, stream.data(), static_cast<u32>(stream.size())), 0);
    ASSERT_EQ(TextSTLoad(rig.handle), 0);
}

// Brings a fresh module to the running state in the order the module demands: data, load, run. The
// journal is cleared last, so tests that compare it see only what they cause themselves.
void RunModule(ModuleRig& rig) {
    LoadStream(rig);
    ASSERT_EQ(TextSTRun(rig.handle), 0);
    Journal().clear();
}

// One call made with a null handle. The result is a long so that the int results and the unsigned
// values of the getters fit in one table.
struct NoModuleCase {
    const char* name;
    std::function<long()> call;
    long result;
    const char* logged;
};

// The results are not uniform, and callers may tell them apart: most calls give -2, SetEncoding
// gives -1, SetClipTime and SetTitleStartPTS give -3, and the three getters give 0 because they
// have no error value.
TEST(TextSTModule, EveryCallWithoutAModuleSaysSo) {
    // The buffers are valid, so the null handle is the only thing wrong with these calls. The
    // lambdas hold them by reference, which works because the rows are run before this function
    // returns.
    const u8 bytes[192] = {};
    const u8 fonts[1] = {0};
    const NoModuleCase rows[] = {
        {"Delete", [] { return TextSTDelete(nullptr); }, -2, "TextSTDelete: TextST Module not created!"},
        {"GetState", [] { return static_cast<long>(TextSTGetState(nullptr)); }, 0,
         "TextSTGetState: TextST Module not initialized!"},
        {"AddDataTS", [&] { return TextSTAddDataTS(nullptr, bytes, 192); }, -2,
         "TextSTAddDataTS: TextST Module not initialized!"},
        {"AddData", [&] { return TextSTAddData(nullptr, bytes, 192); }, -2,
         "TextSTAddData: TextST Module not initialized!"},
        {"Load", [] { return TextSTLoad(nullptr); }, -2, "TextSTLoad: TextST Module not initialized!"},
        {"LoadFonts", [&] { return TextSTLoadFonts(nullptr, fonts); }, -2,
         "TextSTLoadFonts: TextST Module not initialized!"},
        {"UnloadFonts", [] { return TextSTUnloadFonts(nullptr); }, -2,
         "TextSTUnloadFonts: TextST Module not initialized!"},
        {"SetEncoding", [] { return TextSTSetEncoding(nullptr, 1); }, -1,
         "TextSTSetEncoding: TextST Module not initialized!"},
        {"Run", [] { return TextSTRun(nullptr); }, -2, "TextSTRun: TextST Module not initialized!"},
        {"Stop", [] { return TextSTStop(nullptr); }, -2, "TextSTStop: TextST Module not initialized!"},
        {"Flush", [] { return TextSTFlush(nullptr); }, -2, "TextSTFlush: TextST Module not initialized!"},
        {"Show", [] { return TextSTShow(nullptr); }, -2, "TextSTShow: TextST Module not initialized!"},
        {"Hide", [] { return TextSTHide(nullptr); }, -2, "TextSTHide: TextST Module not initialized!"},
        {"ForceHide", [] { return TextSTForceHide(nullptr); }, -2,
         "TextSTForceHide: TextST Module not initialized!"},
        {"StyleChange", [] { return TextSTStyleChange(nullptr, 1); }, -2,
         "TextSTStyleChange: TextST Module not initialized!"},
        {"GetCurrentUserStyle", [] { return static_cast<long>(TextSTGetCurrentUserStyle(nullptr)); }, 0,
         "TextSTGetCurrentUserStyle: TextST Module not initialized!"},
        {"GetNumberOfUserStyles", [] { return static_cast<long>(TextSTGetNumberOfUserStyles(nullptr)); }, 0,
         "TextSTGetNumberOfUserStyles: TextST Module not initialized!"},
        {"SetClipTime", [] { return TextSTSetClipTime(nullptr, 0, 1); }, -3,
         "TextSTSetClipTime: TextST Module not initialized!"},
        {"SetTimeBase", [] { return TextSTSetTimeBase(nullptr, 0); }, -2,
         "TextSTSetTimeBase: TextST Module not initialized!"},
        {"SetTitleStartPTS", [] { return TextSTSetTitleStartPTS(nullptr, 0); }, -3,
         "TextSTSetTitleStartPTS(): TextST Module not initialized!"},
        {"SetColorSpace", [] { return TextSTSetColorSpace(nullptr, 1); }, -2,
         "TextSTSetColorSpace: TextST Module not initialized!"},
        {"SetRegionOffsetValid", [] { return TextSTSetRegionOffsetValid(nullptr, 1); }, -2,
         "TextSTSetRegionOffsetValid: TextST Module not initialized!"},
        {"UpdateTimeStamp", [] { return TextSTUpdateTimeStamp(nullptr, 0); }, -2,
         "TextSTUpdateTimeStamp: TextST Module not initialized!"},
    };
    for (const NoModuleCase& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row keeps a line logged by an earlier call from satisfying this
        // check.
        LogCapture log;
        EXPECT_EQ(row.call(), row.result);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
    }
}

// One call made in the wrong state. The handle is a parameter here, because each row gets its own
// module after the table has been built.
struct StateCase {
    const char* name;
    bool running;
    std::function<int(void*)> call;
    const char* logged;
};

// Refused with -2 and a line; nothing of the module changes.
TEST(TextSTModule, CallsOfTheOtherStateAreRefused) {
    // Static, so that the lambdas can use the arrays without capturing them.
    static const u8 packet[192] = {};
    static const u8 fonts[1] = {0};
    const StateCase rows[] = {
        {"AddDataTS running", true, [](void* h) { return TextSTAddDataTS(h, packet, 192); },
         "TextSTAddDataTS: Must be in stop state!"},
        {"AddData running", true, [](void* h) { return TextSTAddData(h, packet, 192); },
         "TextSTAddData: Must be in stop state!"},
        {"Load running", true, [](void* h) { return TextSTLoad(h); }, "TextSTLoad: Invalid state!"},
        {"LoadFonts running", true, [](void* h) { return TextSTLoadFonts(h, fonts); },
         "TextSTLoadFonts: Must be in stop state!"},
        {"UnloadFonts running", true, [](void* h) { return TextSTUnloadFonts(h); },
         "TextSTUnloadFonts: Must be in stop state!"},
        {"Flush running", true, [](void* h) { return TextSTFlush(h); },
         "TextSTFlush: Must be in stop state!"},
        {"Run running", true, [](void* h) { return TextSTRun(h); }, "TextSTRun: Invalid state!"},
        {"Stop stopped", false, [](void* h) { return TextSTStop(h); },
         "TextSTStop: Must be in running state!"},
    };
    for (const StateCase& row : rows) {
        SCOPED_TRACE(row.name);
        ModuleRig rig;
        rig.create();
        // A row for the stopped state needs no preparation, since a module is stopped once it is
        // created.
        if (row.running) RunModule(rig);
        // Taken just before the call. A refused AddData that still stored its 192 bytes would show
        // up in the first value, a refused Run or Stop that still switched over in the second.
        const u32 collected = rig.info()->collectedBytes;
        const u32 state = rig.info()->state;
        LogCapture log;
        EXPECT_EQ(row.call(rig.handle), -2);
        // A missing module also gives -2 in these calls, so only the log line tells that the state
        // was the reason.
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_EQ(rig.info()->collectedBytes, collected);
        EXPECT_EQ(rig.info()->state, state);
        if (row.running) {
            // Brings the module back to the stopped state before the rig goes away, and shows that
            // the refused call left it able to stop normally.
            EXPECT_EQ(TextSTStop(rig.handle), 0);
        }
    }
}

// Walks through the steps before a run. Load needs collected data and Run needs both collected
// data and a loaded set; each missing step gives -2 and leaves the module stopped.
TEST(TextSTModule, NothingCollectedOrNothingLoadedIsNoStreamToRun) {
    ModuleRig rig;
    rig.create();
    LogCapture log;
    EXPECT_EQ(TextSTLoad(rig.handle), -2);
    EXPECT_EQ(TextSTRun(rig.handle), -2);
    // Load and Run log one such line each. The count has to be taken here, because the capture
    // goes on collecting the lines of the calls below.
    EXPECT_EQ(Occurrences(log.text(), "Invalid state!"), 2u) << log.text();
    const Bytes stream = Stream({{90000, 180000}});
    ASSERT_EQ(TextSTAddData(rig.handle, stream.data(), static_cast<u32>(stream.size())), 0);
    // The result is the same -2 as with nothing collected, but the log line differs: data is there
    // now and only the style set is missing.
    EXPECT_EQ(TextSTRun(rig.handle), -2) << "collected but never loaded";
    EXPECT_TRUE(log.contains("TextSTRun: DSS has not been loaded!"));
    EXPECT_EQ(TextSTGetState(rig.handle), TEXTST_STATE_STOPPED);
}

TEST(TextSTModule, CreationSetsTheHandleUpAsStopped) {
    ModuleRig rig;
    // Calls the module directly instead of through rig.create(), because the journal entries of
    // the creation itself are checked next.
    ASSERT_EQ(TextSTCreate(&rig.handle, 1920, 1080, rig.dfb, rig.layer, 0, 0), 0);
    EXPECT_EQ(Journal(), (Strings{"DecoderCreate", "PresCtrlCreate"}));
    tag_TextSTInfo* info = rig.info();
    EXPECT_EQ(TextSTGetState(rig.handle), TEXTST_STATE_STOPPED);
    // A new module shows only forced regions until TextSTShow is called.
    EXPECT_EQ(info->showMode, TEXTST_SHOW_FORCED);
    // Times that are not known hold a marker value and not 0, because 0 is a valid time stamp.
    EXPECT_EQ(info->currentTime, kTextSTNoTime);
    EXPECT_EQ(info->nextDialogStart, kTextSTNoTime);
    EXPECT_EQ(info->shownDialogEnd, kTextSTNoTime);
    EXPECT_EQ(info->timeBase, kTextSTNoTime);
    EXPECT_EQ(info->userStyle, kTextSTNoUserStyle);
    EXPECT_EQ(info->planeWidth, 1920u);
    EXPECT_EQ(info->planeHeight, 1080u);
    EXPECT_NE(info->firstView, nullptr);
    EXPECT_EQ(info->secondView, nullptr);
    EXPECT_NE(info->palette, nullptr);
    EXPECT_EQ(info->converter, nullptr);
    int level = 0;
    // The level is read back from the layer itself, so the check covers the effect on the display
    // and not a value kept by the module.
    ASSERT_EQ(rig.layer->GetLevel(rig.layer, &level), DFB_OK);
    EXPECT_EQ(level, 1);
    // The stored marker for no style is turned into 0 here, which cannot be mistaken for a
    // selection because identifiers start at 1.
    EXPECT_EQ(TextSTGetCurrentUserStyle(rig.handle), 0u);
    EXPECT_EQ(TextSTGetNumberOfUserStyles(rig.handle), 0u);

    // Starts as a non-null value that is never dereferenced, so the check below can see that the
    // refused creation set it to null.
    void* second = reinterpret_cast<void*>(0x1);
    LogCapture log;
    EXPECT_EQ(TextSTCreate(&second, 1920, 1080, rig.dfb, rig.layer, 0, 0), -1) << "one module at a time";
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(log.contains("TextSTCreate: A TextST module exists already!"));
}

// The first view takes the layer's surface 1, or 2 with the views swapped.
TEST(TextSTModule, StereoscopicViewsTakeTheLayersSurfacesInTheirOrder) {
    // With swap 0 the first view is surface 1 and the second is surface 2; with swap 1 the first
    // view is surface 2 and the second is surface 1.
    for (const u8 swap : {0, 1}) {
        SCOPED_TRACE(swap ? "swapped" : "in order");
        ModuleRig rig;
        rig.create(1, swap);
        IDirectFBSurface* one = nullptr;
        IDirectFBSurface* two = nullptr;
        ASSERT_EQ(bdvd_dfb_ext_layer_get_view_surface(rig.layer, 1, &one), 0);
        ASSERT_EQ(bdvd_dfb_ext_layer_get_view_surface(rig.layer, 2, &two), 0);
        EXPECT_EQ(rig.info()->stereoscopic, 1);
        EXPECT_EQ(rig.info()->firstView, swap ? two : one);
        EXPECT_EQ(rig.info()->secondView, swap ? one : two);
        // Gives back the references obtained by the two calls above. The pointers are compared
        // before this, while they are certainly valid.
        one->Release(one);
        two->Release(two);
    }
}

// DirectFB interfaces are structs of function pointers, so a test can make one call fail by
// putting a function of the same signature in its place.
DFBResult FailPalette(IDirectFB*, const DFBPaletteDescription*, IDirectFBPalette**) { return DFB_FAILURE; }
DFBResult FailLevel(IDirectFBDisplayLayer*, int) { return DFB_FAILURE; }

// One way to make the creation fail. The part calls are listed because they show how far the
// creation came and what it undid.
struct CreateFault {
    const char* name;
    std::function<void(ModuleRig&)> breakIt;
    const char* logged;
    Strings parts;  // the stand-in calls made, creation and unwinding
};

TEST(TextSTModule, EveryCreationFailureUnwindsAndLeavesNoHandle) {
    // The expected calls show the order: level and palette are done before any part is created,
    // and the decoder comes before the controller. A part that failed to be created is not
    // deleted; only the decoder that already existed is.
    const CreateFault rows[] = {
        {"level",
         [](ModuleRig& r) { r.layer->SetLevel = FailLevel; },
         "TextSTCreate: Failed to set the level to 1",
         {}},
        {"palette",
         [](ModuleRig& r) { r.dfb->CreatePalette = FailPalette; },
         "TextSTCreate: Failed to create palette!",
         {}},
        {"decoder",
         [](ModuleRig&) { parts_double::Fail("DecoderCreate"); },
         "TextSTCreate: Failure creating TextST Decoder!",
         {"DecoderCreate"}},
        {"controller",
         [](ModuleRig&) { parts_double::Fail("PresCtrlCreate"); },
         "TextSTCreate: Failure creating TextST Presentation Controller!",
         {"DecoderCreate", "PresCtrlCreate", "DecoderDelete"}},
    };
    for (const CreateFault& row : rows) {
        SCOPED_TRACE(row.name);
        ModuleRig rig;
        // The real function pointers are saved before the fault goes in, because the same layer
        // and DirectFB objects serve the second creation below.
        auto* const setLevel = rig.layer->SetLevel;
        auto* const createPalette = rig.dfb->CreatePalette;
        row.breakIt(rig);
        void* out = reinterpret_cast<void*>(0x1);
        LogCapture log;
        EXPECT_EQ(TextSTCreate(&out, 1920, 1080, rig.dfb, rig.layer, 1, 0), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_EQ(Journal(), row.parts);
        rig.layer->SetLevel = setLevel;
        rig.dfb->CreatePalette = createPalette;
        parts_double::Reset();
        // The module-wide storage is free again.
        ASSERT_EQ(TextSTCreate(&out, 1920, 1080, rig.dfb, rig.layer, 0, 0), 0);
        // Deleted through its own variable, because this module was never stored in the rig's
        // handle.
        EXPECT_EQ(TextSTDelete(out), 0);
    }
    ModuleRig rig;
    void* out = reinterpret_cast<void*>(0x1);
    LogCapture log;
    // Each required pointer is null once while the others are valid. All three share the result -5
    // and the same log line, hence the count of 3.
    EXPECT_EQ(TextSTCreate(&out, 1920, 1080, nullptr, rig.layer, 0, 0), -5);
    EXPECT_EQ(TextSTCreate(&out, 1920, 1080, rig.dfb, nullptr, 0, 0), -5);
    EXPECT_EQ(TextSTCreate(nullptr, 1920, 1080, rig.dfb, rig.layer, 0, 0), -5);
    EXPECT_EQ(Occurrences(log.text(), "TextSTCreate: NULL Pointer!"), 3u);
}

// A running module still holds queued and shown compositions: its deletion
// stops it first, so the shown one is released once and the tasks end last.
TEST(TextSTModule, DeletionOfARunningModuleStopsItFirst) {
    ModuleRig rig;
    rig.create();
    RunModule(rig);
    tag_TextSTCompInfo shown{};
    shown.dialogIndex = 1;
    rig.info()->shownComposition = &shown;
    // Opens a converter, so that the deletion also runs with one present. It leaves no entry in
    // the journal.
    ASSERT_EQ(TextSTSetEncoding(rig.handle, 2), 0);
    ASSERT_EQ(TextSTDelete(rig.handle), 0);
    // The handle is dead after the deletion, so it is cleared to keep the rig from using it again.
    rig.handle = nullptr;
    // First come the five steps of a stop, then the release of the shown composition, and only
    // then the teardown, with the controller deleted before the decoder, the reverse of creation.
    // The 1 in Release(1) is the dialog index set above; the 1 in Erase(1) is not.
    EXPECT_EQ(Journal(), (Strings{"Erase(1)", "Suspend", "DecoderStop", "FlushCompQ", "Resume", "Release(1)",
                                  "DecoderUnloadFonts", "PresCtrlDelete", "DecoderDelete"}));
    // Counts by pointer, so a second release of the same composition, by the stop and again by the
    // deletion, would be seen here.
    EXPECT_EQ(parts_double::ReleasedTimes(&shown), 1);
}

}  // namespace
