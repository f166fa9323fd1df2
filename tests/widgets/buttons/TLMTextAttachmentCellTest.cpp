// Images in text: drawn on whole points, at the baseline offset, through the document's layout.

#include "widgets/buttons/TLMTextAttachmentCell.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QImage attachmentSquare(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Filled with opaque white, so a pixel that the cell did not touch compares equal to plain white.
QImage attachmentCanvas()
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(TLMTextAttachmentCell, IntegralFrameAndBaselineOffset)
{
    // The near edges round down and the far edges round up: x runs from 2.3 to 6.3 and becomes 2
    // to 7, y from 3.6 to 7.6 becomes 3 to 8, so both sides are 5. A frame already on whole points
    // is kept.
    EXPECT_EQ(TLMTextAttachmentCell::integralRect(QRectF(2.3, 3.6, 4, 4)), QRectF(2, 3, 5, 5));
    EXPECT_EQ(TLMTextAttachmentCell::integralRect(QRectF(2, 3, 4, 4)), QRectF(2, 3, 4, 4));

    TLMTextAttachmentCell cell;
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, 0));
    QTextCharFormat format;
    format.setProperty(TLMTextAttachmentCell::imageProperty, attachmentSquare(4, Qt::red));
    // The size is asked for without a document, so it has to come from the image stored in the
    // format.
    EXPECT_EQ(cell.intrinsicSize(nullptr, 0, format), QSizeF(4, 4));

    QImage plain = attachmentCanvas();
    {
        QPainter painter(&plain);
        // 10.4 to 14.4 grows to 10 to 15, so pixels 10 to 14 are covered on both axes and the
        // 4-point image is stretched over 5.
        cell.drawObject(&painter, QRectF(10.4, 10.4, 4, 4), nullptr, 0, format);
    }
    EXPECT_EQ(plain.pixel(10, 10), qRgb(255, 0, 0)) << "the frame grows to whole points";
    EXPECT_EQ(plain.pixel(14, 14), qRgb(255, 0, 0));

    // A positive y offset moves the image up, against the direction of the painter's axis. The
    // frame at (10, 10) starts at (11, 7) and ends above row 11, which stays white.
    cell.setCellBaselineOffset(QPointF(1, 3));
    QImage raised = attachmentCanvas();
    {
        QPainter painter(&raised);
        cell.drawObject(&painter, QRectF(10, 10, 4, 4), nullptr, 0, format);
    }
    EXPECT_EQ(raised.pixel(11, 7), qRgb(255, 0, 0)) << "moved right by 1 and up by 3";
    EXPECT_EQ(raised.pixel(11, 11), qRgb(255, 255, 255));
}

TEST(TLMTextAttachmentCell, DrawnInsideText)
{
    QTextDocument document;
    TLMTextAttachmentCell cell;
    // The cell is registered before the image goes in, so the document can ask it for the size
    // when it lays out the text.
    cell.registerWith(&document);
    QTextCursor cursor(&document);
    TLMTextAttachmentCell::insertAttachment(cursor, attachmentSquare(6, Qt::blue));
    QImage image = attachmentCanvas();
    {
        QPainter painter(&image);
        document.drawContents(&painter);
    }
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixel(x, y) == qRgb(0, 0, 255);
    // 6 by 6 points make 36 pure blue pixels. A scaled, blended or clipped image would give
    // another count.
    EXPECT_EQ(blue, 36);
}
