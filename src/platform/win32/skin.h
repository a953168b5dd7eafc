// The skin's pictures and icon, loaded from the program's resources by the names of the element
// tables, and drawn onto a device context. The pictures come in sets drawn for a few scales; a
// set is loaded the first time a window shows at a scale nearest to it.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "platform/win32/gdi_handles.h"
#include "ui/window_elements.h"
#include "ui/window_layout.h"
#include "ui/window_scale.h"

namespace lumafort {

// One set of the skin's pictures, drawn for one scale.
class SkinSet {
  public:
    // Throws when a picture is missing from the resources.
    SkinSet(HINSTANCE instance, const PictureSet& set);

    int ScalePercent() const { return scalePercent_; }
    HBITMAP Background() const { return background_.get(); }
    HBITMAP Slider() const { return slider_.get(); }
    HBITMAP About() const { return about_.get(); }
    HBITMAP Coverup() const { return coverup_.get(); }
    HBITMAP ButtonPicture(Picture picture) const {
        return pictures_[static_cast<int>(picture)].get();
    }

  private:
    int scalePercent_;
    GdiObject<HBITMAP> background_;
    GdiObject<HBITMAP> slider_;
    GdiObject<HBITMAP> about_;
    GdiObject<HBITMAP> coverup_;
    std::array<GdiObject<HBITMAP>, kPictureCount> pictures_;
};

class Skin {
  public:
    // Throws when a picture of the 100 % set or the icon is missing from the resources.
    explicit Skin(HINSTANCE instance);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // The set nearest to a scale in percent; the 100 % set should another fail to load.
    const SkinSet& At(int scalePercent) const;

    HBITMAP Background() const { return At(100).Background(); }
    HBITMAP Slider() const { return At(100).Slider(); }
    HBITMAP About() const { return At(100).About(); }
    HBITMAP Coverup() const { return At(100).Coverup(); }
    HBITMAP ButtonPicture(Picture picture) const { return At(100).ButtonPicture(picture); }
    HICON SmallIcon() const { return smallIcon_.get(); }
    HICON LargeIcon() const { return largeIcon_.get(); }

  private:
    HINSTANCE instance_;
    mutable std::array<std::unique_ptr<SkinSet>, kPictureSets.size()> sets_;
    UniqueIcon smallIcon_;
    UniqueIcon largeIcon_;
};

// Draws `picture` (when there is one) with its top-left corner at x, y of `dc`.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y);

// Draws `picture` (when there is one) into `bounds` of `dc`: as it is when it has that size,
// else stretched to it.
void DrawPictureInto(HDC dc, HBITMAP picture, RECT bounds);

}  // namespace lumafort
