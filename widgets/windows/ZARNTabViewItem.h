// One pane of the self-sizing tab view: its identifier and label, an optional image drawn before
// the label, and an optional custom view that stands in for the pane while it is selected and
// whose size decides the window's.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class ZARNTabViewItem
{
public:
    // `view` is the pane shown by the tab view (a plain widget when null); the tab view owns it once
    // the item is added.
    explicit ZARNTabViewItem(const QString &identifier, QWidget *view = nullptr);

    const QString &identifier() const { return itemIdentifier; }
    const QString &label() const { return itemLabel; }
    void setLabel(const QString &label) { itemLabel = label; }
    const QImage &image() const { return itemImage; }
    void setImage(const QImage &image) { itemImage = image; }

    // The widget the tab view shows for the item now.
    QWidget *view() const { return itemView; }
    void setView(QWidget *view) { itemView = view; }
    QWidget *customView() const { return itemCustomView; }
    void setCustomView(QWidget *customView) { itemCustomView = customView; }
    QWidget *initialFirstResponder() const { return firstResponder; }
    void setInitialFirstResponder(QWidget *widget) { firstResponder = widget; }

    bool resizable() const { return isResizable; }
    void setResizable(bool resizable) { isResizable = resizable; }
    bool constrainToWindowScreen() const { return constrains; }
    void setConstrainToWindowScreen(bool constrain) { constrains = constrain; }

    // The label's size with room for a square image of the label's height and a 2-point gap before
    // the text; `textSize` unchanged without an image.
    QSizeF sizeOfLabel(const QSizeF &textSize) const;
    // Where the image goes in the label rect: centred vertically at its own height when the rect is
    // higher than the image, else a square of the rect's height.
    QRectF imageRectInLabelRect(const QRectF &labelRect) const;
    // Draws the image, then the label from 2 points after it (the whole rect without an image).
    void drawLabel(QPainter &painter, const QRectF &labelRect) const;

private:
    QString itemIdentifier;
    QString itemLabel;
    QImage itemImage;
    QPointer<QWidget> itemView;
    QPointer<QWidget> itemCustomView;
    QPointer<QWidget> firstResponder;
    bool isResizable = false;
    bool constrains = false;
};
