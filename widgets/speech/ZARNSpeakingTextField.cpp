#include "widgets/speech/ZARNSpeakingTextField.h"

#include "foundation/text/TLMLocalized.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

namespace {

// The text that an edit from `from` to `to` put in: what lies between the part both share at the
// start and the part both share at the end. Empty for a deletion.
QString insertedText(const QString &from, const QString &to)
{
    qsizetype start = 0;
    const qsizetype shorter = std::min(from.size(), to.size());
    while (start < shorter && from[start] == to[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && from[from.size() - 1 - end] == to[to.size() - 1 - end])
        ++end;
    return to.mid(start, to.size() - start - end);
}

} // namespace

ZARNSpeakingTextField::ZARNSpeakingTextField(QWidget *parent) : QLineEdit(parent)
{
    retry.setSingleShot(true);
    retry.setInterval(100);
    connect(&retry, &QTimer::timeout, this, &ZARNSpeakingTextField::speakNextItem);
    // An edit by the user is announced before the new text is; what was there before is kept
    // from the announcement of every change, the program's own included.
    connect(this, &QLineEdit::textEdited, this, &ZARNSpeakingTextField::textWasEdited);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &now) { before = now; });
}

QVSpeechEngine &ZARNSpeakingTextField::speechSynthesizer()
{
    // The shared queue routes the speech layer's log lines into the program's log.
    static QVSpeechEngine &engine = []() -> QVSpeechEngine & {
        ZARNSpeechSynthesizer::shared();
        static QVSpeechEngine fields;
        return fields;
    }();
    return engine;
}

void ZARNSpeakingTextField::textWasEdited(const QString &now)
{
    const QString inserted = insertedText(before, now);
    before = now;
    if (!speaking || inserted.isEmpty() || !speakable.contains(inserted))
        return;
    if (inserted == QStringLiteral("."))
        addItemToSpeak(TLMLocalized("point"));
    else if (inserted == QStringLiteral(","))
        addItemToSpeak(TLMLocalized("comma"));
    else
        addItemToSpeak(inserted);
    speakNextItem();
}

void ZARNSpeakingTextField::addItemToSpeak(const QString &text)
{
    if (!text.isEmpty())
        queue.append(text);
}

void ZARNSpeakingTextField::speakNextItem()
{
    if (queue.isEmpty())
        return;
    if (!QVSpeechEngine::isAnySpeaking()) {
        speechSynthesizer().speak(queue.takeFirst());
        if (queue.isEmpty())
            return;
    }
    if (!retry.isActive())
        retry.start();
}
