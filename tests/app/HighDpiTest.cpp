// Runs with QT_SCALE_FACTOR=2, as on a 4K monitor at 200 %: every picture of the window must
// be painted at that ratio, not painted at 1x and enlarged.
#include "app/Unit_FormMain.h"
#include "skin/ClickablePicture.h"
#include "tests/app/AppTestSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace apptest;

namespace {

constexpr qreal kRatio = 2.0;

int grey(QRgb pixel)
{
    return qGray(pixel) * qAlpha(pixel) / 255;
}

// How much the picture changes from one pixel to the next, summed over the whole picture: fine
// lines and sharp edges give much, soft ones little.
double edgeEnergy(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            const int here = grey(image.pixel(x, y));
            const int right = grey(image.pixel(x + 1, y));
            const int below = grey(image.pixel(x, y + 1));
            sum += double(here - right) * (here - right) + double(here - below) * (here - below);
        }
    return sum;
}

// The picture as a 1x picture enlarged to this size would show it: every detail finer than two
// pixels gone.
QImage softened(const QImage &image)
{
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A 1x picture enlarged pixel by pixel: every 2 x 2 block of one colour.
bool doubledPixelByPixel(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            if (image.pixel(x + 1, y) != pixel || image.pixel(x, y + 1) != pixel || image.pixel(x + 1, y + 1) != pixel)
                return false;
        }
    return true;
}

// Sharp: twice the window's pixels in each direction, with detail that a 1x picture enlarged,
// smoothly or pixel by pixel, does not have.
::testing::AssertionResult paintedAtRatio2(QWidget *widget)
{
    const QPixmap grabbed = widget->grab();
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_ARGB32);
    if (grabbed.devicePixelRatio() != kRatio || image.size() != widget->size() * 2)
        return ::testing::AssertionFailure() << "grabbed at ratio " << grabbed.devicePixelRatio() << ", "
                                             << image.width() << " x " << image.height() << " pixels";
    if (doubledPixelByPixel(image))
        return ::testing::AssertionFailure() << "a 1x picture enlarged pixel by pixel";
    const double sharp = edgeEnergy(image);
    const double soft = edgeEnergy(softened(image));
    if (sharp < 1.5 * soft)
        return ::testing::AssertionFailure() << "no finer detail than a 1x picture: edge energy " << sharp
                                             << " against " << soft << " once softened";
    return ::testing::AssertionSuccess() << "edge energy " << sharp << " against " << soft << " once softened";
}

class HighDpiTest : public ::testing::Test {
protected:
    HighDpiTest()
    {
        AppOptions options;
        options.dataDir = data.path();
        options.serialDir = serial.path();
        options.remotePort = freePort();
        window = std::make_unique<TForm_Main>(options);
        window->show();
    }

    QWidget *part(const char *panel, const char *name) const
    {
        const QWidget *owner = panel ? window->findChild<QWidget *>(QString::fromLatin1(panel)) : window.get();
        QWidget *widget = owner ? owner->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTemporaryDir data;
    SerialFolder serial;
    std::unique_ptr<TForm_Main> window;
};

}

TEST_F(HighDpiTest, TheScreenHasRatio2)
{
    ASSERT_EQ(qGuiApp->devicePixelRatio(), kRatio) << "run with QT_SCALE_FACTOR=2";
    EXPECT_EQ(window->devicePixelRatioF(), kRatio);
    EXPECT_EQ(window->size(), QSize(910, 624)) << "the window keeps its size in its own pixels";
}

TEST_F(HighDpiTest, EveryPictureWithTextOrASymbolIsPaintedAtTheScreensRatio)
{
    const struct {
        const char *panel;
        const char *name;
    } pictures[] = {
        {nullptr, "Image_Title_Base"},        {nullptr, "Image_Title_Button2"},
        {nullptr, "Image_Tab1_On"},           {nullptr, "Image_Tab2_Off"},
        {nullptr, "Image_Message_Base"},      {"TForm_ControlSet", "Image_Button1_On"},
        {"TForm_ControlSet", "Image_Button2_Off"}, {"TForm_ControlSet", "Image_Edit1_Mode1"},
        {"TForm_ControlSet", "Image_Edit2_Mode1"}, {"TForm_ControlSet", "Image_Button3_Off"},
        {"TForm_ControlSet", "Image_Button4_Off"}, {"TForm_ControlScan", "Image_Edit5"},
        {"TForm_ControlScan", "Image_Button4_On"}, {"TForm_ControlView", "Image_Edit3_Base"},
        {"TForm_ControlHelp", "Image_Help_Base"},
    };
    for (const auto &picture : pictures) {
        if (QWidget *widget = part(picture.panel, picture.name)) {
            EXPECT_TRUE(paintedAtRatio2(widget)) << picture.name;
        }
    }
}

// The check itself: the Go button as the window showed it before it painted at the screen's
// ratio, a 1x picture enlarged on its way to the screen, is refused.
TEST_F(HighDpiTest, APictureOf1xEnlargedOnTheScreenIsRefused)
{
    QWidget *go = part("TForm_ControlSet", "Image_Button4_Off");
    ASSERT_NE(go, nullptr);
    QImage oneXImage = go->grab().toImage().scaled(go->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    oneXImage.setDevicePixelRatio(1.0);
    const QPixmap oneX = QPixmap::fromImage(oneXImage);
    ClickablePicture enlarged(QStringLiteral("Enlarged"), oneX, go->geometry(), go->parentWidget());
    enlarged.show();

    EXPECT_FALSE(paintedAtRatio2(&enlarged));
}
