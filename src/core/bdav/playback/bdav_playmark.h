// The chapters of the playing BDAV playlist: one playmark per chapter mark
// (mark types 4 and 5) of its mark table, and a start playmark at media time
// 0 when the first chapter does not begin there. A playmark's media time is
// worked out on demand through the clip of its mark's play item.
#pragma once

#include <memory>
#include <vector>

#include "core/bdav/database/bdav_playlistdb.h"
#include "core/media/media_playmark.h"

class BDAVPlaymark : public MediaPlaymark {
public:
    // A null mark stands for the start of the playlist. The mark belongs to
    // the playlist database.
    BDAVPlaymark(tagBDAV_PLS_PLAYLIST_MARK* mark, unsigned int index);
    unsigned int GetMediaTime() const override;

private:
    tagBDAV_PLS_PLAYLIST_MARK* mark_;
};

// Load and Unload hold the model guard exclusive (bdav_model_guard.h); the
// getters are read under the caller's hold.
class BDAVPlaymarkManager : public MediaPlaymarkManager {
public:
    BDAVPlaymarkManager();
    ~BDAVPlaymarkManager() override;

    unsigned int GetNumberOfPlaymarks() override;
    MediaPlaymark* GetPlaymark(unsigned int index) override;
    MediaPlaymark* GetPlaymarkAtTime(unsigned int mediaTime) override;

    // Expects an empty manager; failures are logged.
    void Load(void* playlist);
    void Unload();

private:
    std::vector<std::unique_ptr<BDAVPlaymark>> playmarks_;
};
