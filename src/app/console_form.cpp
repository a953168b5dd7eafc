// The main window's model with a console view, created hidden.
#include "app/console_form.h"

namespace lumafort {

namespace {
const std::vector<std::string> kStartHiddenParameters = {"/h"};
}  // namespace

ConsoleForm::ConsoleForm(DnsdEnvironment& environment, ConsoleViewLoop* loop)
    : view_(environment.out, environment.err, loop),
      form_(MainAppFormServices{view_, environment.transport, environment.clock,
                                environment.registry, environment.interfaceTable}) {}

void ConsoleForm::CreateHidden() {
    form_.FormCreate(kStartHiddenParameters);
}

bool ConsoleForm::Create() {
    return Run([this] { CreateHidden(); }) && !view_.EndRequested();
}

}  // namespace lumafort
