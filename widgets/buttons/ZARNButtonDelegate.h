// What a kit button asks the object that runs it. The one call is optional: the default answers
// nothing, which the button treats as a delegate that does not implement it.
#pragma once

#include <QKeySequence>

#include <optional>

class ZARNButton;

class ZARNButtonDelegate
{
public:
    virtual ~ZARNButtonDelegate() = default;

    // Before the button's shortcut fires; false keeps it from firing (the remove-line buttons take
    // their shortcut only while the focused text is empty).
    virtual std::optional<bool> buttonShouldPerformKeyEquivalent(ZARNButton *, const QKeySequence &key)
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
};
