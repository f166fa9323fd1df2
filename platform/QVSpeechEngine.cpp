/*
 * Turns text into samples with espeak-ng and then either plays them through pcaudiolib on a thread
 * or only keeps time for them in memory. One backend object holds the synthesizer, the sound
 * output and the engine now speaking, and the engine methods pass their calls on to it. Speaking
 * first cuts off the current speech, then synthesizes the whole text, then starts the output.
 * Utterance numbers tell a timely report of the end from one that belongs to speech already cut
 * off.
 */
#include "platform/QVSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <pcaudiolib/audio.h>

#include <atomic>
#include <thread>

namespace {

// Samples written to the sound output at a time: short enough that a stop is heard at once.
constexpr int chunkSamples = 512;

// What espeak-ng hands back while it synthesizes one text.
QVector<qint16> *collecting = nullptr;

// Called by espeak-ng with one piece of the sound after another; a call without samples adds
// nothing. The pieces are appended in order to the vector that synthesize has set.
int collectSamples(short *samples, int count, espeak_EVENT *)
{
    if (collecting && samples && count > 0)
        collecting->append(QVector<qint16>(samples, samples + count));
    return 0; // go on
}

class SpeechBackend
{
public:
    static SpeechBackend &shared()
    {
        static SpeechBackend backend;
        return backend;
    }

    ~SpeechBackend()
    {
        // The thread must be joined before the audio object it writes to is destroyed, and
        // destroying a thread that is still joinable would end the process.
        stopPlaying();
        if (audio) {
            audio_object_close(audio);
            audio_object_destroy(audio);
        }
    }

    void log(const QString &line)
    {
        if (logHandler)
            logHandler(line);
        else
            qWarning("%s", qUtf8Printable(line));
    }

    bool initialize()
    {
        if (initialized)
            return synthesizerReady;
        // Set before the attempt, so that a failed start is tried and logged once; later calls
        // return synthesizerReady, which is then still false.
        initialized = true;
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        // Synchronous output makes espeak_Synth deliver all its samples through the callback
        // before it returns; synthesize relies on this.
        if (status == ENS_OK)
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status != ENS_OK) {
            char message[512] = {};
            espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
            espeak_ng_ClearErrorContext(&context);
            log(QStringLiteral("Speech is off: the speech synthesizer could not start (%1).")
                    .arg(QString::fromLocal8Bit(message)));
            return false;
        }
        sampleRate = espeak_ng_GetSampleRate();
        espeak_SetSynthCallback(collectSamples);
        synthesizerReady = true;
        return true;
    }

