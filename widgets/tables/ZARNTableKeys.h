// The keys that the kit's tables and outlines treat alike: a single Page Up or Page Down scrolls
// smoothly by one visible page (held down, the view's own paging runs), Return and Enter or
// Backspace and Delete go first to the delegate, and Escape leaves full screen. Every key the view
// receives is announced afterwards by a notification whose user info holds its characters.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class QKeyEvent;

namespace ZARNTableKeys {

// The delegate's answers to the two keys it may take; an empty function or nullopt: not
// implemented. True: handled.
struct DelegateAnswers
{
    std::function<std::optional<bool>()> returnKey;
    std::function<std::optional<bool>()> deleteBackward;
};

inline const QString charactersKey = QStringLiteral("characters");

// True when the kit handled the key and the view's own handling must not run.
bool keyDown(QAbstractItemView &view, const QKeyEvent &event, const DelegateAnswers &answers);

// Posts `name` on the default notification centre with the view as object and the key's characters.
void postKeyDown(const QString &name, const QAbstractItemView &view, const QKeyEvent &event);

} // namespace ZARNTableKeys
