// The shell opens the web address with whatever handles http on this machine.
#include "platform/win32/web_launcher.h"

#include <windows.h>

#include <shellapi.h>

#include "ui/web_links.h"

namespace lumafort {

void OpenWebLink(const std::string& commandLine) {
    const std::string url = WebLinkUrl(commandLine);
    if (!url.empty()) {
        ::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

}  // namespace lumafort
