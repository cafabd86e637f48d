// A server's root and containers listed into objects, page after page.
#include <cstring>
#include <memory>

#include "os/os.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "util/log.h"

namespace cds {
namespace {

// No more entries than this are read of one answer; counting a container's
// children asks for one fewer.
constexpr u32 kMostEntries = 65536;
constexpr u32 kCountAtMost = 65535;
constexpr u32 kRootRetryMsec = 100;

// One DIDL handle for one listing, destroyed on every path.
struct Didl {
    BDlna_DidlHandle handle = BDlna_Didl_Create();
    ~Didl() {
        if (handle) BDlna_Didl_Destroy(handle);
    }
    Didl() = default;
    Didl(const Didl&) = delete;
    Didl& operator=(const Didl&) = delete;
};

}  // namespace

void DlnaReader::browseServer(const Server& server, ObjectType filter, int start, int count,
                              const void* context) {
    auto list = std::make_unique<ObjectList>();
    if (DlnaServer* record = findServer(server.m_id)) {
        const int result = browseServer(*record, filter, start, count, list.get());
        if (result < 0)
            AppLog("%s: Error occured in browse!\n", "browseServer");
        else if (static_cast<std::size_t>(result) != list->size())
            AppLog("%s: List count is invalid!\n", "browseServer");
    } else {
        AppLog("%s: Server %s not found!\n", "browseServer", server.m_id.c_str());
    }
    if (m_callbacks.objectList) m_callbacks.objectList(list.release(), context);
}

void DlnaReader::browse(const Container& container, ObjectType filter, int start, int count,
                        const void* context) {
    auto list = std::make_unique<ObjectList>();
    if (DlnaServer* record = findServer(container.m_server)) {
        const int result = browse(*record, container.m_id, filter, start, count, list.get());
        if (result < 0)
            AppLog("%s: Error occured in browse!\n", "browse");
        else if (static_cast<std::size_t>(result) != list->size())
            AppLog("%s: List count is invalid!\n", "browse");
    } else {
        AppLog("%s: Server %s not found!\n", "browse", container.m_server.c_str());
    }
    if (m_callbacks.objectList) m_callbacks.objectList(list.release(), context);
}

int DlnaReader::rootRequest(DlnaServer& server, int start, int count, u32* returned, BDlna_DidlHandle didl) {
    u32 total = 0;
    u32 update = 0;
    return BDlna_Dmp_BrowseRootContainer(m_context->m_dmp, server.m_device, static_cast<u32>(start),
                                         static_cast<u32>(count), returned, &total, &update, didl);
}

int DlnaReader::browseServer(DlnaServer& server, ObjectType filter, int start, int count, ObjectList* list) {
    Didl didl;
    if (!didl.handle) {
        AppLog("%s: BDlna_Didl_Create FAILED\n", "browseServer");
        return -1;
    }
    u32 returned = 0;
    int r = rootRequest(server, start, count, &returned, didl.handle);
    if (r != 0) {
        AppLog("%s: BDlna_Dmp_BrowseRootContainer FAILED (%d) retry...\n", "browseServer", r);
        (void)OS_TaskDelayMsec(kRootRetryMsec);
        returned = 0;
        r = rootRequest(server, start, count, &returned, didl.handle);
        if (r != 0) {
            AppLog("%s: BDlna_Dmp_BrowseRootContainer FAILED (%d)\n", "browseServer", r);
            return -1;
        }
    }
    if (returned > kMostEntries) returned = kMostEntries;
    int accepted = 0;
    for (u32 i = 0; i < returned; ++i) accepted += parseObject(didl.handle, i, server, "root", filter, list);
    return accepted;
}

int DlnaReader::browse(DlnaServer& server, const std::string& containerId, ObjectType filter, int start,
                       int count, ObjectList* list) {
    Didl didl;
    if (!didl.handle) {
        AppLog("%s: BDlna_Didl_Create FAILED\n", "browse");
        return -1;
    }
    int accepted = 0;
    // Unsigned, as the request carries it: a long container cannot overflow it.
    u32 index = static_cast<u32>(start);
    u32 read = 0;
    for (;;) {
        u32 returned = 0;
        u32 total = 0;
        u32 update = 0;
        const int r =
            BDlna_Dmp_BrowseDirectChildren(m_context->m_dmp, server.m_device, containerId.c_str(), index,
                                           static_cast<u32>(count), &returned, &total, &update, didl.handle);
        if (r != 0) {
            AppLog("%s: BDlna_Dmp_BrowseDirectChildren FAILED (%d)\n", "browse", r);
            return -1;
        }
        if (returned == 0) {
            if (count > 0 && accepted != count)
                AppLog(
                    "%s:WARNING server=%s containerId=%s filter=%d objectList=%p scanType=%d count=%d != "
                    "numObjects=%d\n",
                    "browse", server.m_deviceId.c_str(), containerId.c_str(), static_cast<int>(filter),
                    static_cast<void*>(list), 0, accepted, count);
            return accepted;
        }
        if (returned > kMostEntries) returned = kMostEntries;
        for (u32 i = 0; i < returned; ++i)
            accepted += parseObject(didl.handle, i, server, containerId, filter, list);
        if (count == 0) return accepted;
        read += returned;
        if (read >= kMostPerListing) {
            AppLog("%s: listing of %s cut off after %u entries\n", "browse", containerId.c_str(),
                   static_cast<unsigned>(read));
            return accepted;
        }
        index += returned;
    }
}

int DlnaReader::parseObject(BDlna_DidlHandle didl, unsigned index, DlnaServer& server,
                            const std::string& parentId, ObjectType filter, ObjectList* list) {
    const char* id = BDlna_Didl_GetId(didl, index);
    const char* title = BDlna_Didl_GetTitle(didl, index);
    if (!id || !title) return 0;
    const int mediaType = BDlna_Didl_GetMediaType(didl, index);
    if (mediaType == 0) {
        u32 children = 0;
        if (const int r = BDlna_Didl_GetChildrenCount(didl, index, &children); r != 0) {
            AppLog("%s: BDlna_Didl_GetChildrenCount FAILED (%d)\n", "parseObject", r);
            return 0;
        }
        if (children == 0) {
            // Counted on a handle of its own: the answer being read stays intact.
            Didl counting;
            if (counting.handle) {
                u32 total = 0;
                u32 update = 0;
                const int r =
                    BDlna_Dmp_BrowseDirectChildren(m_context->m_dmp, server.m_device, id, 0, kCountAtMost,
                                                   &children, &total, &update, counting.handle);
                if (r != 0) {
                    AppLog("%s: BDlna_Dmp_BrowseDirectChildren FAILED (%d)\n", "parseObject", r);
                    children = 0;
                }
            }
        }
        // Read as the signed count the objects carry.
        const int childCount = static_cast<int>(children);
        if (childCount <= 0) return 0;
        if (list)
            list->push_back(std::make_shared<Container>(id, title, "dlna", server.m_deviceId, parentId,
                                                        childCount, OBJECT_CONTAINER));
        return 1;
    }
    if (mediaType != 1) return 0;
    const char* cls = BDlna_Didl_GetClass(didl, index);
    if (!cls) return 0;
    ObjectType kind;
    if (std::strstr(cls, "object.item.audioItem"))
        kind = OBJECT_MUSIC;
    else if (std::strstr(cls, "object.item.imageItem"))
        kind = OBJECT_PICTURE;
    else if (std::strstr(cls, "object.item.videoItem"))
        kind = OBJECT_VIDEO;
    else
        return 0;
    if (kind != filter) return 0;
    if (list) {
        switch (kind) {
            case OBJECT_MUSIC:
                list->push_back(
                    std::make_shared<MusicItem>(id, title, "dlna", server.m_deviceId, parentId, 0, kind));
                AppLog("%s: adding object[%d] %s (MusicItem)\n", "parseObject", static_cast<int>(index),
                       title);
                break;
            case OBJECT_PICTURE:
                list->push_back(
                    std::make_shared<PictureItem>(id, title, "dlna", server.m_deviceId, parentId, 0, kind));
                break;
            default:
                list->push_back(
                    std::make_shared<VideoItem>(id, title, "dlna", server.m_deviceId, parentId, 0, kind));
                break;
        }
    }
    return 1;
}

}  // namespace cds
