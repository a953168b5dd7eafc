// Keeps "LastWarning" beside the settings in step with the headless service's state, so that
// --show, run by anyone at any time, can tell the last warning about the registered address.
#pragma once

#include <optional>
#include <string>

#include "settings/registry.h"
#include "ui/main_app_form.h"
#include "ui/status_sink.h"

namespace lumafort {

// Sits between the model and the service's own sink, passing everything on. After each
// acknowledged update whose warning (or its absence) differs from the one stored, it stores the
// new one. A record that cannot be written is tried again after the next update; the service
// goes on either way. `inner`, `registry` and `form` must outlive it.
class LastWarningRecord : public StatusSink {
  public:
    LastWarningRecord(StatusSink& inner, Registry& registry, const TMainAppForm& form)
        : inner_(inner), registry_(registry), form_(form) {}

    void ShowStatus(const StatusDisplay& display) override;
    void ShowNotification(StatusNotice notice, const std::string& title,
                          const std::string& text) override {
        inner_.ShowNotification(notice, title, text);
    }

  private:
    StatusSink& inner_;
    Registry& registry_;
    const TMainAppForm& form_;
    std::optional<std::string> recorded_;
};

}  // namespace lumafort
