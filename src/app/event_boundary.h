// The boundary around every event: an error that escapes one event is shown in the error box and
// the program goes on with the next event.
#pragma once

#include <exception>
#include <string>

#include "app/error_text.h"

namespace lumafort {

template <typename Event, typename ShowError>
void RunEvent(Event&& event, ShowError&& showError) {
    try {
        event();
    } catch (const std::exception& error) {
        showError(ErrorBoxText(error.what()));
    }
}

}  // namespace lumafort
