// The skin's pictures and icon, loaded once from the program's resources by the names of the
// element tables, and drawn onto a device context.
#pragma once

#include <windows.h>

#include <array>

#include "platform/win32/gdi_handles.h"
#include "ui/window_elements.h"
#include "ui/window_layout.h"

namespace lumafort {

class Skin {
  public:
    // Throws when a picture or the icon is missing from the resources.
    explicit Skin(HINSTANCE instance);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    HBITMAP Background() const { return background_.get(); }
    HBITMAP Slider() const { return slider_.get(); }
    HBITMAP About() const { return about_.get(); }
    HBITMAP Coverup() const { return coverup_.get(); }
    HBITMAP ButtonPicture(Picture picture) const {
        return pictures_[static_cast<int>(picture)].get();
    }
    HICON SmallIcon() const { return smallIcon_.get(); }
    HICON LargeIcon() const { return largeIcon_.get(); }

  private:
    GdiObject<HBITMAP> background_;
    GdiObject<HBITMAP> slider_;
    GdiObject<HBITMAP> about_;
    GdiObject<HBITMAP> coverup_;
    std::array<GdiObject<HBITMAP>, kPictureCount> pictures_;
    UniqueIcon smallIcon_;
    UniqueIcon largeIcon_;
};

// Draws `picture` (when there is one) with its top-left corner at x, y of `dc`.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y);

}  // namespace lumafort
