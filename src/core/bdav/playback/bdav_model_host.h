// What the BDAV clip model asks of the BDAV media manager that owns it: the
// clip manager (playmark times, the bridge test of a play request), the
// state that stream selection follows, and the event manager's position
// tracking, which starts over with every play request. The manager registers
// itself while it lives; with none registered the model answers as it does
// for a missing manager part.
#pragma once

#include <optional>

class BDAVClipManager;

struct BDAVSelectionState {
    bool auxiliaryAudioRunning;  // the main path's audio is out for the sub path's
    bool trickPlay;              // the trick flag of the play-rate record
};

class BDAVModelHost {
public:
    // The registered host, or null.
    static BDAVModelHost* Instance();
    // Null ends the registration.
    static void Register(BDAVModelHost* host);

    virtual BDAVClipManager* GetClipManager() = 0;
    // nullopt while there is no state manager.
    virtual std::optional<BDAVSelectionState> GetSelectionState() = 0;
    virtual void ResetPositionTracking() = 0;

protected:
    ~BDAVModelHost() = default;
};
