// A text document that loads only the program's own images. Styled text is built from HTML that
// may carry outside text (imported values, error details); an image or style sheet it names must
// never make the document read a file of the user's or go to the network while it lays out.
#pragma once

#include <QTextDocument>

#include <memory>

class QVOwnResourcesTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // The document of a styled (rich) or plain text, and the styled text of a document.
    static std::unique_ptr<QTextDocument> withAttributedString(const QString &attributedString);
    static QString attributedStringOf(const QTextDocument &document) { return document.toHtml(); }

    // Whether `name` is one of the program's compiled-in resources ("qrc:/…" or ":/…").
    static bool isOwnResource(const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
