// A server's root and containers listed through the facade: which entries
// become which objects under each filter, the recount of containers that say
// they are empty, the root's one retry and the container's paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlna_rig.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace dlna_rig;

namespace {

// "id:title:type:children" of each object of the last list.
std::vector<std::string> Described(Heard& heard) {
    // Held while the last list is read, because the lists are filled from the facade's side.
    // Returns nothing when no list has come yet. A container f1 that says three children reads
    // "f1:Says three:2:3".
    std::lock_guard lock(heard.m);
    std::vector<std::string> out;
    if (heard.lists.empty()) return out;
    for (const auto& o : heard.lists.back())
        out.push_back(o->m_id + ":" + o->m_title + ":" + std::to_string(o->m_type) + ":" +
                      std::to_string(o->m_childCount));
    return out;
}

std::vector<std::string> JournalOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : sd::Journal())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

sd::Entry Untitled(const std::string& id) {
    sd::Entry e = Item(id, "0", "", kSong);
    // Takes the title away altogether, which is not the same entry as one with an empty title. No
    // filter lists it.
    e.title.reset();
    return e;
}

// A root with every kind of entry the rule tells apart.
std::vector<sd::Entry> MixedRoot() {
    // f1 is believed; f2 and f3 say 0 and are counted again, which finds the two items naming f2
    // as parent and nothing for f3, so f3 is dropped. The count of f4 cannot be read and it is
    // dropped with a log line. The last two entries belong to f2, so they are not part of the root
    // listing.
    return {Folder("f1", "0", "Says three", "3"),
            Folder("f2", "0", "Says none, holds two", "0"),
            Folder("f3", "0", "Says none, holds none", "0"),
            Folder("f4", "0", "Not a number", "many"),
            Untitled("u1"),
            Item("s1", "0", "Track", "object.item.audioItem.musicTrack"),
            Item("p1", "0", "Photo", kPhoto),
            Item("v1", "0", "Movie", "object.item.videoItem.movie"),
            Item("l1", "0", "Playlist", "object.item.playlistItem"),
            Item("f2$1", "f2", "a", kSong),
            Item("f2$2", "f2", "b", kSong)};
}

class DlnaBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<Rig>();
        rig->Start();
    }
    void TearDown() override {
        // The rig goes first, since its tasks and handles would otherwise be counted as left over.
        rig.reset();
        leaks.expectNothingLeft();
    }
    // The server as the host holds it.
    cds::Server ServerObject(const std::string& udn) {
        return cds::Server(udn, "", "dlna", true, true, true, 1);
    }
    cds::Container ContainerObject(const std::string& udn, const std::string& id) {
        return cds::Container(id, "", "dlna", udn, "root", 1, cds::OBJECT_CONTAINER);
    }
    // Asks through the facade and waits for exactly one more line than before, which has to be the
    // list for this context; any other callback arriving last fails the check. A Server is passed
    // here as well as a Container: the same call then lists the server's root, as the browseServer
    // log lines show.
    std::vector<std::string> Browse(const cds::Container& c, cds::ObjectType filter, int start, int count,
                                    std::uintptr_t context = 7) {
        const std::size_t before = rig->heard.size();
        rig->Facade().browse(c, filter, start, count, AsCtx(context));
        const std::vector<std::string> lines = rig->Await(before + 1);
        EXPECT_EQ(lines.back().rfind("list " + std::to_string(context) + " ", 0), 0u) << lines.back();
        return Described(rig->heard);
    }

    // Declared before the rig, so the count is taken before the rig opens anything.
    OsLeakCheck leaks;
    std::unique_ptr<Rig> rig;
};

TEST_F(DlnaBrowse, UnknownServerGetsAnEmptyListWithItsContext) {
    LogCapture log;
    // A request that cannot be served still answers, so the host can close it by its context. Two
    // different contexts tie each empty list to its own request.
    EXPECT_TRUE(Browse(ServerObject("uuid:none"), cds::OBJECT_MUSIC, 0, 0, 41).empty());
    EXPECT_TRUE(log.contains("browseServer: Server uuid:none not found!"));
    EXPECT_TRUE(Browse(ContainerObject("uuid:none", "1"), cds::OBJECT_MUSIC, 0, 0, 42).empty());
    EXPECT_TRUE(log.contains("browse: Server uuid:none not found!"));
}

