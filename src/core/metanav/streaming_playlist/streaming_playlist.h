// The ordered list of media items that the file navigators play one after
// another. The host creates and edits it; navigators walk it from their own
// tasks, so every operation holds the playlist's mutex.
#ifndef METANAV_CORE_METANAV_STREAMING_PLAYLIST_STREAMING_PLAYLIST_H
#define METANAV_CORE_METANAV_STREAMING_PLAYLIST_STREAMING_PLAYLIST_H

#include <string>
#include <vector>

#include "util/types.h"

enum StreamingMediaType : u32 {
    STREAMING_MEDIA_MP3 = 1,
    STREAMING_MEDIA_WMA = 2,
    STREAMING_MEDIA_AVI = 3,
    STREAMING_MEDIA_WMV = 4,
    STREAMING_MEDIA_MPG = 5,
    STREAMING_MEDIA_MP4 = 6,
    STREAMING_MEDIA_MKV = 7,
    STREAMING_MEDIA_PICTURE = 8,
};

class StreamingPlaylist {
public:
    struct Playitem {
        std::string uri;
        StreamingMediaType type;
    };

    StreamingPlaylist();
    ~StreamingPlaylist();
    StreamingPlaylist(const StreamingPlaylist&) = delete;
    StreamingPlaylist& operator=(const StreamingPlaylist&) = delete;

    void addItem(std::string uri, StreamingMediaType type);
    void removeItem(std::string uri);
    bool seekItem(std::string uri);
    void jumpToItem(int position);
    int currItem() const;
    std::string currentItem() const;
    int numItems() const;
    // 0 when an item was handed out, 1 at the end of the list.
    int getNextItem(std::string* uri, StreamingMediaType* type);
    int getPrevItem(std::string* uri, StreamingMediaType* type, int position);
    bool getLoop() const;
    bool getShuffle() const;
    bool getItemLoop() const;
    void toggleLoopPlayMode();
    void toggleRandomPlayMode();
    void toggleItemLoop();

private:
    class Lock;
    int count() const { return static_cast<int>(m_items.size()); }
    int find(const std::string& uri) const;  // first position holding uri, or -1
    void chooseNext(int p);
    int handOut(int p, std::string* uri, StreamingMediaType* type, const char* rtpLine);

    u32 m_mutex;
    std::vector<Playitem> m_items;
    i32 m_nextIndex;
    bool m_loop;
    bool m_shuffle;
    bool m_itemLoop;
    std::string m_currentUri;
    i32 m_currentIndex;
};

#endif
