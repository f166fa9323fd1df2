// A pop-up (a non-editable QComboBox) whose typed letters collect into a prefix: once no key has
// come for `typeSelectionDelay` seconds, the first item whose text begins with the prefix (letter
// case ignored) is chosen and `activated` sent, once. A key more than a second after the last
// starts a new prefix; Tab chooses at once and moves on; Return, Escape and the arrows drop the
// prefix and do what they do on any QComboBox. The user default
// "QVPopUpButtonUseCustomTypeSelectionDelay" (true unless set) switches this off for every pop-up,
// taking effect at its next change; then keys behave as on a plain QComboBox. In pull-down mode
// the first item is the menu's title and never chosen by typing.
#pragma once

#include <QComboBox>
#include <QTimer>

class QVPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit QVPopUpButton(QWidget *parent = nullptr);

    static constexpr float defaultTypeSelectionDelay = 0.25f;
    // More than this many seconds after the last key, typing starts a new prefix.
    static constexpr double typeSelectionResetSeconds = 1.0;
    // The key of the user defaults that switches type-to-select on and off.
    static const QString useCustomTypeSelectionDelayKey;

    // Whether pop-ups select typed prefixes themselves; follows the user default.
    static bool useCustomTypeSelectionDelay();

    float typeSelectionDelay() const { return delay; }
    void setTypeSelectionDelay(float seconds) { delay = seconds; }
    bool pullsDown() const { return pullDown; }
    void setPullsDown(bool pullsDown) { pullDown = pullsDown; }
    // The prefix typed so far; null when none.
    QString typeSelection() const { return typed; }

    // Chooses the first item that begins with the prefix and sends `activated`.
    void typeSelect();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // False when the key is left to QComboBox.
    bool handleTypedKey(QKeyEvent *event);

    float delay = defaultTypeSelectionDelay;
    bool pullDown = false;
    QString typed;
    double lastKeyDownTime = 0;
    QTimer pending;
};
