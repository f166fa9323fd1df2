/*
 * Links any number of wells to one colour dialog through two shared pointers, one to the dialog
 * and one to the well it currently serves. A click makes a well active, remembers its colour and
 * shows the dialog; a short timer then ends the activation by restoring that colour and handing it
 * to the dialog. From then on, each colour change in the dialog goes to the active well, which
 * repaints and emits `colorChanged`. Colours that arrive before the timer fires are stored but
 * neither shown nor announced.
 */
#include "widgets/buttons/QVColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace {

QPointer<QColorDialog> &panel()
{
    // A QPointer turns null if the dialog is destroyed, and the next request then makes a new one.
    static QPointer<QColorDialog> shared;
    return shared;
}

QPointer<QVColorWell> &active()
{
    static QPointer<QVColorWell> well;
    return well;
}

} // namespace

QVColorWell::QVColorWell(QWidget *parent) : QPushButton(parent)
{
    setMinimumSize(44, 23);
    connect(this, &QAbstractButton::clicked, this, [this] { activate(true); });
}

QVColorWell::~QVColorWell()
{
    // Gives up the panel while this is still a complete well; the QPointer would clear itself only
    // in a base class's destructor.
    if (active() == this)
        deactivate();
}

QColorDialog *QVColorWell::sharedColorPanel()
{
    if (!panel()) {
        // A window of its own for the life of the program, like the system's colour panel.
        auto *dialog = new QColorDialog;
        dialog->setObjectName(QStringLiteral("QVSharedColorPanel"));
        dialog->setOption(QColorDialog::NoButtons);
        dialog->setModal(false);
        dialog->setWindowModality(Qt::NonModal);
        // Connected once, when the dialog is made; the active well is looked up at each change, so
        // switching wells needs no reconnecting.
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor &color) {
            if (QVColorWell *well = active())
                well->panelColorChanged(color);
        });
        panel() = dialog;
    }
    return panel();
}

bool QVColorWell::sharedColorPanelExists()
{
    return !panel().isNull();
}

QVColorWell *QVColorWell::activeWell()
{
    return active();
}

QColor QVColorWell::color() const
{
    return activating ? before : current;
}

void QVColorWell::setColor(const QColor &color)
{
    current = color;
    if (!activating)
        update();
}

void QVColorWell::activate(bool)
{
    // Only one well at a time follows the panel.
    if (QVColorWell *previous = active(); previous && previous != this)
        previous->deactivate();
    // Read through `color()`, so a second activation within the delay keeps the first one's
    // remembered colour instead of one the panel sent meanwhile.
    before = color();
    activating = true;
    active() = this;
    QColorDialog *dialog = sharedColorPanel();
    dialog->show();
    dialog->raise();
    QTimer::singleShot(postActivateDelayMilliseconds, this, &QVColorWell::postActivate);
}

void QVColorWell::postActivate()
{
    // After two quick activations the timer fires twice; the first run does the work and the
    // second stops here.
    if (!activating)
        return;
    QColorDialog *dialog = sharedColorPanel();
    dialog->setOption(QColorDialog::ShowAlphaChannel, alpha);
    // Cleared before `setColor`, which would otherwise skip its repaint.
    activating = false;
    setColor(before);
    if (active() == this) {
        // Without the blocker the dialog would report this colour back to the well, which would
        // emit `colorChanged` as if the user had chosen it.
        const QSignalBlocker quiet(dialog);
        dialog->setCurrentColor(current);
    }
    update();
}

void QVColorWell::deactivate()
{
    // Another well may have taken the panel already, and its claim must stay.
    if (active() == this)
        active() = nullptr;
    update();
}

void QVColorWell::panelColorChanged(const QColor &color)
{
    // The panel's colour reaches the well at once; an activation still puts the old one back.
    current = color;
    if (activating)
        return;
    update();
    Q_EMIT colorChanged(color);
}

void QVColorWell::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isActive())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // At the minimum size of 44 by 23 the swatch is 32 by 13.
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    const QColor shown = color();
    if (shown.alpha() < 255) {
        // A checkerboard under a colour that lets it through.
        painter.fillRect(swatch, Qt::white);
        painter.fillRect(QRect(swatch.topLeft(), swatch.size() / 2), Qt::lightGray);
    }
    painter.fillRect(swatch, shown);
    painter.setPen(QColor(0, 0, 0, 0x60));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both shrink
    // by 1 to stay on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
