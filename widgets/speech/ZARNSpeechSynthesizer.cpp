/*
 * Speaks a list of texts by a single-shot timer whose tick waits, starts the next text or ends the
 * list. While a text is spoken the tick polls, and the engine's finished handler brings the next
 * tick forward. A list counts as running as long as texts is not empty, so the list is cleared
 * only once a tick finds nothing left to speak or stopSpeaking is called.
 */
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include "foundation/diagnostics/QVLog.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// How often a list looks whether the text being spoken has ended.
constexpr int pollMilliseconds = 100;

} // namespace

ZARNSpeechSynthesizer &ZARNSpeechSynthesizer::shared()
{
    static ZARNSpeechSynthesizer *synthesizer = [] {
        QVSpeechEngine::setLogHandler([](const QString &line) { QVLogMessage(line); });
        auto *made = new ZARNSpeechSynthesizer;
        // The application owns the object, so the first call has to come after the
        // QCoreApplication is made, and no call may follow its end.
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *synthesizer;
}

ZARNSpeechSynthesizer::ZARNSpeechSynthesizer()
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] { tick(); });
    // The end of a text is taken when it happens, so the pause is measured from it.
    engine.setFinishedHandler([this] {
        if (isSpeakingList())
            scheduleTick(0);
    });
}

void ZARNSpeechSynthesizer::speakString(const QString &text)
{
    engine.speak(text);
}

void ZARNSpeechSynthesizer::speakStrings(const QStringList &list, double pause)
{
    if (list.isEmpty())
        return;
    stopSpeaking();
    texts = list;
    nextIndex = 0;
    interval = pause < 0 ? defaultInterval : pause;
    lastFinished = 0;
    scheduleTick(0);
}

void ZARNSpeechSynthesizer::stopSpeaking()
{
    engine.stop();
    texts.clear();
    // Stopped after the engine, so that a tick scheduled by the finished handler in the meantime
    // is dropped too.
    timer.stop();
}

void ZARNSpeechSynthesizer::scheduleTick(qint64 milliseconds)
{
    timer.start(int(milliseconds));
}

void ZARNSpeechSynthesizer::tick()
{
    if (engine.isSpeaking()) {
        scheduleTick(pollMilliseconds);
        return;
    }
    const qint64 now = QVSpeechEngine::now();
    if (lastFinished < 0)
        lastFinished = now;
    if (nextIndex >= texts.size()) {
        stopSpeaking();
        return;
    }
    const auto pause = qint64(std::llround(interval * 1000));
    // With a pause of 1.8 seconds and a text that ended 500 ms ago, the next tick comes in 1300
    // ms. Before the first text lastFinished is 0, so there is no wait.
    if (lastFinished > 0 && now - lastFinished < pause) {
        scheduleTick(lastFinished + pause - now);
        return;
    }
    engine.speak(texts[nextIndex]);
    lastFinished = -1;
    ++nextIndex;
    scheduleTick(pollMilliseconds);
}
