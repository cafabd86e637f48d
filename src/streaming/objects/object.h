// The content-directory objects of the media library: every folder, file,
// media server, container and item that a browse lists, and the object URI
// that names one of them outside its list.
#ifndef METANAV_STREAMING_OBJECTS_OBJECT_H
#define METANAV_STREAMING_OBJECTS_OBJECT_H

#include <memory>
#include <string>
#include <vector>

namespace cds {

// The numbers cross the host interface (browse filters, m_type), so they are
// fixed; 0 is only ever a DLNA browse filter and 3 is never used.
enum ObjectType : int {
    OBJECT_NONE = 0,
    OBJECT_SERVER = 1,
    OBJECT_CONTAINER = 2,
    OBJECT_PICTURE = 4,
    OBJECT_MUSIC = 5,
    OBJECT_VIDEO = 6,
    OBJECT_FLASH = 7,  // a local browse filter only: flash files come back as video items
};

// A plain value: copying copies the eight members, nothing refers to another
// object, and nothing changes an object once made.
class Object {
public:
    // id, title, protocol, server, parent, child count, type; composes m_uri.
    Object(std::string id, std::string title, std::string protocol, std::string server, std::string parent,
           int childCount, ObjectType type);
    // Rebuilds the object that `uri` names; the title is empty, the count 0.
    Object(std::string uri, ObjectType type);
    virtual ~Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;

    // The URI of an object with these members.
    static std::string ComposeUri(const std::string& protocol, const std::string& server,
                                  const std::string& parent, const std::string& id);

    std::string m_id;
    std::string m_title;
    std::string m_protocol;  // "file" or "dlna": the reader that serves it
    std::string m_server;    // the holding server's device id; empty for files and servers
    std::string m_parent;    // the folder path listed, or the DLNA container id
    std::string m_uri;
    int m_childCount = 0;
    ObjectType m_type = OBJECT_NONE;
};

class Container : public Object {
public:
    using Object::Object;
};

class PictureItem : public Object {
public:
    using Object::Object;
};

class MusicItem : public Object {
public:
    using Object::Object;
};

class VideoItem : public Object {
public:
    using Object::Object;
};

// The host's snapshot of one media server; built from the DLNA reader's
// record and never changed afterwards.
class Server : public Container {
public:
    // device id, friendly name, protocol, the three content flags, child count.
    Server(std::string id, std::string title, std::string protocol, bool hasMusic, bool hasPictures,
           bool hasVideo, int childCount);

    bool m_hasMusic = false;
    bool m_hasPictures = false;
    bool m_hasVideo = false;
};

// A browse result or server list: made for one request, owned by whoever
// receives it.
using ObjectList = std::vector<std::shared_ptr<Object>>;

}  // namespace cds

#endif
