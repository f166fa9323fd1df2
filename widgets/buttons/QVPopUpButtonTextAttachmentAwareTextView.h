// A text view that holds tokens (QVPopUpButtonTextAttachmentCell): pasted token data becomes a
// token again, plain text its delegate recognises becomes the delegate's token, and everything
// else is pasted as plain text. Copying gives plain text, each token as its pasteboard string or
// title.
//
// Token data, of the type tokenMimeType, is a property list: a dictionary with a string "title"
// and an integer "tag". It comes from outside the program, so anything else is not made a token.
#pragma once

#include "widgets/buttons/QVPopUpButtonTextAttachmentCell.h"

#include <QTextEdit>

#include <optional>

class QVPopUpButtonTextAttachmentAwareTextView;

// Optional: a token for a pasted plain text, or nothing.
class QVPopUpButtonTextAttachmentAwareTextViewDelegate
{
public:
    virtual ~QVPopUpButtonTextAttachmentAwareTextViewDelegate() = default;
    virtual std::optional<QVPopUpButtonToken>
    textViewAttachmentCellForString(QVPopUpButtonTextAttachmentAwareTextView *view,
                                    const QString &string) = 0;
};

class QVPopUpButtonTextAttachmentAwareTextView : public QTextEdit
{
    Q_OBJECT
public:
    static const QString tokenMimeType;
    // The font of pasted tokens: the system font at 13 points.
    static QFont tokenFont();

    explicit QVPopUpButtonTextAttachmentAwareTextView(QWidget *parent = nullptr);

    // Not owned.
    void setDelegate(QVPopUpButtonTextAttachmentAwareTextViewDelegate *delegate) { textDelegate = delegate; }
    QVPopUpButtonTextAttachmentCell *attachmentCell() const { return cell; }

    // The token a property-list payload describes; nothing unless it is a dictionary with a string
    // "title" and an integer "tag".
    static std::optional<QVPopUpButtonToken> tokenFromPayload(const QByteArray &payload);
    // The plain text of a range of the document, tokens as their pasteboard text.
    QString plainTextWithTokens(int start, int end) const;
    // The document position of the token under a viewport point; -1 when none is there.
    int tokenPositionAt(const QPoint &viewportPoint) const;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    // A press on a token selects it, like a character, and a drag then carries it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVPopUpButtonTextAttachmentAwareTextViewDelegate *textDelegate = nullptr;
    QVPopUpButtonTextAttachmentCell *cell = nullptr;
    int pressedToken = -1;
    bool movedSincePress = false;
};
