// Recording the service's last warning beside the settings.
#include "app/last_warning_record.h"

#include <exception>

#include "settings/settings_store.h"

namespace lumafort {

void LastWarningRecord::ShowStatus(const StatusDisplay& display) {
    inner_.ShowStatus(display);
    const ClientState& state = form_.State();
    if (state.Status() != ClientStatus::Registered || recorded_ == state.Warning()) {
        return;
    }
    try {
        // The store is written only when the warning changes: a service with nothing to warn
        // about never touches the settings file the user edits.
        if (!recorded_) {
            recorded_ = ReadLastWarning(registry_);
            if (recorded_ == state.Warning()) {
                return;
            }
        }
        if (WriteLastWarning(registry_, state.Warning()) == kRegistrySuccess) {
            recorded_ = state.Warning();
        }
    } catch (const std::exception&) {
        // The journal holds the warning already; only --show misses it until the next update.
    }
}

}  // namespace lumafort
