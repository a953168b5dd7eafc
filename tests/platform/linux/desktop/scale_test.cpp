// The window at the screen's scale: what the display shows is the skin's picture set of that scale,
// pixel for pixel, around the texts the window writes; at 100 % it is the window as it always was,
// and at 200 % no picture is a 100 % one doubled. Each scale runs in a process of its own, since
// Qt takes its scale once, at start.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cmath>

#include "child_process.h"
#include "desktop_fixture.h"
#include "ui/window_accessibility.h"
#include "ui/window_scale.h"

namespace lumafort::test {
namespace {

constexpr int kChildBoundMs = 120'000;

QImage SetPicture(const char* name, int scalePercent) {
    const PictureSet& set = PictureSetFor(scalePercent);
    const QString folder = set.folder[0] == '\0' ? "" : QString(set.folder) + "/";
    return QImage(":/skin/" + folder + name + ".bmp").convertToFormat(QImage::Format_RGB32);
}

QRect Device(const ElementRect& rect, int scalePercent) {
    const ElementRect scaled = ScaleRect(rect, scalePercent);
    return {scaled.left, scaled.top, scaled.width, scaled.height};
}

QRect Device(const QRect& rect, int scalePercent) {
    return Device(ElementRect{rect.x(), rect.y(), rect.width(), rect.height()}, scalePercent);
}

class DesktopScaled : public DesktopFixture {
  protected:
    int ScalePercent() { return int(std::lround(Window().devicePixelRatioF() * 100)); }

    // The window as the display shows it, in device pixels.
    QImage Shot() {
        return QGuiApplication::primaryScreen()
            ->grabWindow(Window().winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // What the skin's set draws: the background, the resting Accept and the slider's thumb.
    QImage Expected(int scale) {
        QImage expected = SetPicture("background", scale);
        QPainter painter(&expected);
        const ElementRect accept = ImageButtonElementOf(ImageButton::Accept).rect;
        painter.drawImage(Device(accept, scale).topLeft(), SetPicture("accept_disabled", scale));
        const ElementRect thumb{kSliderLeftPx, Window().Form().Log().SliderThumbTop(),
                                kSliderSizePx, kSliderSizePx};
        painter.drawImage(Device(thumb, scale).topLeft(), SetPicture("slider", scale));
        return expected;
    }

    // The places where the window writes texts, in device pixels, with a pixel to spare.
    std::vector<QRect> TextPlaces(int scale) {
        std::vector<QRect> places;
        for (const EditFieldElement& field : kEditFieldElements) {
            places.push_back(Device(field.rect, scale));
        }
        for (int line = 1; line <= 4; ++line) {
            places.push_back(Device(Window().StatusLine(line)->geometry(), scale));
        }
        for (const LabelElement& label : kLabelElements) {
            places.push_back(Device(Window().Label(label.label)->geometry(), scale));
        }
        for (QRect& place : places) {
            place.adjust(-1, -1, 1, 1);
        }
        return places;
    }
};

TEST_F(DesktopScaled, TheDisplayShowsThePictureSetOfTheScalePixelForPixel) {
    Start();
    ASSERT_TRUE(WaitForSplashToPass(true));
    ASSERT_TRUE(WaitForMessages(3));
    RunXdotool({"mousemove", "0", "0"});  // no hover look anywhere
    const int scale = ScalePercent();
    const QImage expected = Expected(scale);
    const std::vector<QRect> texts = TextPlaces(scale);
    const auto differingPixels = [&](const QImage& shot) {
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const bool text = std::any_of(texts.begin(), texts.end(), [&](const QRect& place) {
                    return place.contains(x, y);
                });
                differing += !text && shot.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        return differing;
    };
    // The display may still be catching up with the window's first paint on a loaded machine.
    QImage shot;
    int differing = -1;
    WaitUntil([&] {
        shot = Shot();
        differing = shot.size() == expected.size() ? differingPixels(shot) : -1;
        return differing == 0;
    });
    ASSERT_EQ(shot.size(), expected.size()) << "the window is " << shot.width() << "x"
                                            << shot.height() << " pixels at " << scale << " %";
    if (const char* folder = std::getenv("LUMAFORT_SCREENSHOT_DIR"); folder != nullptr) {
        shot.save(QDir(folder).filePath(QString("main_window_%1.png").arg(scale)));
    }
    EXPECT_EQ(Window().size(), QSize(kMainClientWidthPx, kMainClientHeightPx));
    EXPECT_EQ(differing, 0) << "pixels off the skin's set at " << scale << " %";

    // From the keyboard, the focused element wears the focus mark around it.
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window(), kWaitBoundMs));
    QWidget* refresh = Window().ElementWidget(ElementOf(ImageButton::Refresh));
    for (int i = 0; i < 8 && QApplication::focusWidget() != refresh; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), refresh);
    const QRect around = Device(refresh->geometry().adjusted(-2, -2, 2, 2), scale);
    QImage focused;
    ASSERT_TRUE(WaitUntil([&] {
        focused = Shot();
        return focused.copy(around) != shot.copy(around);
    })) << "no focus mark at "
        << scale << " %";
    if (const char* folder = std::getenv("LUMAFORT_SCREENSHOT_DIR"); folder != nullptr) {
        focused.save(QDir(folder).filePath(QString("main_window_focus_%1.png").arg(scale)));
    }

    if (scale == 200) {
        // Not the 100 % window doubled: the texts and curves of the 200 % set are drawn anew.
        const QImage single = SetPicture("background", 100);
        int doubledApart = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                doubledApart += shot.pixel(x, y) != single.pixel(x / 2, y / 2) ? 1 : 0;
            }
        }
        EXPECT_GT(doubledApart, shot.width() * shot.height() / 50);
    }
}

// The same test in a process of each larger scale.
TEST(DesktopScales, TheWindowIsSharpAt150And200PerCent) {
    if (std::getenv("QT_SCALE_FACTOR") != nullptr) {
        GTEST_SKIP() << "runs the scales itself";
    }
    for (const char* factor : {"1.5", "2"}) {
        SCOPED_TRACE(factor);
        ChildProcess child(QCoreApplication::applicationFilePath().toStdString(),
                           {"--gtest_filter=DesktopScaled.*"},
                           {std::string("QT_SCALE_FACTOR=") + factor});
        const int status = child.Wait(kChildBoundMs);
        EXPECT_EQ(status, 0) << child.Out() << child.Err();
    }
}

}  // namespace
}  // namespace lumafort::test
