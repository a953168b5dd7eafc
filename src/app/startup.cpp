/*
 * Runs start-up against a StartupPlatform: a marker that fails ends the run, and one already held
 * brings the running window forward instead. Otherwise the message loop runs, an escaping error is
 * shown in an error box, and the marker is closed.
 */
#include "app/startup.h"

#include <exception>

#include "app/error_text.h"
#include "ui/window_elements.h"

namespace lumafort {

int RunProgram(StartupPlatform& platform) {
    switch (platform.CreateInstanceMarker(kInstanceMarkerName)) {
        case StartupPlatform::MarkerState::Failed:
            return 0;
        case StartupPlatform::MarkerState::AlreadyExists:
            platform.CloseInstanceMarker();
            platform.BringWindowForward(kApplicationTitle);
            return 0;
        case StartupPlatform::MarkerState::Created:
            break;
    }
    try {
        platform.CreateWindowsAndRunMessageLoop();
    } catch (const std::exception& error) {
        // The marker is still closed after an error, because the catch lets the run reach the
        // close below.
        platform.ShowErrorBox(ErrorBoxText(error.what()), kApplicationTitle);
    }
    platform.CloseInstanceMarker();
    return 0;
}

}  // namespace lumafort
