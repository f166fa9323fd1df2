/*
 * Treats a list of bitmaps as one picture in several resolutions, whose size in points is that of
 * the first entry. Drawing takes rectangles in points, picks the bitmap that suits the painter's
 * device and converts the source rectangle to that bitmap's pixels just before painting. The
 * variant with insets does this for up to nine pieces, so corners keep their size while the rest
 * stretches. Compositing builds on the same drawing, and named images come from the program's
 * resources through a locked cache.
 */
#include "widgets/images/ZARNNSImageAdditions.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <array>

namespace {

// The painter's state that drawing changes and gives back.
class PainterStateKeeper
{
public:
    // Records just the three settings the drawing functions below change, so the caller's painter
    // comes back as it was when the keeper leaves scope.
    explicit PainterStateKeeper(QPainter &painter)
        : painter(painter), smooth(painter.testRenderHint(QPainter::SmoothPixmapTransform)),
          mode(painter.compositionMode()), opacity(painter.opacity())
    {
    }
    ~PainterStateKeeper()
    {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.setCompositionMode(mode);
        painter.setOpacity(opacity);
    }
    // A copy would restore the state a second time, at its own end of scope.
    PainterStateKeeper(const PainterStateKeeper &) = delete;
    PainterStateKeeper &operator=(const PainterStateKeeper &) = delete;

private:
    QPainter &painter;
    bool smooth;
    QPainter::CompositionMode mode;
    double opacity;
};

double deviceScale(const QPainter &painter)
{
    // A painter that is not active has no device and counts as scale 1.
    return painter.device() ? painter.device()->devicePixelRatio() : 1.0;
}

// The representation to draw into `destination` from, and its pixels per point.
struct Source
{
    QImage representation;
    double scale = 1;
};

// The representation made for the painter's device scale, else the largest.
Source sourceFor(const QPainter &painter, const QList<QImage> &image)
{
    const double device = deviceScale(painter);
    const QSizeF points = ZARNNSImageAdditions::size(image);
    // The pixel size wanted on this device. A 20 by 20 point image on a scale 2 device asks for 40
    // by 40; if that bitmap exists, the scale below becomes 40 / 20 = 2.
    const QSize pixels(qRound(points.width() * device), qRound(points.height() * device));
    Source source;
    source.representation = ZARNNSImageAdditions::bestRepresentationForPixelSize(image, pixels);
    // Without a positive width the scale stays 1, which avoids a division by zero. The width's
    // ratio serves both axes.
    if (!source.representation.isNull() && points.width() > 0)
        source.scale = source.representation.width() / points.width();
    return source;
}

void drawPiece(QPainter &painter, const Source &source, const QRectF &destination, const QRectF &piece)
{
    // Insets that use up the whole width or height leave middle pieces of zero or negative size,
    // which are dropped here.
    if (destination.width() <= 0 || destination.height() <= 0 || piece.width() <= 0 || piece.height() <= 0)
        return;
    // QPainter takes the source rectangle in the bitmap's pixels, while the destination stays in
    // the painter's own units.
    const QRectF pixels(piece.x() * source.scale, piece.y() * source.scale, piece.width() * source.scale,
                        piece.height() * source.scale);
    painter.drawImage(destination, source.representation, pixels);
}

struct Piece
{
    bool drawn;
    QRectF destination;
    QRectF source;
};

// The nine pieces in drawing order, y pointing down: the top strip is the first T points.
std::array<Piece, 9> ninePieces(const QRectF &d, const QRectF &s, const ZARNCapInsetsRecord &insets)
{
    // Corners keep their size, edges stretch one way and the centre both ways. With left and right
    // 4, top and bottom 3, a 20 by 10 source and a 50 by 30 destination, the centre goes from 12
    // by 4 to 42 by 24. With zero insets just the centre is drawn, as a plain stretch.
    const double L = insets.left, T = insets.top, R = insets.right, B = insets.bottom;
    const double dx = d.x(), dy = d.y(), dw = d.width(), dh = d.height();
    const double sx = s.x(), sy = s.y(), sw = s.width(), sh = s.height();
    return {{
        {L > 0 && B > 0, {dx, dy + dh - B, L, B}, {sx, sy + sh - B, L, B}},                   // bottom left
        {L > 0, {dx, dy + T, L, dh - T - B}, {sx, sy + T, L, sh - T - B}},                    // left edge
        {L > 0 && T > 0, {dx, dy, L, T}, {sx, sy, L, T}},                                     // top left
        {T > 0, {dx + L, dy, dw - L - R, T}, {sx + L, sy, sw - L - R, T}},                    // top edge
        {T > 0 && R > 0, {dx + dw - R, dy, R, T}, {sx + sw - R, sy, R, T}},                   // top right
        {R > 0, {dx + dw - R, dy + T, R, dh - T - B}, {sx + sw - R, sy + T, R, sh - T - B}},  // right edge
        {R > 0 && B > 0, {dx + dw - R, dy + dh - B, R, B}, {sx + sw - R, sy + sh - B, R, B}}, // bottom right
        {B > 0, {dx + L, dy + dh - B, dw - L - R, B}, {sx + L, sy + sh - B, sw - L - R, B}},  // bottom edge
        {true, {dx + L, dy + T, dw - L - R, dh - T - B}, {sx + L, sy + T, sw - L - R, sh - T - B}}, // centre
    }};
}

} // namespace