struct FilterCase {
    cds::ObjectType filter;
    std::vector<std::string> objects;
};

TEST_F(DlnaBrowse, RootEntriesBecomeObjectsByFilter) {
    LogCapture log;
    rig->Announce(Server("uuid:a", MixedRoot()));
    // The two containers with children, whatever the filter.
    EXPECT_EQ(rig->heard.get().back().substr(0, 30), "added uuid:a 'Server uuid:a' 2");
    // What is left when no item passes the filter: containers are listed under each filter, items
    // only under their own.
    const std::vector<std::string> containers = {"f1:Says three:2:3", "f2:Says none, holds two:2:2"};
    const FilterCase cases[] = {
        {cds::OBJECT_MUSIC, {"f1:Says three:2:3", "f2:Says none, holds two:2:2", "s1:Track:5:0"}},
        {cds::OBJECT_PICTURE, {"f1:Says three:2:3", "f2:Says none, holds two:2:2", "p1:Photo:4:0"}},
        {cds::OBJECT_VIDEO, {"f1:Says three:2:3", "f2:Says none, holds two:2:2", "v1:Movie:6:0"}},
        {cds::OBJECT_NONE, containers},
        {cds::OBJECT_CONTAINER, containers},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        // Cleared for each case, so the counts below belong to one listing; f4 would otherwise add
        // up from case to case.
        log.clear();
        EXPECT_EQ(Browse(ServerObject("uuid:a"), c.filter, 0, 0), c.objects);
        EXPECT_EQ(log.count("parseObject: BDlna_Didl_GetChildrenCount FAILED"), 1u) << "f4 each time";
        // The index is the entry's place in the server's answer, not in the list delivered: f1,
        // f2, f3, f4 and u1 take 0 to 4, so the track is 5 though it ends up third in the list.
        EXPECT_EQ(log.count("parseObject: adding object[5] Track (MusicItem)"),
                  c.filter == cds::OBJECT_MUSIC ? 1u : 0u);
    }
    // The objects say where they came from, so the host can come back to them.
    std::lock_guard lock(rig->heard.m);
    // The last case listed containers only, so f1 is at 0 and f2 at 1.
    const auto& f2 = rig->heard.lists.back()[1];
    EXPECT_NE(dynamic_cast<const cds::Container*>(f2.get()), nullptr);
    EXPECT_EQ(f2->m_protocol, "dlna");
    EXPECT_EQ(f2->m_server, "uuid:a");
    EXPECT_EQ(f2->m_parent, "root");
}

TEST_F(DlnaBrowse, ContainerItemsKeepTheirClassAndParent) {
    LogCapture log;
    rig->Announce(Server("uuid:a", MixedRoot()));
    // Replaces the entries after the server was announced, so the browse has to ask the server
    // again rather than rely on anything read at that time.
    sd::SetEntries("uuid:a", {Folder("c", "0", "C", "3"), Item("c$1", "c", "Track", kSong),
                              Item("c$2", "c", "Photo", kPhoto), Item("c$3", "c", "Clip", kMovie)});
    // The photo and the clip fall to the music filter; the track is left, as a music item (5) with
    // no children.
    EXPECT_EQ(Browse(ContainerObject("uuid:a", "c"), cds::OBJECT_MUSIC, 0, 0),
              std::vector<std::string>{"c$1:Track:5:0"});
    EXPECT_TRUE(log.contains("parseObject: adding object[0] Track (MusicItem)"));
    std::lock_guard lock(rig->heard.m);
    const auto& track = rig->heard.lists.back()[0];
    EXPECT_NE(dynamic_cast<const cds::MusicItem*>(track.get()), nullptr);
    EXPECT_EQ(track->m_parent, "c");
    // Composed from protocol, server, parent and id, the same form the playback requests take to
    // find the item again.
    EXPECT_EQ(track->m_uri, cds::Object::ComposeUri("dlna", "uuid:a", "c", "c$1"));
}

