/*
 * Recolours the runs of a text document, paints a shadow copy under it, and reports window or
 * program activation to a control. restyle() stores the shadow colour in each run's format and
 * drawShadow() reads it from there, so a document has to be restyled before it shows a shadow.
 * Both collect the runs first and write them back one by one. Follower is separate from the
 * drawing: it passes each change to a callback and says nothing until follow() has been called.
 */
#include "widgets/buttons/ZARNChiseledText.h"

#include "widgets/application/ZARNApplicationActivation.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

QColor ZARNChiseledClassColors::calibratedDefault(ZARNChiseledColor which)
{
    switch (which) {
    case ZARNChiseledColor::active:
        return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
    case ZARNChiseledColor::shadowActive:
        return QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
    case ZARNChiseledColor::inactive:
        return QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.9f);
    case ZARNChiseledColor::shadowInactive:
        return QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.7f);
    case ZARNChiseledColor::disabled:
        return QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
    }
    return {};
}

QColor ZARNChiseledClassColors::color(ZARNChiseledColor which) const
{
    // Indexed by the enum's order, so a colour added to the enum needs a larger array too.
    const QColor &set = stored[size_t(which)];
    return set.isValid() ? set : calibratedDefault(which);
}

namespace ZARNChiseledText {

namespace {

struct Run
{
    int position, length;
    QTextCharFormat format;
};

QList<Run> runs(const QTextDocument &document)
{
    // The runs are copied out because setting a format can split or merge fragments and upset a
    // running iterator. Positions stay valid, since formats do not change the number of
    // characters.
    QList<Run> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (const QTextFragment piece = fragment.fragment(); piece.isValid())
                all.append({piece.position(), piece.length(), piece.charFormat()});
    return all;
}

void apply(QTextDocument &document, const Run &run)
{
    QTextCursor cursor(&document);
    cursor.setPosition(run.position);
    cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
    // This replaces the whole format, so callers change a copy of the run's own format to keep its
    // font and link.
    cursor.setCharFormat(run.format);
}

} // namespace

void restyle(QTextDocument &document, const QBrush &textColor,
             const std::optional<ZARNChiseledShadow> &shadow)
{
    QList<Run> all = runs(document);
    for (Run &run : all) {
        run.format.clearProperty(shadowColorProperty);
        if (shadow)
            run.format.setProperty(shadowColorProperty, shadow->color);
        if (!run.format.isAnchor())
            run.format.setForeground(textColor);
        run.format.setFontStyleStrategy(QFont::NoSubpixelAntialias);
        apply(document, run);
    }
}

void drawShadow(QPainter &painter, const QTextDocument &document, const QPointF &shadowOffset)
{
    const std::unique_ptr<QTextDocument> shadow(document.clone());
    // The copy must break its lines where the original does, or the shadow would drift from its
    // text.
    shadow->setTextWidth(document.textWidth());
    shadow->setDocumentMargin(document.documentMargin());
    shadow->setDefaultFont(document.defaultFont());
    bool anyShadow = false;
    for (Run run : runs(*shadow)) {
        const QVariant colour = run.format.property(shadowColorProperty);
        anyShadow = anyShadow || colour.isValid();
        // Runs without a shadow turn transparent rather than being cut out, which keeps the others
        // in place.
        run.format.setForeground(colour.isValid() ? colour.value<QColor>() : QColor(Qt::transparent));
        apply(*shadow, run);
    }
    if (!anyShadow)
        return;
    painter.save();
    painter.translate(shadowOffset);
    shadow->documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
    painter.restore();
}

void draw(QPainter &painter, const QTextDocument &document, const QPointF &shadowOffset)
{
    drawShadow(painter, document, shadowOffset);
    document.documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
}

Follower::Follower(QWidget *control, std::function<void(bool)> activate)
    : QObject(control), control(control), activate(std::move(activate))
{
}

void Follower::follow()
{
    QWidget *top = control->window();
    const bool followsWindow = top != control && !qobject_cast<ZARNWindow *>(top);
    // Nothing to do while the same window is watched or, for the program, while the signals are
    // still connected. No state is reported on a switch, so the caller sets the starting one.
    if (followsWindow ? observed == top : !observed && became)
        return;
    if (observed)
        observed->removeEventFilter(this);
    observed = nullptr;
    disconnect(became);
    disconnect(resigned);
    if (followsWindow) {
        observed = top;
        top->installEventFilter(this);
        return;
    }
    ZARNApplicationActivation *application = ZARNApplicationActivation::shared();
    became =
        connect(application, &ZARNApplicationActivation::didBecomeActive, this, [this] { activate(true); });
    resigned =
        connect(application, &ZARNApplicationActivation::didResignActive, this, [this] { activate(false); });
}

bool Follower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == observed) {
        // WindowBlocked comes when a modal window blocks this one; the control turns active again
        // at the next WindowActivate.
        if (event->type() == QEvent::WindowActivate)
            activate(true);
        else if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowBlocked)
            activate(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ZARNChiseledText
