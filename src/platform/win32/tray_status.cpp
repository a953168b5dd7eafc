// The tray icon's look, tip and balloons. A change before the icon is added (or after it is
// deleted) fails quietly, as every call on the icon does.
#include "platform/win32/tray_status.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

namespace lumafort {

namespace {

// The resource names of the looks, in TrayLook order.
constexpr const char* kLookNames[] = {"tray_registered", "tray_updating", "tray_failing",
                                      "tray_attention"};

// At the size the shell shows small icons at the screen's resolution, from the look's nearest
// picture (its 16 and 32 pixel ones), as LoadIconMetric picks it; LoadImage where comctl32 has
// no LoadIconMetric.
HICON LoadLook(HINSTANCE instance, const char* name) {
    HICON icon = nullptr;
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    if (FAILED(::LoadIconMetric(instance, wideName.c_str(), LIM_SMALL, &icon))) {
        icon = static_cast<HICON>(::LoadImageA(instance, name, IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    }
    if (icon == nullptr) {
        throw std::runtime_error(std::string("The icon ") + name + " is missing");
    }
    return icon;
}

}  // namespace

TrayStatus::TrayStatus(HINSTANCE instance, HWND window, HICON programIcon)
    : icon_(window, programIcon),
      looks_{UniqueIcon(LoadLook(instance, kLookNames[0])),
             UniqueIcon(LoadLook(instance, kLookNames[1])),
             UniqueIcon(LoadLook(instance, kLookNames[2])),
             UniqueIcon(LoadLook(instance, kLookNames[3]))} {}

void TrayStatus::AddAgain() const {
    if (shown_) {
        icon_.Add(looks_[static_cast<int>(shown_->look)].get(), shown_->tip);
    } else {
        icon_.Add();
    }
}

void TrayStatus::ShowStatus(const StatusDisplay& display) {
    shown_ = display;
    icon_.Modify(looks_[static_cast<int>(display.look)].get(), display.tip);
}

void TrayStatus::ShowNotification(StatusNotice notice, const std::string& title,
                                  const std::string& text) {
    icon_.ShowBalloon(title, text,
                      notice == StatusNotice::Failing || notice == StatusNotice::Warning);
}

}  // namespace lumafort
