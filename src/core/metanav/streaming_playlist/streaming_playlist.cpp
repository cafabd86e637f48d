/*
 * Keeps an ordered list of URIs with a cursor, m_nextIndex, naming the entry to give out next.
 * Handing out an entry records it as current and at once picks its successor by play mode, so the
 * mode toggles must correct a choice already made. A cursor outside the list means the end:
 * getNextItem reports it once and rewinds to 0. The operations take one mutex, while find,
 * chooseNext and handOut lock nothing and rely on their caller holding it.
 */
#include "core/metanav/streaming_playlist/streaming_playlist.h"

#include <cstdlib>

#include "os/os.h"
#include "util/log.h"

namespace {

constexpr char kLockPath[] = "src/core/metanav/streaming_playlist";

bool IsRtp(const std::string& uri) { return uri.substr(0, 7).find("rtp://") != std::string::npos; }

}  // namespace

// Holds the playlist's mutex for one operation; giving it back on every way
// out, an exception from a copy included, keeps the playlist usable.
class StreamingPlaylist::Lock {
public:
    Lock(const StreamingPlaylist& p, int line) : sem_(p.m_mutex) {
        // A zero handle is tested first, so no take is tried on a mutex that was never made.
        held_ = sem_ != 0 && OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, kLockPath, line) == 0;
    }
    ~Lock() {
        if (held_) OS_SemGive(sem_);
    }
    // A copy would give the semaphore back a second time when destroyed.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    // A playlist whose mutex could not be made (or was lost) refuses every
    // operation: its fields cannot be guarded against the navigator's task.
    bool held() const { return held_; }

private:
    u32 sem_;
    bool held_ = false;
};

StreamingPlaylist::StreamingPlaylist()
    : m_mutex(OS_SemBCreate(0, 1)),
      m_nextIndex(-1),
      m_loop(false),
      m_shuffle(false),
      m_itemLoop(false),
      m_currentIndex(-1) {
    if (m_mutex == 0) AppLog("StreamingPlaylist::StreamingPlaylist: Could not create mutex !");
}

// Takes no lock, so other tasks must be done with the playlist before it is destroyed.
StreamingPlaylist::~StreamingPlaylist() {
    if (m_mutex != 0) OS_SemDelete(m_mutex);
    m_mutex = 0;
}

void StreamingPlaylist::addItem(std::string uri, StreamingMediaType type) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    m_items.push_back(Playitem{std::move(uri), type});
    // The first item added to a fresh playlist becomes the one to play; later additions leave the
    // cursor alone.
    if (m_nextIndex == -1) m_nextIndex = 0;
}

// Exact comparison, first match wins: addItem accepts duplicates, and only the earliest of them
// can be removed or sought by URI.
int StreamingPlaylist::find(const std::string& uri) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].uri == uri) return static_cast<int>(i);
    return -1;
}

void StreamingPlaylist::removeItem(std::string uri) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    const int i = find(uri);
    if (i < 0) {
        AppLog("StreamingPlaylist::removeItem: item %s does not exist in the playlist.\n", uri.c_str());
        return;
    }
    m_items.erase(m_items.begin() + i);
    // Entries behind the removed one move down by one, so with the cursor at 3, removing 1 makes
    // it 2 and it still names the same item. If the cursor's own item goes, it names the one that
    // followed.
    if (i < m_nextIndex) --m_nextIndex;
}

bool StreamingPlaylist::seekItem(std::string uri) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return false;
    const int i = find(uri);
    if (i < 0) {
        AppLog("StreamingPlaylist::seekItem: item %s does not exist in the playlist.\n", uri.c_str());
        return false;
    }
    // The cursor lands on the entry before the match, wrapping at the start: of 5 items, a match
    // at 3 gives 2 and a match at 0 gives 4.
    m_nextIndex = i == 0 ? count() - 1 : i - 1;
    return true;
}

// The position isn't checked here; one outside the list makes the next getNextItem report the end
// and rewind.
void StreamingPlaylist::jumpToItem(int position) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    m_currentIndex = m_nextIndex;
    m_nextIndex = position;
}

int StreamingPlaylist::currItem() const {
    Lock lock(*this, __LINE__);
    return lock.held() ? m_currentIndex : -1;
}

// Returns the URI saved at hand-out, so it stays right even after that item was removed or others
// shifted.
std::string StreamingPlaylist::currentItem() const {
    Lock lock(*this, __LINE__);
    return lock.held() ? m_currentUri : std::string();
}

