// The state record built from the window's model, written after every change.
#include "ui/state_recorder.h"

#include <utility>

#include "protocol/file_time.h"
#include "ui/main_app_form.h"

namespace lumafort {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;

// A password that cannot be decrypted or is damaged outranks every status, so the record says
// PasswordUndecryptable even while the client is registered or failing; otherwise each
// ClientStatus maps to one state, with Registered split by whether the model holds a warning text.
RecordedState StateOf(const TMainAppForm& form) {
    if (form.PasswordUndecryptable() || form.PasswordDamaged()) {
        return RecordedState::PasswordUndecryptable;
    }
    switch (form.State().Status()) {
        case ClientStatus::NotConfigured:
            return RecordedState::NotConfigured;
        case ClientStatus::Waiting:
            return RecordedState::NoUpdateYet;
        case ClientStatus::Updating:
            return RecordedState::Updating;
        case ClientStatus::Registered:
            return form.State().Warning().empty() ? RecordedState::Registered
                                                  : RecordedState::RegisteredWithWarning;
        case ClientStatus::Failing:
            return RecordedState::Failing;
    }
    // Reached only for a status outside the cases above; the record then falls back to
    // NoUpdateYet, the same as a StateRecord's default.
    return RecordedState::NoUpdateYet;
}

}  // namespace

// The fields that name the writing process never change during a run, so they are set once here
// and Build rewrites only the rest.
StateRecorder::StateRecorder(StateRecordTarget& target, StateRecorderOptions options)
    : target_(target), options_(std::move(options)) {
    record_.program = options_.program;
    record_.version = options_.version;
    record_.pid = options_.pid;
    record_.writer = options_.writer;
}

// Failures in a row from the earlier run go to carriedFailures_, not into record_, because Build
// adds them to the model's own count on every call; failingSince is taken only when that count was
// above zero, so a stale start of failing is not brought back after a success.
void StateRecorder::CarryOver(const StateRecord& previous) {
    record_.registeredAddress = previous.registeredAddress;
    record_.lastAttempt = previous.lastAttempt;
    record_.lastAcknowledgement = previous.lastAcknowledgement;
    record_.lastFailure = previous.lastFailure;
    if (previous.failuresInRow > 0) {
        carriedFailures_ = previous.failuresInRow;
        record_.failingSince = previous.failingSince;
    }
}

// A text that does not parse leaves the record as the constructor set it, and the parse problem is
// dropped.
void StateRecorder::CarryOverText(const std::string& previousText) {
    StateRecord previous;
    std::string problem;
    if (ParseStateRecord(previousText, previous, problem)) {
        CarryOver(previous);
    }
}

// The record is written before the heartbeat is asked, so the heartbeat sees the record of this
// very change; a ping happens only at the end of a cycle that has an outcome.
void StateRecorder::StateChanged(TMainAppForm& form, StateChange change) {
    Build(form, change, options_.now());
    Write();
    const std::optional<UpdateOutcome>& outcome = form.LastOutcome();
    if (change == StateChange::CycleFinished && heartbeat_ != nullptr && outcome) {
        heartbeat_->CycleFinished(form.HeartbeatUrl(), record_,
                                  outcome->kind == UpdateOutcome::Kind::Acknowledged);
    }
}

void StateRecorder::Build(TMainAppForm& form, StateChange change, std::int64_t now) {
    const ClientState& state = form.State();
    record_.state = StateOf(form);
    if (change == StateChange::CycleStarted) {
        record_.lastAttempt = now;
    }
    const std::optional<UpdateOutcome>& outcome = form.LastOutcome();
    if (change == StateChange::CycleFinished && outcome) {
        if (outcome->kind == UpdateOutcome::Kind::Acknowledged) {
            record_.lastAcknowledgement = now;
            record_.registeredAddress = state.Address();
            carriedFailures_ = 0;
            record_.failingSince.reset();
        } else {
            record_.lastFailure = state.FailureMessage();
            // Only the first failure of a streak sets failingSince: with nothing carried and the
            // model counting 1, the sum is 1 and failingSince becomes now; a second failure (sum
            // 2) keeps the earlier time.
            if (carriedFailures_ + state.FailuresInRow() == 1) {
                record_.failingSince = now;
            }
        }
    }
    // For example, 3 failures carried from the previous --once run plus 1 in this run records 4.
    record_.failuresInRow = state.FailuresInRow() + carriedFailures_;
    record_.warning = state.Warning();
    // UpdateInterval is in file-time units; integer division drops any fraction of a second.
    record_.intervalSeconds = form.Settings().UpdateInterval / kFileTimeUnitsPerSecond;
    record_.nextDue.reset();
    // A --once run has no countdown of its own, so the next due time is the start of the last
    // attempt plus the interval; a running client takes it from the window's countdown.
    if (record_.writer == RecordWriter::Once) {
        if (record_.lastAttempt) {
            record_.nextDue = *record_.lastAttempt + record_.intervalSeconds;
        }
    } else if (const std::optional<std::int64_t> toGoMs = form.MillisecondsToNextUpdate()) {
        // Zero or negative time left gives now; milliseconds truncate to whole seconds, so 90500
        // ms gives now + 90.
        record_.nextDue = now + (*toGoMs > 0 ? *toGoMs / kMsPerSecond : 0);
    }
}

// An unchanged text is not written again. Because lastWritten_ only moves on success, a text that
// failed is tried again on the next change; a success re-arms the message so that a later failure
// is told once more.
void StateRecorder::Write() {
    std::string json = StateRecordJson(record_);
    if (json == lastWritten_) {
        return;
    }
    std::string problem;
    if (target_.WriteStateRecord(json, problem)) {
        lastWritten_ = std::move(json);
        failureTold_ = false;
        return;
    }
    if (!failureTold_ && options_.tell) {
        options_.tell(kRecordNotWrittenText + problem);
    }
    failureTold_ = true;
}

}  // namespace lumafort
