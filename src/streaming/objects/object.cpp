#include "streaming/objects/object.h"

#include <utility>

namespace cds {
namespace {

constexpr char kSeparator[] = "//";
constexpr std::size_t kSeparatorSize = 2;

}  // namespace

std::string Object::ComposeUri(const std::string& protocol, const std::string& server,
                               const std::string& parent, const std::string& id) {
    std::string uri = protocol + ":" + server + kSeparator;
    if (!parent.empty()) {
        uri += parent;
        // A parent's own trailing slash is the first half of the second separator.
        uri += uri.back() == '/' ? "/" : kSeparator;
    }
    return uri + id;
}

Object::Object(std::string id, std::string title, std::string protocol, std::string server,
               std::string parent, int childCount, ObjectType type)
    : m_id(std::move(id)),
      m_title(std::move(title)),
      m_protocol(std::move(protocol)),
      m_server(std::move(server)),
      m_parent(std::move(parent)),
      m_uri(ComposeUri(m_protocol, m_server, m_parent, m_id)),
      m_childCount(childCount),
      m_type(type) {}

// Each member is cut from the whole text on its own. The separator is sought
// as overlapping text, so in "///" the last one starts at the second slash:
// "file://" followed by an absolute path (the media scanner's playlist
// entries) reads back with an empty parent and the path less its first '/' as
// the id, and parent + "/" + id is the absolute path again.
Object::Object(std::string uri, ObjectType type) : m_uri(std::move(uri)), m_type(type) {
    const std::string& u = m_uri;
    const std::size_t colon = u.find(':');
    const std::size_t first = u.find(kSeparator);
    const std::size_t last = u.rfind(kSeparator);
    if (colon != std::string::npos) m_protocol = u.substr(0, colon);
    // A separator before the colon names no server: no text the library makes
    // has that shape.
    if (colon != std::string::npos && first != std::string::npos && first > colon)
        m_server = u.substr(colon + 1, first - colon - 1);
    if (last != std::string::npos) m_id = u.substr(last + kSeparatorSize);
    if (first != std::string::npos && last >= first + kSeparatorSize)
        m_parent = u.substr(first + kSeparatorSize, last - first - kSeparatorSize);
}

Server::Server(std::string id, std::string title, std::string protocol, bool hasMusic, bool hasPictures,
               bool hasVideo, int childCount)
    : Container(std::move(id), std::move(title), std::move(protocol), std::string(), std::string(),
                childCount, OBJECT_SERVER),
      m_hasMusic(hasMusic),
      m_hasPictures(hasPictures),
      m_hasVideo(hasVideo) {}

}  // namespace cds
