// A prompter for tests: it records every question and answers each with the next scripted button
// (0 once the script has run out), and ticks an alert's "do not show this again" box when the next
// scripted tick says so (unticked once that script has run out). It installs itself for its
// lifetime.
#pragma once

#include "foundation/diagnostics/QVPrompter.h"

#include <QList>

struct TestPrompter : QVPrompter
{
    QList<QVPrompt> asked;
    QList<qint64> answers;
    QList<bool> dontShowThisAgainTicks;
    QVPrompter *previous = QVSharedPrompter();

    TestPrompter() { QVSetPrompter(this); }
    ~TestPrompter() override { QVSetPrompter(previous); }
    TestPrompter(const TestPrompter &) = delete;
    TestPrompter &operator=(const TestPrompter &) = delete;

    qint64 prompt(const QVPrompt &prompt) override
    {
        asked << prompt;
        if (prompt.dontShowThisAgain)
            *prompt.dontShowThisAgain =
                !dontShowThisAgainTicks.isEmpty() && dontShowThisAgainTicks.takeFirst();
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};