    QVector<qint16> synthesize(const QString &text, const QString &voice)
    {
        if (text.isEmpty() || !initialize())
            return {};
        const QString wanted = voice.isEmpty() ? QStringLiteral("en") : voice;
        // The voice is set only when it changes. After a failure currentVoice keeps its old name,
        // so the next request for the failed voice tries it again.
        if (wanted != currentVoice) {
            if (espeak_SetVoiceByName(wanted.toUtf8().constData()) != EE_OK)
                return {};
            currentVoice = wanted;
        }
        QVector<qint16> samples;
        // Points at a local vector, so it must be cleared again before this method returns.
        collecting = &samples;
        const QByteArray utf8 = text.toUtf8();
        // The size counts the terminating zero, hence the 1 added to the length of the UTF-8
        // bytes.
        const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER,
                                                 0, espeakCHARS_UTF8, nullptr, nullptr);
        collecting = nullptr;
        return result == EE_OK ? samples : QVector<qint16>();
    }

    bool speak(QVSpeechEngine *engine, const QString &text)
    {
        // Comes before the synthesis, so the earlier speech ends even when this text then yields
        // nothing and false is returned.
        cutOff();
        const QVector<qint16> samples = synthesize(text, engine->voice());
        if (samples.isEmpty())
            return false;
        const quint64 id = ++utteranceId;
        if (output == QVSpeechEngine::Output::memory) {
            QVSpeechEngine::Utterance said{text, engine->voice(), samples, sampleRate, QVSpeechEngine::now()};
            memory.append(said);
            speaker = engine;
            // Samples over rate gives the length: 33075 samples at 22050 a second are 33075 * 1000
            // / 22050 = 1500 ms.
            const int milliseconds = int(qint64(samples.size()) * 1000 / sampleRate);
            QTimer::singleShot(milliseconds, Qt::PreciseTimer, context(), [this, id] { ended(id); });
            return true;
        }
        // Must follow synthesize, because the output is opened with the sampleRate that initialize
        // reads from the synthesizer.
        if (!openSound())
            return false;
        speaker = engine;
        // Assigning to a thread that is still joinable would end the process, so any earlier one
        // is joined first. That sets cancel, which is why cancel is reset only afterwards.
        stopPlaying();
        cancel = false;
        // The samples are captured by value, since the local vector is gone while the thread still
        // plays.
        player = std::thread([this, samples, id] {
            for (qsizetype at = 0; at < samples.size() && !cancel; at += chunkSamples) {
                // The last chunk may be shorter: 1200 samples are written as 512, 512 and 176.
                // With cancel checked before each chunk, a stop waits for about 23 ms of sound at
                // 22050 samples a second, not for the whole text.
                const qsizetype count = std::min<qsizetype>(chunkSamples, samples.size() - at);
                if (audio_object_write(audio, samples.constData() + at, size_t(count) * sizeof(qint16)) != 0)
                    break;
            }
            if (cancel)
                return;
            audio_object_drain(audio);
            QMetaObject::invokeMethod(
                context(), [this, id] { ended(id); }, Qt::QueuedConnection);
        });
        return true;
    }

    // Silences whatever is being said.
    void cutOff()
    {
        if (!speaker)
            return;
        // Makes the number held by a pending end report stale. If utterance 7 is cut off, the
        // number becomes 8 and the timer's later ended(7) does nothing.
        ++utteranceId;
        speaker = nullptr;
        if (output == QVSpeechEngine::Output::memory) {
            // The list may have been cleared while speaking. A negative endedAt marks an entry
            // still being said, because now() starts at 1.
            if (!memory.isEmpty() && memory.last().endedAt < 0) {
                memory.last().endedAt = QVSpeechEngine::now();
                memory.last().stopped = true;
            }
            return;
        }
        // The thread is joined before the flush, so it cannot write more samples after the buffer
        // was emptied.
        stopPlaying();
        if (audio)
            audio_object_flush(audio);
    }

    void stopPlaying()
    {
        // Cancel is set first, so the join waits for the sound call the thread is in and not for
        // the remaining samples.
        cancel = true;
        if (player.joinable())
            player.join();
    }

    void ended(quint64 id)
    {
        if (id != utteranceId)
            return;
        if (player.joinable())
            player.join();
        if (output == QVSpeechEngine::Output::memory && !memory.isEmpty())
            memory.last().endedAt = QVSpeechEngine::now();
        // The speaker is cleared before the handler runs, so the handler sees the engine as silent
        // and may start the next text; clearing it afterwards would wipe out that new speech.
        const QVSpeechEngine *finished = speaker;
        speaker = nullptr;
        if (finished)
            finished->finishedSpeaking();
    }

    bool openSound()
    {
        // The output stays open from one utterance to the next. A failure is remembered in
        // soundFailed, so it is logged once and not tried again until setSoundDevice resets it.
        if (audio)
            return true;
        if (soundFailed)
            return false;
        const QByteArray device = soundDevice.toUtf8();
        audio = create_audio_device_object(soundDevice.isEmpty() ? nullptr : device.constData(), "Tallomir",
                                           "Speech");
        const int error =
            audio ? audio_object_open(audio, AUDIO_OBJECT_FORMAT_S16LE, uint32_t(sampleRate), 1) : -1;
        if (error == 0)
            return true;
        const QString reason = audio ? QString::fromLocal8Bit(audio_object_strerror(audio, error))
                                     : QStringLiteral("no sound system");
        // The object was created but not opened, so it is destroyed without a close, and only
        // after its error text has been read.
        if (audio)
            audio_object_destroy(audio);
        audio = nullptr;
        soundFailed = true;
        log(QStringLiteral("Speech is off: no sound output could be opened (%1).").arg(reason));
        return false;
    }

    // Where finished speech is reported: an object of the main thread.
    QObject *context()
    {
        if (!contextObject)
            contextObject = new QObject(QCoreApplication::instance());
        return contextObject;
    }

    void setSoundDevice(const QString &device)
    {
        // Ends the playing thread before the audio object it uses is closed. The new device is
        // opened by the next speech, not here.
        cutOff();
        if (audio) {
            audio_object_close(audio);
            audio_object_destroy(audio);
            audio = nullptr;
        }
        soundDevice = device;
        soundFailed = false;
    }

    QVSpeechEngine::Output output = QVSpeechEngine::Output::sound;
    // Cleared by an engine that goes away while it speaks.
    QVSpeechEngine *speaker = nullptr;
    QList<QVSpeechEngine::Utterance> memory;
    std::function<void(const QString &)> logHandler;

