// Speaking entries: the selection at once, or the register walked entry by entry, each entry
// selected as it is read so that the user sees which one it is. The texts and the walk's steps
// wait on single-shot timers of the controller; any key or click, the program going to the
// background or a sheet coming up drops them all and silences the voice.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// When the selection is read, and when a walk speaks its first entry and takes its first step.
constexpr double selectionDelaySeconds = 0.3;
constexpr double firstEntryDelaySeconds = 2.0;
constexpr double firstStepDelaySeconds = 3.5;
// How much longer than the pause the next step waits: the entry's own speaking time.
constexpr double stepAfterPauseSeconds = 1.5;

double pauseBetweenSpokenEntries()
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const double pause =
        preferences ? preferences->pauseBetweenSpokenEntries() : ZARNSpeechSynthesizer::defaultInterval;
    return std::isfinite(pause) && pause > 0 ? pause : 0;
}

QString speakableText(const TLMAccountEntryOutlineViewController::Item &item)
{
    if (item.line)
        return item.line->asSpeakableString();
    return item.entry ? item.entry->asSpeakableString() : QString();
}

} // namespace

QList<TLMAccountsDocumentController::SpeechStep> TLMAccountsDocumentController::pendingSpeechSteps() const
{
    QList<SpeechStep> steps;
    for (const auto &step : speechSteps)
        steps.append({step->kind, step->timer.interval()});
    return steps;
}

bool TLMAccountsDocumentController::runNextSpeechStep()
{
    if (speechSteps.empty())
        return false;
    // The earliest to fire; among equal delays the one queued first.
    const auto next =
        std::min_element(speechSteps.begin(), speechSteps.end(), [](const auto &a, const auto &b) {
            return a->timer.remainingTime() < b->timer.remainingTime();
        });
    runSpeechStep(next->get());
    return true;
}

void TLMAccountsDocumentController::queueSpeechStep(SpeechStepKind kind, double seconds,
                                                    std::function<void()> action)
{
    auto step = std::make_unique<PendingSpeechStep>();
    step->kind = kind;
    step->action = std::move(action);
    step->timer.setSingleShot(true);
    step->timer.setInterval(int(std::lround(std::max(seconds, 0.0) * 1000)));
    PendingSpeechStep *raw = step.get();
    connect(&raw->timer, &QTimer::timeout, this, [this, raw] { runSpeechStep(raw); });
    raw->timer.start();
    speechSteps.push_back(std::move(step));
}

void TLMAccountsDocumentController::runSpeechStep(PendingSpeechStep *step)
{
    // The step leaves the queue before it runs: it may queue the next one or stop everything.
    const auto found = std::find_if(speechSteps.begin(), speechSteps.end(),
                                    [step](const auto &candidate) { return candidate.get() == step; });
    if (found == speechSteps.end())
        return;
    std::unique_ptr<PendingSpeechStep> running = std::move(*found);
    speechSteps.erase(found);
    running->timer.stop();
    running->action();
}

void TLMAccountsDocumentController::cancelSpeechSteps(bool walk)
{
    std::erase_if(speechSteps,
                  [walk](const auto &step) { return walk || step->kind != SpeechStepKind::speakNextEntry; });
}

void TLMAccountsDocumentController::stopSpeakingEntries()
{
    cancelSpeechSteps(true);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
}

void TLMAccountsDocumentController::userInputNotification()
{
    stopSpeakingEntries();
}

TLMAccountEntryOutlineViewController *TLMAccountsDocumentController::speakableRegister() const
{
    if (!mainWindow || (frontmostController() && frontmostController() != this))
        return nullptr;
    const QString shown = mainTabViewSelectedIdentifier();
    if (shown == QLatin1String("entry"))
        return entryRegister;
    if (shown == QLatin1String("reconcile"))
        return reconcileRegister;
    if (shown == QLatin1String("allaccountsentries"))
        return allAccountsRegister;
    return nullptr;
}

void TLMAccountsDocumentController::SpeakEntry()
{
    // The reminder sheet's own list is read with the reminders; under any other sheet nothing is.
    QStringList texts;
    if (!windowHasAttachedSheet())
        if (const TLMAccountEntryOutlineViewController *list = speakableRegister())
            for (const TLMAccountEntry *entry : list->selectedEntries())
                texts.append(entry->asSpeakableString());
    if (texts.isEmpty())
        return;
    cancelSpeechSteps(false);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    queueSpeechStep(SpeechStepKind::speakStrings, selectionDelaySeconds,
                    [texts] { ZARNSpeechSynthesizer::shared().speakStrings(texts); });
}

void TLMAccountsDocumentController::queueSpokenEntry(const QString &text, double seconds, double stepSeconds)
{
    queueSpeechStep(SpeechStepKind::speakString, seconds,
                    [text] { ZARNSpeechSynthesizer::shared().speakString(text); });
    queueSpeechStep(SpeechStepKind::speakNextEntry, stepSeconds, [this] { speakNextEntry(); });
}

void TLMAccountsDocumentController::StartSpeakingEntries()
{
    const TLMAccountEntryOutlineViewController *list = speakableRegister();
    const QList<TLMAccountEntryOutlineViewController::Item> selection =
        list ? list->selection() : decltype(selection)();
    if (selection.isEmpty())
        return;
    // A new walk replaces one under way.
    stopSpeakingEntries();
    queueSpokenEntry(speakableText(selection.constFirst()), firstEntryDelaySeconds, firstStepDelaySeconds);
}

void TLMAccountsDocumentController::SpeakEntries()
{
    TLMAccountEntryOutlineViewController *list = speakableRegister();
    if (!list || list->entries().isEmpty())
        return;
    stopSpeakingEntries();
    const TLMAccountEntry *first = list->entries().constFirst().get();
    list->selectEntry(first);
    queueSpokenEntry(first->asSpeakableString(), firstEntryDelaySeconds, firstStepDelaySeconds);
}

void TLMAccountsDocumentController::speakNextEntry()
{
    if (ZARNSpeechSynthesizer::shared().isSpeaking()) {
        queueSpeechStep(SpeechStepKind::speakNextEntry, speakingPollMilliseconds / 1000.0,
                        [this] { speakNextEntry(); });
        return;
    }
    TLMAccountEntryOutlineViewController *list = speakableRegister();
    const TLMAccountEntry *selected = list ? list->selectedEntry() : nullptr;
    if (!selected)
        return;
    const auto &entries = list->entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [selected](const auto &entry) { return entry.get() == selected; });
    if (found == entries.end() || std::next(found) == entries.end())
        return;
    const qint64 next = qint64(std::distance(entries.begin(), found)) + 1;
    list->selectEntryIndex(next);
    const double pause = pauseBetweenSpokenEntries();
    queueSpokenEntry(entries.at(next)->asSpeakableString(), pause, pause + stepAfterPauseSeconds);
}