int StreamingPlaylist::numItems() const {
    Lock lock(*this, __LINE__);
    return lock.held() ? count() : 0;
}

// Item loop outranks shuffle, and shuffle outranks list loop. p must be a valid index, which also
// keeps n above zero for the remainders.
void StreamingPlaylist::chooseNext(int p) {
    const int n = count();
    if (m_itemLoop) {
        m_nextIndex = p;
    } else if (m_shuffle) {
        if (n >= 2) {
            int draw;
            // Redraws until the item differs from the one just given; with a single item this
            // would never end, hence the test for two.
            do {
                draw = std::rand() % n;
            } while (draw == p);
            m_nextIndex = draw;
        } else {
            m_nextIndex = p;
        }
    } else if (m_loop) {
        m_nextIndex = (p + 1) % n;
    } else {
        // After the last item this equals the count, which getNextItem takes as the end.
        m_nextIndex = p + 1;
    }
}

// For an RTP entry the caller's URI is left as it was, while the type is set, the cursor moves on
// and the result is still 0.
int StreamingPlaylist::handOut(int p, std::string* uri, StreamingMediaType* type, const char* rtpLine) {
    const Playitem item = m_items[static_cast<size_t>(p)];
    if (IsRtp(item.uri))
        AppLog("%s", rtpLine);
    else
        *uri = item.uri;
    *type = item.type;
    m_currentIndex = p;
    chooseNext(p);
    m_currentUri = item.uri;
    return 0;
}

int StreamingPlaylist::getNextItem(std::string* uri, StreamingMediaType* type) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return 1;
    const int p = m_nextIndex;
    // An index below -1 (item loop switched on before the first item) names no
    // item either: it ends the list like -1 does.
    if (p < 0 || p >= count()) {
        m_nextIndex = 0;
        return 1;
    }
    return handOut(p, uri, type, "StreamingPlaylist::getNextItem rtp are not supported");
}

// Hands out the entry before the given position: 3 gives index 2, while 0 or less gives the first.
// A cursor equal to the count is accepted, so stepping back works after the last item has played.
int StreamingPlaylist::getPrevItem(std::string* uri, StreamingMediaType* type, int position) {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return 1;
    const int n = count();
    const int p = position <= 0 ? 0 : position - 1;
    // A position past the count (or any position in an empty list) names no
    // item: treated as the end of the list.
    if (m_nextIndex < 0 || m_nextIndex > n || p >= n) {
        m_nextIndex = 0;
        return 1;
    }
    return handOut(p, uri, type, "StreamingPlaylist::getPrevItem rtp are not supported");
}

bool StreamingPlaylist::getLoop() const {
    Lock lock(*this, __LINE__);
    return lock.held() && m_loop;
}

bool StreamingPlaylist::getShuffle() const {
    Lock lock(*this, __LINE__);
    return lock.held() && m_shuffle;
}

bool StreamingPlaylist::getItemLoop() const {
    Lock lock(*this, __LINE__);
    return lock.held() && m_itemLoop;
}

void StreamingPlaylist::toggleLoopPlayMode() {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    m_loop = !m_loop;
    // The last item may already have been handed out, leaving the cursor at the count; without
    // this the list would end once more before looping.
    if (m_loop && m_nextIndex >= count()) m_nextIndex = 0;
}

void StreamingPlaylist::toggleRandomPlayMode() {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    m_shuffle = !m_shuffle;
    const int n = count();
    if (!m_shuffle) {
        // Normal order resumes after the current item; before anything has played, -1 + 1 gives
        // the first.
        m_nextIndex = m_currentIndex + 1;
    } else if (!m_itemLoop) {
        // An empty list has nothing to draw from: its first item comes first.
        m_nextIndex = n > 0 ? std::rand() % n : 0;
    }
}

// In plain order the cursor is already one past the playing item, so switching on steps back to it
// and switching off steps forward again: of 5 items with 2 playing, 3 becomes 2, then 3. Both
// steps wrap at the list's ends.
void StreamingPlaylist::toggleItemLoop() {
    Lock lock(*this, __LINE__);
    if (!lock.held()) return;
    m_itemLoop = !m_itemLoop;
    const int n = count();
    if (m_itemLoop)
        m_nextIndex = m_nextIndex == 0 ? n - 1 : m_nextIndex - 1;
    else
        m_nextIndex = m_nextIndex == n - 1 ? 0 : m_nextIndex + 1;
}
