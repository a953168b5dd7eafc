// The Windows start-up: mutex, windows, model and message loop.
#include "platform/win32/win32_startup.h"

#include <commctrl.h>

#include <cstdlib>

#include "platform/win32/about_window.h"
#include "platform/win32/application_windows.h"
#include "platform/win32/main_window.h"
#include "platform/win32/mib_interface_table.h"
#include "platform/win32/modal_loop.h"
#include "platform/win32/service_marker.h"
#include "platform/win32/state_keeping.h"
#include "platform/win32/tray_status.h"
#include "platform/win32/win32_local_clock.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/wininet_transport.h"
#include "ui/main_app_form.h"
#include "ui/window_elements.h"

namespace lumafort {

namespace {

// Pumps messages on this thread until WM_QUIT; the start-up sequence continues only once this
// returns.
void RunMessageLoop() {
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on an error, so both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchWithDialogKeys(message);
    }
}

// Starts at 1 so that __argv[0], the program's own path, is left out.
std::vector<std::string> CommandLineParameters() {
    std::vector<std::string> parameters;
    for (int i = 1; i < __argc; ++i) {
        parameters.emplace_back(__argv[i]);
    }
    return parameters;
}

}  // namespace

Win32StartupPlatform::Win32StartupPlatform(HINSTANCE instance, UpdateServerAddress server,
                                           std::vector<std::string> parameters)
    : instance_(instance), server_(std::move(server)), parameters_(std::move(parameters)) {}

// CreateMutexA also returns a handle when the mutex already exists, so the earlier instance is
// told apart only by GetLastError, read before any other call can change it.
StartupPlatform::MarkerState Win32StartupPlatform::CreateInstanceMarker(const char* name) {
    marker_.reset(::CreateMutexA(nullptr, FALSE, name));
    if (!marker_) {
        return MarkerState::Failed;
    }
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? MarkerState::AlreadyExists
                                                    : MarkerState::Created;
}

void Win32StartupPlatform::CloseInstanceMarker() {
    marker_.reset();
}

// Finds the running instance by its exact window title; when no such window exists, nothing is
// done.
void Win32StartupPlatform::BringWindowForward(const char* title) {
    if (const HWND running = ::FindWindowA(nullptr, title)) {
        ::SetForegroundWindow(running);
    }
}

// Every object here is a local that lives until the message loop ends, and each one holds
// references to those declared before it. They are destroyed in reverse order, so the form goes
// before the window, transport and registry it refers to.
void Win32StartupPlatform::CreateWindowsAndRunMessageLoop() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    const Skin skin(instance_);
    // Each class is registered before the first window of that class is created below.
    ApplicationWindow::RegisterClass(instance_, skin.LargeIcon());
    InvisMainForm::RegisterClass(instance_);
    MainWindow::RegisterClass(instance_, skin.LargeIcon());
    AboutWindow::RegisterClass(instance_, skin.SmallIcon());

    ApplicationWindow application(instance_);
    InvisMainForm invisMainForm(instance_, application.Handle());

    WinInetTransport transport(server_.host, server_.port, server_.alternativePort);
    Win32LocalClock clock;
    Win32Registry registry;
    MibInterfaceTable interfaceTable;
    MainWindow window(instance_, application.Handle(), invisMainForm.Handle(), skin);
    TrayStatus trayStatus(instance_, window.Handle(), skin.SmallIcon());
    // The form holds references to the window and the services, and the sinks are attached before
    // FormCreate so that its first status already reaches the tray.
    TMainAppForm form({window, transport, clock, registry, interfaceTable});
    window.Attach(form);
    form.SetStatusSink(trayStatus);
    window.AttachTrayStatus(trayStatus);
    StateKeeping keeping(RecordWriter::Window, "lumafort-dns", UserStateFolder(), false, nullptr);
    form.AddStateObserver(keeping.Recorder());
    Win32Window::SetEventErrorHandler(
        [&form](const std::string& text) { form.ShowEventError(text); });
    // Declared after `form`, so it is destroyed first and resets the handler before the form that
    // the lambda captures is gone.
    struct ErrorHandlerReset {
        ~ErrorHandlerReset() { Win32Window::SetEventErrorHandler(nullptr); }
    } errorHandlerReset;

    form.FormCreate(parameters_);
    window.WatchAddressChanges();
    ::ShowWindow(application.Handle(), SW_HIDE);
    RunMessageLoop();
}

void Win32StartupPlatform::ShowErrorBox(const std::string& text, const char* caption) {
    ::MessageBoxA(nullptr, text.c_str(), caption, MB_ICONERROR);
}

// Gives 0 both when another client runs and when the program ends normally.
int RunLumafortDns(HINSTANCE instance, const UpdateServerAddress& server) {
    // The service updates the same host name from the same settings; two clients must not.
    if (AnotherClientRuns()) {
        ::MessageBoxA(nullptr, kWindowsServiceRunningText, kApplicationTitle, MB_ICONINFORMATION);
        return 0;
    }
    Win32StartupPlatform platform(instance, server, CommandLineParameters());
    return RunProgram(platform);
}

}  // namespace lumafort
