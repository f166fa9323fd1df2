// Account icons as pictures: the point size carried by the PNG's resolution, flattening an image of
// several sizes, and the 40 × 20 matted icon. The offscreen screen has backing scale 1.

#include "widgets/images/TLMAccountIconAdditions.h"

#include "model/accounts/TLMAccount.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace TLMAccountIconAdditions;

namespace {

QImage filledIcon(int pixels, double scale, QColor colour)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    image.setDevicePixelRatio(scale);
    return image;
}

class AccountIcons : public ::testing::Test
{
protected:
    void SetUp() override { QVNSBitmapImageRepAdditions::applicationDidChangeScreenParameters(); }
};

TEST_F(AccountIcons, TheBytesCarryThePointSize)
{
    const struct
    {
        const char *name;
        QImage image;
        QSizeF points;
    } cases[] = {
        {"one pixel a point", filledIcon(20, 1, Qt::red), QSizeF(20, 20)},
        {"two pixels a point", filledIcon(32, 2, Qt::red), QSizeF(16, 16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage read = imageWithIconData(iconDataWithImage(c.image));
        EXPECT_EQ(read.size(), c.image.size());
        EXPECT_EQ(read.deviceIndependentSize(), c.points);
        EXPECT_EQ(read.pixel(3, 3), qRgb(255, 0, 0));
    }
    // A picture at 96 dots per inch, as many programs write them, is not drawn smaller.
    QImage common = filledIcon(20, 1, Qt::red);
    common.setDotsPerMeterX(3780);
    common.setDotsPerMeterY(3780);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && common.save(&buffer, "PNG"));
    EXPECT_EQ(imageWithIconData(png).devicePixelRatio(), 1.0);

    EXPECT_TRUE(imageWithIconData(QByteArray()).isNull());
    EXPECT_TRUE(imageWithIconData("\x89PNG\r\n\x1a\n but no picture").isNull());
    EXPECT_TRUE(iconDataWithImage(QImage()).isEmpty());
    // The default icon is a 16-point icon for screens of scale 2.
    EXPECT_EQ(imageWithIconData(TLMAccount::defaultIcon()).deviceIndependentSize(), QSizeF(16, 16));
}

TEST_F(AccountIcons, BytesReadAgainGiveTheirOwnPicture)
{
    // Bytes of the same length read in turn, again and again: each gives its own picture, also
    // when more were read in between than are kept.
    QList<QByteArray> icons;
    for (int shade = 0; shade < 40; ++shade)
        icons.append(iconDataWithImage(filledIcon(8, 1, QColor(shade, 0, 255 - shade))));
    ASSERT_EQ(icons.first().size(), icons.last().size());
    for (int round = 0; round < 2; ++round)
        for (int shade : {0, 39, 1, 20, 0, 39}) {
            SCOPED_TRACE(shade);
            EXPECT_EQ(imageWithIconData(icons.at(shade)).pixel(3, 3), qRgb(shade, 0, 255 - shade));
        }
    for (int shade = 0; shade < 40; ++shade)
        EXPECT_EQ(imageWithIconData(icons.at(shade)).pixel(1, 1), qRgb(shade, 0, 255 - shade)) << shade;
}

TEST_F(AccountIcons, AnImageOfSeveralSizesIsFlattenedToOneOfItsSize)
{
    TLMAccount account;
    // A 16-point and a 32-point representation: one picture of 16 points, drawn from the one that
    // fits the 16 pixels of a scale-1 bitmap.
    setIcon(account, {filledIcon(16, 1, Qt::red), filledIcon(32, 1, Qt::blue)});
    QImage icon = imageWithIconData(account.icon());
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixel(8, 8), qRgb(255, 0, 0));

    // The image's size is its first representation's; a smaller one that fits is chosen over it.
    setIcon(account, {filledIcon(64, 2, Qt::blue), filledIcon(32, 1, Qt::red), QImage()});
    icon = imageWithIconData(account.icon());
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_EQ(icon.pixel(16, 16), qRgb(255, 0, 0));

    // None fits: the largest is drawn, scaled up.
    setIcon(account,
            {filledIcon(8, 0.25, Qt::green), filledIcon(4, 1, Qt::blue), filledIcon(16, 1, Qt::red)});
    icon = imageWithIconData(account.icon());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixel(16, 16), qRgb(255, 0, 0));

    // A single representation is kept as it is, at its own scale.
    setIcon(account, {filledIcon(40, 2, Qt::green)});
    icon = imageWithIconData(account.icon());
    EXPECT_EQ(icon.size(), QSize(40, 40));
    EXPECT_EQ(icon.devicePixelRatio(), 2.0);

    setIcon(account, {});
    EXPECT_TRUE(account.icon().isEmpty());
    setIcon(account, {QImage()});
    EXPECT_TRUE(account.icon().isEmpty());

    setHighResolutionIcon(account, filledIcon(128, 1, Qt::red));
    EXPECT_EQ(imageWithIconData(account.highResolutionIcon()).size(), QSize(128, 128));
    setHighResolutionIcon(account, QImage());
    EXPECT_TRUE(account.highResolutionIcon().isEmpty());
}

TEST_F(AccountIcons, TheMattedIconIsFortyByTwentyWithTheIconCentred)
{
    TLMAccount account;
    account.setIcon(iconDataWithImage(filledIcon(10, 1, Qt::red)));
    QImage matte = mattedIcon(account);
    EXPECT_EQ(matte.deviceIndependentSize(), QSizeF(40, 20));
    // The icon covers points 15 to 24 across and 5 to 14 down.
    EXPECT_EQ(matte.pixel(15, 5), qRgb(255, 0, 0));
    EXPECT_EQ(matte.pixel(24, 14), qRgb(255, 0, 0));
    for (const QPoint outside : {QPoint(14, 5), QPoint(25, 14), QPoint(15, 4), QPoint(24, 15), QPoint(0, 0)})
        EXPECT_EQ(matte.pixel(outside), 0u) << outside.x() << "," << outside.y();

    // A retina icon is drawn at its size in points; a tall one is cut at the matte's edges.
    account.setIcon(iconDataWithImage(filledIcon(20, 2, Qt::blue)));
    matte = mattedIcon(account);
    EXPECT_EQ(matte.pixel(15, 5), qRgb(0, 0, 255));
    EXPECT_EQ(matte.pixel(14, 5), 0u);
    account.setIcon(iconDataWithImage(filledIcon(30, 1, Qt::blue)));
    matte = mattedIcon(account);
    EXPECT_EQ(matte.deviceIndependentSize(), QSizeF(40, 20));
    EXPECT_EQ(matte.pixel(5, 0), qRgb(0, 0, 255));
    EXPECT_EQ(matte.pixel(4, 19), 0u);

    // The default icon fits; an account without an icon gets a clear matte.
    EXPECT_NE(mattedIcon(TLMAccount()).pixel(20, 10), 0u);
    account.setIcon(QByteArray());
    matte = mattedIcon(account);
    EXPECT_EQ(matte.deviceIndependentSize(), QSizeF(40, 20));
    EXPECT_EQ(matte.pixel(20, 10), 0u);
}

} // namespace
