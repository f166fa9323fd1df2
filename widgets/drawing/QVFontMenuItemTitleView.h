// The name of a font family drawn in that family's face, inside a font menu item. The face shrinks a
// point at a time until the name fits the item's height less 4, but never below 6 points: a name
// still too high at 6 points is logged and laid out in the 13-point system font instead, shrunk in
// the same way. A checked item shows a bold check mark 8 points from the left; a highlighted item
// draws in the highlighted text colour.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QWidget>

class QAction;

class QVFontMenuItemTitleView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int smallestTitlePointSize = 6;
    static constexpr double titleLeft = 25.0;

    explicit QVFontMenuItemTitleView(QWidget *parent = nullptr);

    QString title() const { return titleText; }
    QFont titleFont() const { return titleFace; }
    // Kept for users of the view; not drawn.
    QImage titleImage() const { return image; }
    void setTitleImage(const QImage &titleImage) { image = titleImage; }
    // Where the title is drawn, in the view's coordinates.
    QRectF titleBoundingBox() const { return boundingBox; }
    void setTitleBoundingBox(const QRectF &box) { boundingBox = box; }

    // Lays `text` out in `font`'s family (see above) and sizes the item view to fit it.
    void updateTitle(const QString &text, const QFont &font);

    // The menu item it draws (not owned); its checked state and highlight decide the look.
    void setAction(QAction *action) { menuAction = action; }
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Shrinks from `font`'s size; false when the title does not fit even at the smallest size.
    bool layOut(const QString &text, const QFont &font);

    QString titleText;
    QFont titleFace;
    QImage image;
    QRectF boundingBox;
    QAction *menuAction = nullptr;
};
