// A text view that shows a grey placeholder while it is empty: the rich one when set, else the plain
// one in light grey in the view's font. It redraws when its text becomes empty or stops being
// empty, and only then for the placeholder's sake.
#pragma once

#include <QTextEdit>

class QVTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit QVTextView(QWidget *parent = nullptr);

    QString placeholderString() const { return plain; }
    // A null text clears it. Both setters record the current text length.
    void setPlaceholderString(const QString &placeholder);
    // Rich text (HTML).
    QString attributedPlaceholderString() const { return attributed; }
    void setAttributedPlaceholderString(const QString &placeholder);
    quint64 placeholderLastTextLength() const { return lastTextLength; }
    // How many times a change of text asked for the whole view to be redrawn.
    int placeholderRedrawCount() const { return redraws; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void didChangeText();
    quint64 textLength() const;

    QString plain;
    QString attributed;
    quint64 lastTextLength = 0;
    int redraws = 0;
};
