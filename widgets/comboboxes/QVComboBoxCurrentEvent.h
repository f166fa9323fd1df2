// The key or mouse event the completing combo box is handling, kept in one place: whether a choice
// keeps the typed letter case, whether typing may open the list and whether a key deletes all
// depend on it. A scope sets it for the time of one event's handling and puts back the one before.
#pragma once

#include <QString>

struct QVComboBoxCurrentEvent
{
    enum class Type { none, keyDown, leftMouseDown };
    Type type = Type::none;
    // A key-down's key (Qt::Key) and its text: Return is "\r", Backspace "\b", Delete "\x7f".
    int key = 0;
    QString characters;
    // A left-mouse-down in the field's own window (not in the list).
    bool inControlWindow = false;

    bool isKeyDown() const { return type == Type::keyDown; }
    // A key whose first character deletes backwards or forwards.
    bool isDeletingKey() const
    {
        return isKeyDown() && !characters.isEmpty() &&
               (characters.front() == QChar(0x7F) || characters.front() == QChar(0x08));
    }
    bool isReturnKey() const { return isKeyDown() && characters == QLatin1String("\r"); }
};

class QVComboBoxCurrentEventScope
{
public:
    QVComboBoxCurrentEventScope(QVComboBoxCurrentEvent &current, const QVComboBoxCurrentEvent &event)
        : current(current), previous(current)
    {
        current = event;
    }
    ~QVComboBoxCurrentEventScope() { current = previous; }
    QVComboBoxCurrentEventScope(const QVComboBoxCurrentEventScope &) = delete;
    QVComboBoxCurrentEventScope &operator=(const QVComboBoxCurrentEventScope &) = delete;

private:
    QVComboBoxCurrentEvent &current;
    QVComboBoxCurrentEvent previous;
};
