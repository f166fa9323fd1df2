// A token inside text: a title drawn as a rounded pill in the text selection's colour, one
// character of the text that copies as plain text (its pasteboard string, else its title). It is
// the handler of the text object that carries the token; the token's title, tag, font and
// pasteboard string are properties of that object's character format.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTextObjectInterface>

class QTextCursor;
class QTextDocument;
class QTextEdit;

struct QVPopUpButtonToken
{
    QString title;
    qint64 tag = 0;
    QFont font;
    // Null copies the title.
    QString pasteboardString;
};

class QVPopUpButtonTextAttachmentCell : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 2;
    static constexpr int titleProperty = QTextFormat::UserProperty + 10;
    static constexpr int tagProperty = QTextFormat::UserProperty + 11;
    static constexpr int fontProperty = QTextFormat::UserProperty + 12;
    static constexpr int pasteboardStringProperty = QTextFormat::UserProperty + 13;

    // Draws the tokens of `view`'s document; their look follows the view's focus and selection.
    explicit QVPopUpButtonTextAttachmentCell(QTextEdit *view);

    static void insertToken(QTextCursor &cursor, const QVPopUpButtonToken &token);
    // The token a character format carries; nothing for another format.
    static std::optional<QVPopUpButtonToken> tokenOfFormat(const QTextFormat &format);
    // What copying the token gives: its pasteboard string, or its title when it has none.
    static QString pasteboardText(const QVPopUpButtonToken &token);

    // (title width + title height + 4, title height).
    static QSizeF cellSize(const QVPopUpButtonToken &token);
    // (0, the font's descender rounded away from zero), the descender counted below the baseline
    // as negative; (0, 0) for an empty title.
    static QPointF cellBaselineOffset(const QVPopUpButtonToken &token);
    static double roundedAwayFromZero(double value);

    // Whether the token at `position` shows as selected: the view has the focus in the active
    // window and the position lies in its selection.
    bool isTokenSelected(int position) const;

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &frame, QTextDocument *document, int positionInDocument,
                    const QTextFormat &format) override;

private:
    QPointer<QTextEdit> textView;
};
