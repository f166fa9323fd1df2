// Speech over espeak-ng. A text is synthesized at once into memory and then played: to the sound
// output on a thread of its own, so that nothing waits for the sound, or, where speech goes to
// memory (tests, machines without sound), by keeping time as long as the sound would last and
// recording what was said and when. Where no sound output can be opened the engine says so in
// the log once and speaks nothing.
//
// All engines share the one synthesizer and the one output: speaking cuts off whatever any engine
// was saying. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class QVSpeechEngine
{
public:
    enum class Output { sound, memory };
    // Where speech goes from now on; sound unless set.
    static void setOutput(Output output);
    static Output output();
    // The sound device speech plays on (a name of the sound system); empty for the default. A new
    // device is tried afresh.
    static void setSoundDevice(const QString &device);

    // One text spoken into memory: its 16-bit mono samples and when it started and ended, in
    // milliseconds of now(); `endedAt` is -1 while it is being spoken.
    struct Utterance
    {
        QString text;
        QString voice;
        QVector<qint16> samples;
        int sampleRate = 0;
        qint64 startedAt = 0;
        qint64 endedAt = -1;
        bool stopped = false;
    };
    static QList<Utterance> spokenInMemory();
    static void clearSpokenInMemory();
    // A monotonic clock in milliseconds; never 0.
    static qint64 now();
    // Receives the engine's log lines (qWarning unless set; nullptr restores it).
    static void setLogHandler(std::function<void(const QString &)> handler);
    // Whether any engine is speaking.
    static bool isAnySpeaking();
    // The samples of `text` in `voice` (the default voice when empty), without playing them; empty
    // when nothing can be synthesized.
    static QVector<qint16> synthesize(const QString &text, const QString &voice = QString());

    QVSpeechEngine();
    ~QVSpeechEngine();
    QVSpeechEngine(const QVSpeechEngine &) = delete;
    QVSpeechEngine &operator=(const QVSpeechEngine &) = delete;

    // An espeak-ng voice name such as "en" or "de"; empty for the default voice.
    QString voice() const { return voiceName; }
    void setVoice(const QString &name) { voiceName = name; }

    // Starts speaking at once, cutting off any engine's speech. False when nothing is spoken: an
    // empty text, no synthesizer or no sound output.
    bool speak(const QString &text);
    // Silences this engine at once; its speech does not finish.
    void stop();
    bool isSpeaking() const;

    // Called, on the main thread, when this engine's speech comes to its end by itself.
    void setFinishedHandler(std::function<void()> handler) { finished = std::move(handler); }
    void finishedSpeaking() const
    {
        if (finished)
            finished();
    }

private:
    QString voiceName;
    std::function<void()> finished;
};
