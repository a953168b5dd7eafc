// The browser stand-in of the window tests.
#include "url_recorder.h"

#include <QDesktopServices>

namespace lumafort::test {

UrlRecorder::UrlRecorder() {
    QDesktopServices::setUrlHandler("http", this, "Open");
}

UrlRecorder::~UrlRecorder() {
    QDesktopServices::unsetUrlHandler("http");
}

}  // namespace lumafort::test
