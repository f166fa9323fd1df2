// The program's shared speech queue: it speaks one text, or a list of texts one after another with
// a pause between the end of one and the start of the next (1.8 seconds unless given), and stops
// at once on stopSpeaking. A new list first stops the old one.
#pragma once

#include "platform/QVSpeechEngine.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class ZARNSpeechSynthesizer : public QObject
{
    Q_OBJECT
public:
    static constexpr double defaultInterval = 1.8;

    static ZARNSpeechSynthesizer &shared();

    QVSpeechEngine &speechSynthesizer() { return engine; }
    bool isSpeaking() const { return engine.isSpeaking(); }
    // Speaks at once, cutting off what was being said; a list being spoken goes on after it.
    void speakString(const QString &text);
    // A negative interval is the default one. An empty list does nothing.
    void speakStrings(const QStringList &texts, double interval = -1);
    void stopSpeaking();

    // Whether a list is being spoken.
    bool isSpeakingList() const { return !texts.isEmpty(); }

private:
    ZARNSpeechSynthesizer();
    void tick();
    void scheduleTick(qint64 milliseconds);

    QVSpeechEngine engine;
    QStringList texts;
    qsizetype nextIndex = 0;
    double interval = defaultInterval;
    // When the last text finished, in QVSpeechEngine::now(); -1 while one is spoken, 0 before the
    // first.
    qint64 lastFinished = 0;
    QTimer timer;
};
