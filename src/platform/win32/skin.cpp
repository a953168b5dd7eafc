// Loading the skin from the resources and drawing its pictures.
#include "platform/win32/skin.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

namespace lumafort {

namespace {

// The fallback edge in pixels of the small icon, used when LoadIconMetric fails.
constexpr int kSmallIconPx = 16;
constexpr int kLargeIconPx = 32;

// The resource of a picture in a set: its name, with the set's folder after an underscore.
GdiObject<HBITMAP> LoadPicture(HINSTANCE instance, const char* name, const PictureSet& set) {
    // The resource name is the picture's name alone when the set's folder is empty; otherwise the
    // folder is appended after an underscore, so "slider" with folder "f" becomes "slider_f".
    std::string resource = name;
    if (*set.folder != '\0') {
        resource += std::string("_") + set.folder;
    }
    // Zero width, height and flags load the bitmap at its own size; a failure throws, and the
    // throw leaves SkinSet's constructor, so a set is either whole or not made at all.
    auto* bitmap =
        static_cast<HBITMAP>(::LoadImageA(instance, resource.c_str(), IMAGE_BITMAP, 0, 0, 0));
    if (bitmap == nullptr) {
        throw std::runtime_error("The picture " + resource + " is missing");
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

// The program's small icon at the size the shell shows it at the screen's resolution (the tray,
// the window's own), where comctl32 has LoadIconMetric.
HICON LoadSmallIcon(HINSTANCE instance) {
    HICON icon = nullptr;
    // LoadIconMetric wants a wide name, and widening each char to a wchar_t gives the right name
    // only while kIconName is plain ASCII.
    const std::wstring name(kIconName, kIconName + std::char_traits<char>::length(kIconName));
    if (SUCCEEDED(::LoadIconMetric(instance, name.c_str(), LIM_SMALL, &icon))) {
        return icon;
    }
    // LoadIconMetric failed, so the icon is loaded at a fixed 16 pixels instead.
    return LoadIconOfSize(instance, kSmallIconPx);
}

std::size_t SetIndex(const PictureSet& set) {
    // The index comes from pointer subtraction, so `set` must be an element of kPictureSets
    // itself, not a copy of one.
    return static_cast<std::size_t>(&set - kPictureSets.data());
}

}  // namespace

SkinSet::SkinSet(HINSTANCE instance, const PictureSet& set)
    : scalePercent_(set.scalePercent),
      background_(LoadPicture(instance, kBackgroundPictureName, set)),
      slider_(LoadPicture(instance, kSliderPictureName, set)),
      about_(LoadPicture(instance, kAboutPictureName, set)),
      coverup_(LoadPicture(instance, kCoverupPictureName, set)) {
    // The loop starts at 1, so slot 0 of pictures_ is never loaded and keeps its
    // default-constructed GdiObject.
    for (int i = 1; i < kPictureCount; ++i) {
        pictures_[i] = LoadPicture(instance, PictureName(static_cast<Picture>(i)), set);
    }
}

Skin::Skin(HINSTANCE instance)
    : instance_(instance),
      smallIcon_(LoadSmallIcon(instance)),
      largeIcon_(LoadIconOfSize(instance, kLargeIconPx)) {
    // The first set is loaded at once, so a missing picture there makes the Skin fail to
    // construct, and At always has slot 0 to fall back on.
    sets_[0] = std::make_unique<SkinSet>(instance, kPictureSets[0]);
}

const SkinSet& Skin::At(int scalePercent) const {
    const std::size_t index = SetIndex(PictureSetFor(scalePercent));
    // Other sets load on first use; sets_ is mutable so the const At can fill it.
    if (sets_[index] == nullptr) {
        try {
            sets_[index] = std::make_unique<SkinSet>(instance_, kPictureSets[index]);
        } catch (const std::runtime_error&) {
            // make_unique threw before anything was assigned, so the slot stays null, and each
            // later call at that scale tries again and falls back again.
            return *sets_[0];
        }
    }
    return *sets_[index];
}

void DrawPicture(HDC dc, HBITMAP picture, int x, int y) {
    if (picture == nullptr) {
        return;
    }
    BITMAP size{};
    ::GetObjectA(picture, sizeof size, &size);
    // BitBlt needs a source DC, so the bitmap is selected into a memory DC compatible with `dc`.
    MemoryDc source(dc);
    SelectedObject selected(source.get(), picture);
    ::BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY);
}

void DrawPictureInto(HDC dc, HBITMAP picture, RECT bounds) {
    if (picture == nullptr) {
        return;
    }
    BITMAP size{};
    ::GetObjectA(picture, sizeof size, &size);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // At the exact size a plain copy is used, which avoids the cost and the blur of a halftone
    // stretch.
    if (size.bmWidth == width && size.bmHeight == height) {
        return DrawPicture(dc, picture, bounds.left, bounds.top);
    }
    MemoryDc source(dc);
    SelectedObject selected(source.get(), picture);
    // HALFTONE averages source pixels when shrinking. The brush origin must be set after choosing
    // it, and the old mode is put back afterwards so that other drawing on `dc` is unaffected.
    const int previousMode = ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchBlt(dc, bounds.left, bounds.top, width, height, source.get(), 0, 0, size.bmWidth,
                 size.bmHeight, SRCCOPY);
    ::SetStretchBltMode(dc, previousMode);
}

}  // namespace lumafort
