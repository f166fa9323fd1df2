// The etched look that the kit's labels and message views share: dark text with a light shadow one
// point below it, paler while the window or the program is in the background. Text is a
// QTextDocument; restyling rewrites the colour of every run that is not a link and gives every run
// the shadow (a character property), and drawing draws the shadow copy first, then the text,
// without sub-pixel antialiasing.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QTextFormat>

#include <array>
#include <functional>
#include <optional>

class QPainter;
class QTextDocument;
class QWidget;

enum class ZARNChiseledColor { active, shadowActive, inactive, shadowInactive, disabled };

struct ZARNChiseledShadow
{
    QColor color;
    QPointF offset; // y pointing down
    float blurRadius = 0;
};

// The five colours of one class: those set, else the calibrated defaults.
class ZARNChiseledClassColors
{
public:
    static QColor calibratedDefault(ZARNChiseledColor which);
    QColor color(ZARNChiseledColor which) const;
    // An invalid colour brings the default back.
    void setColor(ZARNChiseledColor which, const QColor &color) { stored[size_t(which)] = color; }

private:
    std::array<QColor, 5> stored;
};

// What an etched control keeps: its colours (copied from its class), activation and shadow.
struct ZARNChiseledStyle
{
    std::array<QColor, 5> colors;
    bool isActive = true;
    QPointF shadowOffset{0, 1};
    float shadowBlurRadius = 0;

    QColor color(ZARNChiseledColor which) const { return colors[size_t(which)]; }
    QColor currentShadowColor() const
    {
        return color(isActive ? ZARNChiseledColor::shadowActive : ZARNChiseledColor::shadowInactive);
    }
    ZARNChiseledShadow currentShadow() const
    {
        return {currentShadowColor(), shadowOffset, shadowBlurRadius};
    }
};

namespace ZARNChiseledText {

// The character property holding a run's shadow colour.
constexpr int shadowColorProperty = QTextFormat::UserProperty + 0x5a01;

// Every run that is not a link takes `textColor`; every run takes the shadow, or loses it for none.
void restyle(QTextDocument &document, const QBrush &textColor,
             const std::optional<ZARNChiseledShadow> &shadow);
// Draws the shadow copy at the shadow's offset, then the document, with the painter's origin at
// the document's top left.
void draw(QPainter &painter, const QTextDocument &document, const QPointF &shadowOffset);
// The shadow copy alone, for views that draw their text themselves.
void drawShadow(QPainter &painter, const QTextDocument &document, const QPointF &shadowOffset);

// Makes `control` follow the activation that suits its window: a top-level that is not a kit
// window (and is not the control itself) by its own activation, and a window-modal window
// blocking it as a sheet does; otherwise the program's. Call again when the control changes
// window; `activate` gets the new state.
class Follower : public QObject
{
public:
    Follower(QWidget *control, std::function<void(bool)> activate);
    void follow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *control;
    std::function<void(bool)> activate;
    QPointer<QWidget> observed;
    QMetaObject::Connection became, resigned;
};

} // namespace ZARNChiseledText