// The order is left, top, right, bottom; as all four are floats, swapped arguments compile without
// complaint.
ZARNCapInsetsRecord ZARNCapInsetsMake(float left, float top, float right, float bottom)
{
    return {left, top, right, bottom};
}

namespace ZARNNSImageAdditions {

QList<QImage> imageWithImageRep(const QImage &representation)
{
    // A null bitmap becomes an empty list, so callers can test for a missing image with isEmpty.
    if (representation.isNull())
        return {};
    return {representation};
}

QSizeF size(const QList<QImage> &image)
{
    // The default QSizeF has negative sides, so tests for a positive width also catch an empty
    // image.
    return image.isEmpty() ? QSizeF() : image.first().deviceIndependentSize();
}

namespace {

QList<QImage> readImageNamed(const QString &name)
{
    const QString base = QStringLiteral(":/images/") + name;
    const auto read = [](const QString &path) {
        return QFile::exists(path) ? imageWithImageRep(QImage(path)) : QList<QImage>();
    };
    // The name as given wins, for instance when it already carries an extension. A resource that
    // exists but cannot be decoded counts as absent, and the search goes on.
    if (QList<QImage> image = read(base); !image.isEmpty())
        return image;
    for (const QByteArray &extension : QImageReader::supportedImageFormats())
        if (QList<QImage> image = read(base + QLatin1Char('.') + QString::fromLatin1(extension));
            !image.isEmpty())
            return image;
    return {};
}

} // namespace

QList<QImage> imageNamed(const QString &name)
{
    // The resources do not change while the program runs, and a window draws its buttons from the
    // same few dozen images again and again: each is read and decoded once, its absence too.
    static QMutex lock;
    static QHash<QString, QList<QImage>> read;
    // Held during reading as well, so two threads asking for the same name do not both decode it.
    // The list is returned by value, so later insertions cannot invalidate what a caller holds.
    const QMutexLocker locked(&lock);
    const auto known = read.constFind(name);
    if (known != read.cend())
        return *known;
    return *read.insert(name, readImageNamed(name));
}

QImage imageByCompositingImages(const QList<QList<QImage>> &images)
{
    if (images.isEmpty() || images.first().isEmpty())
        return {};
    // The first image sets the canvas size; the others are fitted into it and painted over it in
    // list order.
    const QSizeF canvasSize = size(images.first());
    QImage canvas = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(canvasSize, 0);
    if (canvas.isNull())
        return {};
    const auto painter = QVNSBitmapImageRepAdditions::lockFocus(canvas);
    const QRectF canvasRect = ZARNRectFromSize(canvasSize);
    for (const QList<QImage> &image : images) {
        const QRectF whole = ZARNRectFromSize(size(image));
        if (whole.isEmpty())
            continue;
        const QRectF fitted =
            ZARNIntegralRect(ZARNCenterRectInRect(ZARNScaleRectToFit(whole, canvasRect), canvasRect));
        drawInRect(*painter, image, fitted, whole, QPainter::CompositionMode_SourceOver, 1.0f);
    }
    // Painting has to be finished before the canvas is handed out.
    painter->end();
    return canvas;
}

void drawInRect(QPainter &painter, const QList<QImage> &image, const QRectF &destination,
                const QRectF &source, QPainter::CompositionMode operation, float fraction)
{
    const Source from = sourceFor(painter, image);
    if (from.representation.isNull())
        return;
    const PainterStateKeeper keeper(painter);
    painter.setCompositionMode(operation);
    // Multiplies the opacity already set: a painter at 0.5 with fraction 0.7 draws at 0.35.
    painter.setOpacity(painter.opacity() * double(fraction));
    drawPiece(painter, from, destination, source);
}

void drawInRect(QPainter &painter, const QList<QImage> &image, const QRectF &destination,
                const QRectF &source, QPainter::CompositionMode operation, float fraction,
                ZARNCapInsetsRecord insets)
{
    if (image.isEmpty())
        return;
    if (source.width() > destination.width() || source.height() > destination.height()) {
        // Drawn whole at the source's size, then shrunk as one picture, corners included.
        const QSizeF sourceSize = source.size();
        QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(sourceSize, 0);
        if (bitmap.isNull())
            return;
        const auto canvas = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
        // Here destination and source have the same size, so the nested call skips this branch and
        // recursion stops after one level. It draws at full opacity because the caller's operation
        // and fraction are applied once, when the finished bitmap is drawn.
        drawInRect(*canvas, image, ZARNRectFromSize(sourceSize), source, QPainter::CompositionMode_SourceOver,
                   1.0f, insets);
        // Ends painting before the bitmap is read as a source.
        canvas->end();
        drawInRect(painter, imageWithImageRep(bitmap), destination, ZARNRectFromSize(sourceSize), operation,
                   fraction);
        return;
    }
    const Source from = sourceFor(painter, image);
    const PainterStateKeeper keeper(painter);
    // Without smoothing, neighbouring pixels are not blended where stretched pieces meet. The
    // keeper turns the setting back afterwards.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(operation);
    painter.setOpacity(painter.opacity() * double(fraction));
    // As long as the insets fit, the pieces do not overlap, so translucent parts are composited
    // once.
    for (const Piece &piece : ninePieces(destination, source, insets))
        if (piece.drawn)
            drawPiece(painter, from, piece.destination, piece.source);
}

QImage asFullAlphaMask(const QList<QImage> &image)
{
    if (image.isEmpty())
        return {};
    // Only the alpha changes: the colour bytes stay as drawn (premultiplied).
    QImage mask = image.first().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < mask.height(); ++row) {
        auto *pixels = reinterpret_cast<QRgb *>(mask.scanLine(row));
        // Fully transparent pixels stay so, and others become opaque: 0x80400000 turns into
        // 0xff400000.
        for (int column = 0; column < mask.width(); ++column)
            if (qAlpha(pixels[column]) != 0)
                pixels[column] |= 0xff000000u;
    }
    return mask;
}

QImage bestRepresentationForPixelSize(const QList<QImage> &image, const QSize &pixels)
{
    if (image.isEmpty())
        return {};
    // An exact match ends the search, and a single bitmap is used whatever its size.
    if (image.first().size() == pixels || image.size() == 1)
        return image.first();
    const QImage *best = &image.first();
    for (qsizetype i = 1; i < image.size(); ++i) {
        const QImage &candidate = image[i];
        if (candidate.size() == pixels)
            return candidate;
        // A candidate must be at least as large in both directions, so one that is wider but lower
        // is passed over. With sizes 16, 32 and 64, asking for 32 gives 32, while asking for 48
        // gives 64.
        if (candidate.width() >= best->width() && candidate.height() >= best->height())
            best = &candidate;
    }
    return *best;
}

float backingScaleFactor(const QList<QImage> &image)
{
    if (image.isEmpty() || image.first().deviceIndependentSize().width() <= 0)
        return 1.0f;
    // Pixels per point of the first bitmap: 40 pixels across 20 points give 2.
    return float(image.first().width() / image.first().deviceIndependentSize().width());
}

} // namespace ZARNNSImageAdditions
