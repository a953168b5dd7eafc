// Loading the skin from the resources and drawing its pictures.
#include "platform/win32/skin.h"

#include <stdexcept>
#include <string>

namespace lumafort {

namespace {

constexpr int kSmallIconPx = 16;
constexpr int kLargeIconPx = 32;

GdiObject<HBITMAP> LoadPicture(HINSTANCE instance, const char* name) {
    auto* bitmap = static_cast<HBITMAP>(::LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
    if (bitmap == nullptr) {
        throw std::runtime_error(std::string("The picture ") + name + " is missing");
    }
    return GdiObject<HBITMAP>(bitmap);
}

HICON LoadIconOfSize(HINSTANCE instance, int sizePx) {
    auto* icon = static_cast<HICON>(
        ::LoadImageA(instance, kIconName, IMAGE_ICON, sizePx, sizePx, LR_DEFAULTCOLOR));
    if (icon == nullptr) {
        throw std::runtime_error("The icon is missing");
    }
    return icon;
}

}  // namespace

Skin::Skin(HINSTANCE instance)
    : background_(LoadPicture(instance, kBackgroundPictureName)),
      slider_(LoadPicture(instance, kSliderPictureName)),
      about_(LoadPicture(instance, kAboutPictureName)),
      coverup_(LoadPicture(instance, kCoverupPictureName)),
      smallIcon_(LoadIconOfSize(instance, kSmallIconPx)),
      largeIcon_(LoadIconOfSize(instance, kLargeIconPx)) {
    for (int i = 1; i < kPictureCount; ++i) {
        pictures_[i] = LoadPicture(instance, PictureName(static_cast<Picture>(i)));
    }
}

void DrawPicture(HDC dc, HBITMAP picture, int x, int y) {
    if (picture == nullptr) {
        return;
    }
    BITMAP size{};
    ::GetObjectA(picture, sizeof size, &size);
    MemoryDc source(dc);
    SelectedObject selected(source.get(), picture);
    ::BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY);
}

}  // namespace lumafort
