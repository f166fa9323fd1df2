// The segmented control's key equivalents: Ctrl+1, Ctrl+2, … choosing a segment of the front
// window's control. Each binding is a window shortcut, so Qt offers it only while the control's
// window is active, and the kit's rule for key equivalents is asked once more before it fires.
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/buttons/QVSegmentedControl.h"

#include <QKeySequence>
#include <QShortcut>

#include <algorithm>

namespace {

// The modifiers that tell bindings apart. Others, such as KeypadModifier, are masked off both when
// binding and when looking up, so they cannot prevent a match.
constexpr Qt::KeyboardModifiers deviceIndependent =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool sameKey(const QString &one, const QString &other)
{
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

QKeySequence sequenceFor(const QString &key, Qt::KeyboardModifiers modifiers)
{
    // The text is parsed as a key alone and the modifiers are joined to its code: "k" with Ctrl
    // gives Ctrl+K. An empty text gives an empty sequence.
    const QKeySequence keyAlone(key.toUpper());
    if (keyAlone.isEmpty())
        return {};
    return QKeySequence(QKeyCombination(modifiers & deviceIndependent, keyAlone[0].key()));
}

} // namespace

void QVSegmentedControl::setKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers, int tag)
{
    modifiers &= deviceIndependent;
    const auto earlier =
        std::find_if(keyEquivalents.begin(), keyEquivalents.end(), [&](const KeyEquivalent &entry) {
            return sameKey(entry.key, key) && entry.modifiers == modifiers;
        });
    if (earlier != keyEquivalents.end()) {
        // The old shortcut must go before a new one is made: Qt treats two enabled shortcuts with
        // the same sequence in one window as ambiguous and activates neither.
        delete earlier->shortcut;
        keyEquivalents.erase(earlier);
    }
    QShortcut *shortcut = nullptr;
    const QKeySequence sequence = sequenceFor(key, modifiers);
    if (!sequence.isEmpty()) {
        shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Captures the key and not the tag, so the tag is looked up in the bindings when the
        // shortcut fires.
        connect(shortcut, &QShortcut::activated, this, [this, shortcut, key, modifiers] {
            if (QVNSWindowAdditions::performKeyEquivalent(shortcut))
                performKeyEquivalent(key, modifiers);
        });
    }
    // A binding is kept even without a shortcut, so performKeyEquivalent can still be called for
    // it from code.
    keyEquivalents.push_back({key, modifiers, tag, shortcut});
}

int QVSegmentedControl::segmentTagForKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers) const
{
    modifiers &= deviceIndependent;
    for (const KeyEquivalent &entry : keyEquivalents) {
        if (sameKey(entry.key, key) && entry.modifiers == modifiers)
            return entry.tag;
    }
    return -1;
}

bool QVSegmentedControl::performKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers)
{
    const int tag = segmentTagForKeyEquivalent(key, modifiers);
    // -1 stands for no binding, so it cannot serve as a bound tag.
    if (tag == -1)
        return false;
    if (selectedSegmentTag() == tag)
        return true;
    // Selecting from code does not raise the group's click signal, so segmentSelected is sent
    // here.
    if (selectSegmentWithTag(tag))
        Q_EMIT segmentSelected(tag);
    return true;
}
