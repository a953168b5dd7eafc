// Whatever keeps the client's state outside the window besides the status sink: the state record
// on disk and the heartbeat to a monitoring service. The window's model tells each observer every
// change, after the status sink.
#pragma once

namespace lumafort {

class TMainAppForm;

// What the change was: an update cycle began or ended, or anything else (settings loaded or
// saved, the window created, a cycle abandoned by an error).
enum class StateChange { Other, CycleStarted, CycleFinished };

class StateObserver {
  public:
    virtual ~StateObserver() = default;

    virtual void StateChanged(TMainAppForm& form, StateChange change) = 0;
};

}  // namespace lumafort
