// The kit's image view. It draws its image itself: shrunk to fit and centred on whole points, never
// enlarged, and at 70 % opacity while its window is in the background (a window that is not the
// active one, or the program inactive) and the view lies in the window's content. Without an
// image it can show a placeholder: a given image stretched over the view, or a dashed rounded
// border with a centred hint text; the placeholder is never dimmed. It repaints when its window's
// activation changes, a sheet comes or goes, or the window moves to another screen.
// `ZARNImageViewNoAccessibility` is an image label that assistive technology is told to ignore.
#pragma once

#include "widgets/images/ZARNImageScaling.h"
#include "widgets/windows/ZARNWindowWatch.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>

class QWindow;
class ZARNWindow;

class ZARNImageView : public QFrame
{
    Q_OBJECT
public:
    explicit ZARNImageView(QWidget *parent = nullptr);

    // The opacity of a dimmed image.
    static constexpr double backgroundOpacity = 0.7;
    // The colour of the placeholder's border and hint text: the palette's placeholder text colour.
    static QColor defaultImageStringColor();

    // An image of several representations (ZARNNSImageAdditions); empty for none.
    const QList<QImage> &image() const { return shownImage; }
    void setImage(const QList<QImage> &image);
    ZARNImageScaling imageScaling() const { return scaling; }
    void setImageScaling(ZARNImageScaling imageScaling);
    bool dimsInBackground() const { return true; }

    bool drawsDefaultImage() const { return drawsPlaceholder; }
    // No repaint of its own.
    void setDrawsDefaultImage(bool draws) { drawsPlaceholder = draws; }
    // The placeholder image given, else a new generated one: the border and the hint text.
    QList<QImage> defaultImage() const;
    void setDefaultImage(const QList<QImage> &image) { placeholderImage = image; }
    // A new dashed rounded border of the view's size.
    QImage defaultImageBorder() const;
    QString defaultImageString() const { return hint; }
    void setDefaultImageString(const QString &string) { hint = string; }
    // Rich text (HTML) that wins over the plain hint.
    QString defaultImageAttributedString() const { return richHint; }
    void setDefaultImageAttributedString(const QString &richText) { richHint = richText; }

    // Whether the image is drawn dimmed now.
    bool isDimmed() const;
    // Where the image is drawn, in the view's coordinates; empty without an image.
    QRectF imageRect() const;
    // The border's corner radius for a view of `size`: an eighth of the shorter side, made whole,
    // at most 16.
    static int cornerRadius(const QSizeF &size);
    // The strips erased to make a pair of sides `length` long dashed, for corner radius `radius`:
    // where each starts along the side (y pointing up for the left and right sides) and their
    // common width. Dashes as long as the radius sit between gaps of about 6 points, symmetric about
    // the middle with a gap there; the last pair may reach into the corners. A side with no room
    // for one whole dash and gap has no strips and is drawn solid.
    struct DashGaps
    {
        QList<double> starts;
        double width = 0;
    };
    static DashGaps dashGaps(double length, int radius);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followWindow();

    QList<QImage> shownImage;
    ZARNImageScaling scaling = ZARNImageScaling::proportionallyDown;
    bool drawsPlaceholder = false;
    QList<QImage> placeholderImage;
    QString hint;
    QString richHint;
    ZARNWindowWatch watch;
};

class ZARNImageViewNoAccessibility : public QLabel
{
    Q_OBJECT
public:
    explicit ZARNImageViewNoAccessibility(QWidget *parent = nullptr);
};
