/*
 * Turns key presses into a prefix and, after a pause, into a choice. Both event and keyPressEvent
 * feed handleTypedKey, which extends or drops the prefix and restarts the single-shot timer whose
 * timeout calls typeSelect. Its answer decides whether QComboBox sees the key as well. One
 * process-wide switch, kept up to date by the user defaults, is asked at each key.
 */
#include "widgets/buttons/QVPopUpButton.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVUserDefaults.h"

#include <QKeyEvent>

#include <atomic>

const QString QVPopUpButton::useCustomTypeSelectionDelayKey =
    QStringLiteral("QVPopUpButtonUseCustomTypeSelectionDelay");

namespace {

// The switch of every pop-up, read from the user defaults once and then kept by their change
// notification, so that keys never read the settings file.
std::atomic<bool> &customTypeSelection()
{
    static std::atomic<bool> on = [] {
        const QVariant stored = QVUserDefaults::objectForKey(QVPopUpButton::useCustomTypeSelectionDelayKey);
        QVUserDefaults::observeKey(QVPopUpButton::useCustomTypeSelectionDelayKey, [](const QVariant &value) {
            customTypeSelection() =
                value.isValid() && QVUserDefaults::boolForKey(QVPopUpButton::useCustomTypeSelectionDelayKey);
        });
        return !stored.isValid() || QVUserDefaults::boolForKey(QVPopUpButton::useCustomTypeSelectionDelayKey);
    }();
    return on;
}

// Characters that do not start a prefix. The space is among them, yet handleTypedKey adds it to a
// prefix already begun.
bool endsPrefix(char16_t c)
{
    switch (c) {
    case 3:
    case 9:
    case 13:
    case 25:
    case 27:
    case 32:
        return true;
    default:
        return false;
    }
}

} // namespace

QVPopUpButton::QVPopUpButton(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    pending.setSingleShot(true);
    pending.setTimerType(Qt::PreciseTimer);
    connect(&pending, &QTimer::timeout, this, &QVPopUpButton::typeSelect);
    // Called for its side effect: the default is read and observed before the first key arrives.
    customTypeSelection();
}

bool QVPopUpButton::useCustomTypeSelectionDelay()
{
    return customTypeSelection();
}

void QVPopUpButton::typeSelect()
{
    if (typed.isNull())
        return;
    // Without a match nothing changes and no signal is sent. setCurrentIndex does not emit
    // activated by itself, so the signals a user's choice would send follow by hand. The prefix
    // stays, so with "a" chosen after 0.25 s, a "b" at 0.6 s still extends it to "ab".
    for (int index = pullDown ? 1 : 0; index < count(); ++index) {
        if (itemText(index).startsWith(typed, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            Q_EMIT activated(index);
            Q_EMIT textActivated(itemText(index));
            return;
        }
    }
}

bool QVPopUpButton::handleTypedKey(QKeyEvent *event)
{
    if (!useCustomTypeSelectionDelay())
        return false;
    pending.stop();
    const double now = QVTimeIntervalSinceReferenceDate();
    if (now - lastKeyDownTime > typeSelectionResetSeconds)
        typed = QString();
    const QString characters = event->text();
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const char16_t c = characters.isEmpty() ? 0 : characters.front().unicode();
    const bool isText =
        !characters.isEmpty() && !arrow && !tab && !endsPrefix(c) && characters.front().isPrint();
    if (isText) {
        typed = typed.isNull() ? characters : typed + characters;
    } else {
        if (tab)
            typeSelect();
        // A space inside a prefix belongs to it, so "New" and a space can go on to "New Y". A
        // space with no prefix, or another key that is not text, clears the prefix and goes to
        // QComboBox.
        if (typed.isNull() || c != u' ') {
            typed = QString();
            return false;
        }
        typed += characters;
    }
    // The delay is in seconds, the timer in milliseconds: 0.25 becomes 250. Each accepted key
    // starts the wait afresh.
    pending.start(int(delay * 1000));
    lastKeyDownTime = now;
    return true;
}

bool QVPopUpButton::event(QEvent *event)
{
    // Tab never reaches keyPressEvent: the focus moves first.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The answer is ignored so that QComboBox can still move the focus. Should the focus stay
        // and the key reach keyPressEvent after all, the prefix is already null and nothing is
        // chosen twice.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && useCustomTypeSelectionDelay())
            handleTypedKey(static_cast<QKeyEvent *>(event));
    }
    return QComboBox::event(event);
}

void QVPopUpButton::keyPressEvent(QKeyEvent *event)
{
    if (!handleTypedKey(event))
        QComboBox::keyPressEvent(event);
}

void QVPopUpButton::mousePressEvent(QMouseEvent *event)
{
    // Otherwise a prefix typed just before the click could still change the selection after it.
    pending.stop();
    typed = QString();
    QComboBox::mousePressEvent(event);
}