private:
    bool initialized = false;
    bool synthesizerReady = false;
    int sampleRate = 22050;
    QString currentVoice;
    // Raised by every start and by every cut-off, so a number once given out matches only while
    // its utterance is current.
    quint64 utteranceId = 0;
    audio_object *audio = nullptr;
    bool soundFailed = false;
    QString soundDevice;
    std::thread player;
    std::atomic<bool> cancel = false;
    QPointer<QObject> contextObject;
};

} // namespace

void QVSpeechEngine::setOutput(Output output)
{
    // The old output must still be set here, because cutOff looks at it to decide whether to join
    // the thread or to mark the entry in memory.
    SpeechBackend::shared().cutOff();
    SpeechBackend::shared().output = output;
}

void QVSpeechEngine::setSoundDevice(const QString &device)
{
    SpeechBackend::shared().setSoundDevice(device);
}

QVSpeechEngine::Output QVSpeechEngine::output()
{
    return SpeechBackend::shared().output;
}

QList<QVSpeechEngine::Utterance> QVSpeechEngine::spokenInMemory()
{
    return SpeechBackend::shared().memory;
}

void QVSpeechEngine::clearSpokenInMemory()
{
    SpeechBackend::shared().memory.clear();
}

qint64 QVSpeechEngine::now()
{
    // The clock starts at the first call, and the 1 added below keeps that first reading from
    // being 0.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed() + 1;
}

void QVSpeechEngine::setLogHandler(std::function<void(const QString &)> handler)
{
    SpeechBackend::shared().logHandler = std::move(handler);
}

bool QVSpeechEngine::isAnySpeaking()
{
    return SpeechBackend::shared().speaker != nullptr;
}

QVector<qint16> QVSpeechEngine::synthesize(const QString &text, const QString &voice)
{
    return SpeechBackend::shared().synthesize(text, voice);
}

QVSpeechEngine::QVSpeechEngine()
{
    // The shared synthesizer is made first, so that it outlives engines kept in statics.
    SpeechBackend::shared();
}

QVSpeechEngine::~QVSpeechEngine()
{
    // Without this the backend would keep a pointer to a destroyed engine and call its finished
    // handler when the speech ends.
    stop();
}

bool QVSpeechEngine::speak(const QString &text)
{
    return SpeechBackend::shared().speak(this, text);
}

void QVSpeechEngine::stop()
{
    // cutOff silences whichever engine is speaking, so the check keeps one engine from stopping
    // another's speech.
    if (isSpeaking())
        SpeechBackend::shared().cutOff();
}

bool QVSpeechEngine::isSpeaking() const
{
    return SpeechBackend::shared().speaker == this;
}
