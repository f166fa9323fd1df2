// A colour well: a button showing its colour that opens the program's one colour panel, a non-modal
// QColorDialog shared by every well. Only the active well follows the panel. While a well is being
// activated (until one event-loop turn later) it keeps answering and showing the colour it had
// before, then takes that colour back, whatever the panel showed, and the panel offers opacity
// exactly when the well's `showAlpha` asks for it.
#pragma once

#include <QColor>
#include <QPushButton>

class QColorDialog;

class QVColorWell : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int postActivateDelayMilliseconds = 1;

    explicit QVColorWell(QWidget *parent = nullptr);
    ~QVColorWell() override;

    // The shared panel, made on first use; whether it exists yet.
    static QColorDialog *sharedColorPanel();
    static bool sharedColorPanelExists();
    // The well the panel works for; null when none is active.
    static QVColorWell *activeWell();

    // While activating, the colour from before the activation.
    QColor color() const;
    // Sets the colour without telling anyone (as the program's own settings do).
    void setColor(const QColor &color);
    bool showAlpha() const { return alpha; }
    void setShowAlpha(bool show) { alpha = show; }
    QColor preActivateColor() const { return before; }
    void setPreActivateColor(const QColor &color) { before = color; }
    bool isActivating() const { return activating; }
    bool isActive() const { return activeWell() == this; }

    // Makes this the panel's well and brings the panel up; `postActivate` follows a turn later.
    void activate(bool exclusive = true);
    void postActivate();
    // The panel stops working for this well.
    void deactivate();

Q_SIGNALS:
    // The user chose a colour in the panel for this well (the well's action).
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void panelColorChanged(const QColor &color);

    QColor current = Qt::black;
    QColor before;
    bool alpha = false;
    bool activating = false;
};
