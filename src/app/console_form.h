// The main window's model with a console view, created hidden, with every event run behind the
// event boundary: the body shared by every mode of lumafort-dnsd.
#pragma once

#include <string>
#include <utility>

#include "app/console_view.h"
#include "app/dnsd_environment.h"
#include "app/event_boundary.h"
#include "ui/main_app_form.h"

namespace lumafort {

class ConsoleForm {
  public:
    explicit ConsoleForm(DnsdEnvironment& environment, ConsoleViewLoop* loop = nullptr);

    // Creates the window as a start with the start-hidden switch does (no window, no splash).
    // An error escapes.
    void CreateHidden();
    // The same behind the event boundary. False when the window could not be created: the
    // error was shown and the program is to end.
    bool Create();

    // Runs one event; false when it showed an error box (an error escaped it) or a stop box (a
    // validation message).
    template <typename Event>
    bool Run(Event&& event) {
        const int errorBoxesBefore = view_.ErrorBoxesShown();
        RunEvent(std::forward<Event>(event),
                 [this](const std::string& text) { form_.ShowEventError(text); });
        return view_.ErrorBoxesShown() == errorBoxesBefore;
    }

    TMainAppForm& Form() { return form_; }
    ConsoleView& View() { return view_; }

  private:
    ConsoleView view_;
    TMainAppForm form_;
};

}  // namespace lumafort