TEST_F(DlnaBrowse, RootRetriesOnceAfter100Milliseconds) {
    LogCapture log;
    rig->Announce(Server("uuid:a", {Folder("f1", "0", "F", "1"), Item("x", "f1", "x", kSong)}));
    // One failure: the first try gets -2 and the retry succeeds, so the host sees a normal list
    // and no error line.
    sd::Fail(sd::Call::BrowseRoot, -2);
    const u64 before = OS_GetTicks64();
    EXPECT_EQ(Browse(ServerObject("uuid:a"), cds::OBJECT_MUSIC, 0, 0), std::vector<std::string>{"f1:F:2:1"});
    // The ticks are microseconds, so the pause of 100 milliseconds shows as at least 100000.
    EXPECT_GE(OS_GetTicks64() - before, 100000u);
    EXPECT_TRUE(log.contains("browseServer: BDlna_Dmp_BrowseRootContainer FAILED (-2) retry..."));
    EXPECT_FALSE(log.contains("Error occured"));

    log.clear();
    // The third argument is how many calls pass before the failures, the fourth how many then
    // fail. With 0 and 2 both the first try and the retry get -3, and there is no third try.
    sd::Fail(sd::Call::BrowseRoot, -3, 0, 2);
    EXPECT_TRUE(Browse(ServerObject("uuid:a"), cds::OBJECT_MUSIC, 0, 0).empty());
    EXPECT_TRUE(log.contains("browseServer: BDlna_Dmp_BrowseRootContainer FAILED (-3) retry..."));
    // The line end matters: it tells the final failure from the first one, whose line goes on with
    // "retry...".
    EXPECT_TRUE(log.contains("browseServer: BDlna_Dmp_BrowseRootContainer FAILED (-3)\n"));
    EXPECT_TRUE(log.contains("browseServer: Error occured in browse!"));
    EXPECT_EQ(sd::OpenHandles(), 2) << "only the control point and the server's device are left";
}

// No entries is a valid answer, to be told apart from a failed browse, which gives the same empty
// list but logs an error.
TEST_F(DlnaBrowse, EmptyRootGivesAnEmptyListAndNoErrorLine) {
    LogCapture log;
    rig->Announce(Server("uuid:a"));
    EXPECT_TRUE(Browse(ServerObject("uuid:a"), cds::OBJECT_MUSIC, 0, 0).empty());
    EXPECT_TRUE(log.errorLines().empty());
    EXPECT_FALSE(log.contains("Error occured"));
}

std::vector<sd::Entry> TwentyFiveSongs() {
    // The folder's own count agrees with its 25 songs, so a listing of c from the start should
    // bring back 25.
    std::vector<sd::Entry> entries = {Folder("c", "0", "C", "25")};
    for (int i = 0; i < 25; ++i)
        entries.push_back(Item("c$" + std::to_string(i), "c", "t" + std::to_string(i), kSong));
    return entries;
}

TEST_F(DlnaBrowse, ContainerPagesToItsEndAndWarnsOfATotalOtherThanCount) {
    LogCapture log;
    rig->Announce(Server("uuid:a", TwentyFiveSongs()));
    sd::ClearJournal();
    // The next start moves on by the entries received, not by the page size: pages of 10, 10 and 5
    // lead to starts 0, 10, 20 and 25. The short page is not taken as the end; the empty answer at
    // 25 is, hence four requests for 25 songs.
    EXPECT_EQ(Browse(ContainerObject("uuid:a", "c"), cds::OBJECT_MUSIC, 0, 10).size(), 25u);
    EXPECT_EQ(JournalOf("BrowseDirectChildren"),
              (std::vector<std::string>{
                  "BrowseDirectChildren uuid:a c 0 10", "BrowseDirectChildren uuid:a c 10 10",
                  "BrowseDirectChildren uuid:a c 20 10", "BrowseDirectChildren uuid:a c 25 10"}));
    EXPECT_TRUE(log.contains("browse:WARNING server=uuid:a containerId=c filter=5 objectList="));
    // The listing goes on past the count asked for, and the difference is logged as a warning
    // rather than trimmed.
    EXPECT_TRUE(log.contains("scanType=0 count=25 != numObjects=10"));

    log.clear();
    sd::ClearJournal();
    // A count of 0 asks for everything from the start in one request: 25 songs from 5 on leave 20.
    // There is no second page, and no total to warn about.
    EXPECT_EQ(Browse(ContainerObject("uuid:a", "c"), cds::OBJECT_MUSIC, 5, 0).size(), 20u);
    EXPECT_EQ(JournalOf("BrowseDirectChildren"),
              std::vector<std::string>{"BrowseDirectChildren uuid:a c 5 0"});
    EXPECT_FALSE(log.contains("WARNING"));
}

