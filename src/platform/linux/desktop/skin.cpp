// Loading the skin's pictures from the program's resources.
#include "platform/linux/desktop/skin.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>

#include "ui/window_scale.h"

namespace lumafort {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Condensed";
constexpr int kFontPixelSize = 11;
// These are the sizes ProgramIcon looks for under icons/NxN/apps. Each one that exists is added to
// the icon at its own size.
constexpr int kIconSizesPx[] = {16, 32, 48, 64};

// This gives the resource base name of each look. The final return is reached only for a value
// outside the four enumerators, which then shows the failing picture.
const char* TrayLookName(TrayLook look) {
    switch (look) {
        case TrayLook::Registered:
            return "tray_registered";
        case TrayLook::Updating:
            return "tray_updating";
        case TrayLook::Failing:
            return "tray_failing";
        case TrayLook::Attention:
            return "tray_attention";
    }
    return "tray_failing";
}

// The ratio is rounded to a whole percent, so 1.25 gives 125 and 2.0 gives 200. Rounding rather
// than truncating keeps a product a hair below 125 from becoming 124.
int ScalePercent(qreal devicePixelRatio) {
    return static_cast<int>(std::lround(devicePixelRatio * 100));
}

QString ResourcePath(const QString& name) {
    return ":/skin/" + name;
}

// An invalid size becomes 1x1, so the result is never a null pixmap. The hue comes from the name's
// hash, so different missing pictures tend to differ in colour. The frame is inset by one pixel on
// the right and bottom edges so that it stays inside the pixmap.
QPixmap StandIn(const char* name, QSize size) {
    QPixmap pixmap(size.isValid() ? size : QSize(1, 1));
    pixmap.fill(QColor::fromHsv(static_cast<int>(qHash(QByteArray(name)) % 360), 60, 200));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

}  // namespace

QPixmap SkinPixmap(const char* name, QSize fallbackSize) {
    // The picture is looked up as ":/skin/<name>.bmp".
    QPixmap pixmap(ResourcePath(QString::fromLatin1(name) + ".bmp"));
    return pixmap.isNull() ? StandIn(name, fallbackSize) : pixmap;
}

QPixmap SetPixmap(const char* name, qreal devicePixelRatio, QSize fallbackSize) {
    // A set with an empty folder keeps its pictures at the resource root; any other set adds
    // "<folder>/" before the file name. The resulting relative path is also the cache key, so each
    // set's copy of a picture is cached apart.
    const PictureSet& set = PictureSetFor(ScalePercent(devicePixelRatio));
    QString path = QString::fromLatin1(name) + ".bmp";
    if (set.folder[0] != '\0') {
        path = QString::fromLatin1(set.folder) + "/" + path;
    }
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) {
        return pixmap;
    }
    pixmap.load(ResourcePath(path));
    if (pixmap.isNull()) {
        pixmap = SkinPixmap(name, fallbackSize);
    }
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

void DrawAtElement(QPainter& painter, const QPixmap& picture, const ElementRect& place,
                   qreal devicePixelRatio) {
    // ScaleRect turns the element's layout units into device pixels at the rounded percent.
    // Undoing the painter's ratio below makes those device pixels the painter's units.
    const ElementRect target = ScaleRect(place, ScalePercent(devicePixelRatio));
    painter.save();
    // In device pixels, where the skin script placed every edge.
    painter.setWorldTransform(QTransform::fromScale(1 / devicePixelRatio, 1 / devicePixelRatio));
    const QRect device(target.left, target.top, target.width, target.height);
    // When the target matches the picture exactly, the picture is copied unscaled. Any other size
    // is stretched with smoothing.
    if (device.size() == picture.size()) {
        painter.drawPixmap(device.topLeft(), picture);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(device, picture);
    }
    // Restoring returns the caller's transform and render hints unchanged.
    painter.restore();
}

QColor SkinColour(unsigned rgb) {
    // QColor::fromRgb(QRgb) ignores the top byte, so `rgb` is read as 0xRRGGBB and the colour is
    // always opaque.
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QPixmap PicturePixmap(Picture picture, QSize buttonSize) {
    return picture == Picture::None ? QPixmap() : SkinPixmap(PictureName(picture), buttonSize);
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kIconSizesPx) {
        const QString path = ResourcePath(QString("icons/%1x%1/apps/lumafort-dns.png").arg(size));
        if (QFile::exists(path)) {
            icon.addFile(path, QSize(size, size));
        }
    }
    // If no PNG size was found, the icon falls back to the .ico file.
    if (icon.isNull()) {
        icon.addFile(ResourcePath(QString::fromLatin1(kIconName) + ".ico"));
    }
    if (icon.availableSizes().isEmpty()) {
        icon = QIcon(StandIn(kIconName, QSize(16, 16)));
    }
    return icon;
}

QFont WindowFont() {
    QFont font(kFontFamily);
    font.setPixelSize(kFontPixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QIcon TrayLookIcon(TrayLook look) {
    const QString path = ResourcePath(QString::fromLatin1(TrayLookName(look)) + ".ico");
    // A look whose picture is missing shows the program icon instead.
    if (!QFile::exists(path)) {
        return ProgramIcon();
    }
    // Every size the file holds, so that a panel at 200 % takes the 32-pixel picture.
    QIcon icon;
    QImageReader reader(path);
    // The do/while reads the first image before asking for the next, so a single-image file still
    // adds its one picture. Images that fail to read are skipped, and if none was read the program
    // icon is used.
    do {
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    } while (reader.jumpToNextImage());
    return icon.isNull() ? ProgramIcon() : icon;
}

}  // namespace lumafort
