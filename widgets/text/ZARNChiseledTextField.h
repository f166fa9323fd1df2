// An etched label (see ZARNChiseledText.h). Its colours come from its class: the calibrated
// defaults unless set; a colour-scheme subclass overrides classColor, and, since C++ calls no
// override from a base constructor, calls initColors() in its own constructor. Setting a colour
// shows at the next restyle (a new text, enabling, activation). While disabled the text is in the
// disabled colour without a shadow. `ZARNChiseledTextFieldCellNoAccessibility` is hidden from
// assistive technology.
#pragma once

#include "widgets/buttons/TLMTextAttachmentCell.h"
#include "widgets/buttons/ZARNChiseledText.h"

#include <QBrush>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <functional>

class ZARNChiseledTextField : public QWidget
{
    Q_OBJECT
public:
    explicit ZARNChiseledTextField(QWidget *parent = nullptr);
    explicit ZARNChiseledTextField(const QString &text, QWidget *parent = nullptr);

    // The colours of the class; an invalid colour brings the calibrated default back.
    static QColor classColorOfClass(ZARNChiseledColor which);
    static void setClassColor(ZARNChiseledColor which, const QColor &color);

    // The instance's colours; an invalid colour takes the class's.
    QColor color(ZARNChiseledColor which) const { return style.color(which); }
    void setColor(ZARNChiseledColor which, const QColor &color);
    QColor activeColor() const { return color(ZARNChiseledColor::active); }
    void setActiveColor(const QColor &c) { setColor(ZARNChiseledColor::active, c); }
    QColor inactiveColor() const { return color(ZARNChiseledColor::inactive); }
    void setInactiveColor(const QColor &c) { setColor(ZARNChiseledColor::inactive, c); }
    QColor shadowActiveColor() const { return color(ZARNChiseledColor::shadowActive); }
    void setShadowActiveColor(const QColor &c) { setColor(ZARNChiseledColor::shadowActive, c); }
    QColor shadowInactiveColor() const { return color(ZARNChiseledColor::shadowInactive); }
    void setShadowInactiveColor(const QColor &c) { setColor(ZARNChiseledColor::shadowInactive, c); }
    QColor disabledColor() const { return color(ZARNChiseledColor::disabled); }
    void setDisabledColor(const QColor &c) { setColor(ZARNChiseledColor::disabled, c); }

    QPointF shadowOffset() const { return style.shadowOffset; }
    void setShadowOffset(const QPointF &offset) { style.shadowOffset = offset; }
    float shadowBlurRadius() const { return style.shadowBlurRadius; }
    void setShadowBlurRadius(float radius) { style.shadowBlurRadius = radius; }
    bool isActive() const { return style.isActive; }
    void activate();
    void deactivate();

    QColor currentTextColor() const;
    QColor currentShadowColor() const { return style.currentShadowColor(); }
    // None while disabled.
    std::optional<ZARNChiseledShadow> currentShadow() const;

    void setStringValue(const QString &text);
    // Rich text (HTML), as the kit's styled text is.
    void setAttributedStringValue(const QString &richText);
    void setObjectValue(const QVariant &value);
    void setDoubleValue(double value) { setObjectValue(value); }
    void setIntegerValue(qint64 value) { setObjectValue(value); }
    QString stringValue() const { return text.toPlainText(); }
    const QTextDocument &document() const { return text; }
    Qt::Alignment alignment() const { return align; }
    void setAlignment(Qt::Alignment alignment);
    // Replaces the text with what `write` puts at the cursor of an empty document; images go in
    // through attachmentCell(), which draws them.
    void setAttributedText(const std::function<void(QTextCursor &cursor)> &write);
    TLMTextAttachmentCell *attachmentCell();
    // A brush (a gradient) the active text is painted with in place of the active colour; none
    // brings the colour back.
    void setActiveTextBrush(const QBrush &brush);
    QBrush activeTextBrush() const { return activeBrush; }
    // Restyles the text with the current colours and shadow.
    const QTextDocument &syncTextColorAndShadow();
    // Copies the class colours into the instance.
    void initColors();

    QSize sizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QString &link);

protected:
    // The class colour the instance starts from; a colour-scheme subclass overrides it.
    virtual QColor classColor(ZARNChiseledColor which) const { return classColorOfClass(which); }
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF textOrigin() const;

    ZARNChiseledStyle style;
    QTextDocument text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    ZARNChiseledText::Follower *follower;
    QBrush activeBrush;
    TLMTextAttachmentCell *attachments = nullptr;
};

class ZARNChiseledTextFieldCellNoAccessibility : public ZARNChiseledTextField
{
    Q_OBJECT
public:
    using ZARNChiseledTextField::ZARNChiseledTextField;
};