TEST_F(DlnaBrowse, FailingSecondPageDeliversTheFirstPage) {
    LogCapture log;
    rig->Announce(Server("uuid:a", TwentyFiveSongs()));
    // Lets the first page through and fails the second. The ten songs already read are delivered
    // and the error is only logged, so the host gets a short list rather than none.
    sd::Fail(sd::Call::BrowseChildren, -4, 1);
    EXPECT_EQ(Browse(ContainerObject("uuid:a", "c"), cds::OBJECT_MUSIC, 0, 10).size(), 10u);
    EXPECT_TRUE(log.contains("browse: BDlna_Dmp_BrowseDirectChildren FAILED (-4)"));
    EXPECT_TRUE(log.contains("browse: Error occured in browse!"));
    EXPECT_FALSE(log.contains("List count is invalid"));
}

// A server that answers every page with entries, whatever the start, would
// keep the task paging for ever: a listing stops after kMostPerListing entries.
TEST_F(DlnaBrowse, ServerThatNeverEndsItsContainerIsCutOff) {
    LogCapture log;
    rig->Announce(Server("uuid:a", {Folder("c", "0", "C", "1")}));
    // Divides the limit evenly: 1048576 entries in pages of 8192 make 128 requests, so the number
    // of requests shows exactly where the listing stopped.
    constexpr unsigned kPage = 8192;
    std::string page =
        "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">";
    for (unsigned i = 0; i < kPage; ++i)
        page += "<item id=\"i" + std::to_string(i) +
                "\" parentID=\"c\"><dc:title>t</dc:title>"
                "<upnp:class>object.item.videoItem</upnp:class></item>";
    page += "</DIDL-Lite>";
    // A fixed answer, the same full page for whatever start is asked, so no empty page ever ends
    // the listing.
    sd::SetAnswer("uuid:a", "c", page, kPage);
    sd::ClearJournal();
    // Under another filter nothing is kept: only the reading is bounded here.
    EXPECT_TRUE(Browse(ContainerObject("uuid:a", "c"), cds::OBJECT_MUSIC, 0, kPage).empty());
    EXPECT_EQ(JournalOf("BrowseDirectChildren").size(), cds::kMostPerListing / kPage);
    EXPECT_TRUE(log.contains("browse: listing of c cut off after 1048576 entries"));
}

TEST_F(DlnaBrowse, NoDidlHandleFailsTheListingAndARecountWithoutOneCountsNone) {
    LogCapture log;
    rig->Announce(Server("uuid:a", MixedRoot()));
    // The first handle asked for is the listing's own, so without it the root cannot be read at
    // all and the list is empty.
    sd::Fail(sd::Call::DidlCreate, 0);
    EXPECT_TRUE(Browse(ServerObject("uuid:a"), cds::OBJECT_MUSIC, 0, 0).empty());
    EXPECT_TRUE(log.contains("browseServer: BDlna_Didl_Create FAILED"));
    // The listing's handle made, the first recount's not: f2 then counts none.
    sd::Fail(sd::Call::DidlCreate, 0, 1);
    // f1 needs no recount because it says three, so the handle refused is the one for f2. Counting
    // none, f2 is dropped just like f3, while the listing itself carries on to the track.
    EXPECT_EQ(Browse(ServerObject("uuid:a"), cds::OBJECT_MUSIC, 0, 0),
              (std::vector<std::string>{"f1:Says three:2:3", "s1:Track:5:0"}));
    // The control point and the device remain, so neither failed path left a handle open.
    EXPECT_EQ(sd::OpenHandles(), 2);
}

}  // namespace
