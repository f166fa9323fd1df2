// A text field that speaks what the user types, when speaking is on: a typed or pasted text that
// occurs within the speakable characters is spoken, "." as the word "point" and "," as "comma";
// letters, other pasted text and deletions say nothing. Texts wait in a queue while the program
// is speaking and are spoken in order once it is silent. Whether another program is speaking
// cannot be known here, so the field waits only for the program's own speech.
#pragma once

#include "platform/QVSpeechEngine.h"

#include <QLineEdit>
#include <QStringList>
#include <QTimer>

class ZARNSpeakingTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZARNSpeakingTextField(QWidget *parent = nullptr);

    bool speaks() const { return speaking; }
    void setSpeaks(bool speaks) { speaking = speaks; }
    QString speakableCharacters() const { return speakable; }
    void setSpeakableCharacters(const QString &characters) { speakable = characters; }

    // Queues a text; nothing for an empty one.
    void addItemToSpeak(const QString &text);
    // Speaks the first queued text when the program is silent, and looks again after 0.1 seconds
    // while texts wait.
    void speakNextItem();
    QStringList itemsToSpeak() const { return queue; }

    // The speech of all speaking fields, apart from the shared speech queue's.
    static QVSpeechEngine &speechSynthesizer();

private:
    void textWasEdited(const QString &now);

    bool speaking = false;
    QString speakable;
    QStringList queue;
    QString before;
    QTimer retry;
};
