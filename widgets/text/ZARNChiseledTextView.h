// An etched, read-only, wrapping message view (see ZARNChiseledText.h). It keeps its own class
// colours apart from the label's; it has no disabled look (the colour is kept, never shown) and
// always draws its shadow. It never scrolls unless `scrollingEnabled` is set.
#pragma once

#include "widgets/buttons/ZARNChiseledText.h"

#include <QTextEdit>

class ZARNChiseledTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit ZARNChiseledTextView(QWidget *parent = nullptr);

    static QColor classColorOfClass(ZARNChiseledColor which);
    static void setClassColor(ZARNChiseledColor which, const QColor &color);

    QColor color(ZARNChiseledColor which) const { return style.color(which); }
    void setColor(ZARNChiseledColor which, const QColor &color);
    QPointF shadowOffset() const { return style.shadowOffset; }
    void setShadowOffset(const QPointF &offset) { style.shadowOffset = offset; }
    bool isActive() const { return style.isActive; }
    void activate();
    void deactivate();
    QColor currentTextColor() const;
    ZARNChiseledShadow currentShadow() const { return style.currentShadow(); }

    void setStringValue(const QString &text);
    void setAttributedStringValue(const QString &richText);
    void setObjectValue(const QVariant &value) { setStringValue(value.toString()); }
    const QTextDocument &syncTextColorAndShadow();
    void initColors();

    bool scrollingEnabled() const { return scrolling; }
    void setScrollingEnabled(bool enabled);

protected:
    virtual QColor classColor(ZARNChiseledColor which) const { return classColorOfClass(which); }
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    ZARNChiseledStyle style;
    bool scrolling = false;
    ZARNChiseledText::Follower *follower;
};
