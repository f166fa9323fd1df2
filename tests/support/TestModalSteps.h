// The user's steps inside a modal run that a test starts: every 20 ms the first step is tried
// until it answers that it was done, then the next. After ten seconds whatever modal window is up
// is rejected, so that a fault fails the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class TestModalSteps : public QObject
{
public:
    explicit TestModalSteps(QList<std::function<bool()>> steps) : m_steps(std::move(steps)) { schedule(); }
    bool done() const { return m_steps.isEmpty(); }

private:
    void schedule()
    {
        QTimer::singleShot(20, this, [this] {
            if (m_steps.isEmpty())
                return;
            schedule();
            if (++m_tries > 500) {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
                return;
            }
            const std::function<bool()> step = m_steps.takeFirst();
            if (!step())
                m_steps.prepend(step);
        });
    }
    QList<std::function<bool()>> m_steps;
    int m_tries = 0;
};
