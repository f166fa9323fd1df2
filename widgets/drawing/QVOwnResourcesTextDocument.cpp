/*
 * Chooses rich or plain text by its content, then answers the document's resource requests itself.
 * A name must pass isOwnResource before loadResource opens it; a refused or unreadable one gives
 * an invalid variant and is not handed on to QTextDocument's own lookup.
 */
#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QFile>
#include <QImage>
#include <QUrl>

std::unique_ptr<QTextDocument>
QVOwnResourcesTextDocument::withAttributedString(const QString &attributedString)
{
    auto document = std::make_unique<QVOwnResourcesTextDocument>();
    if (Qt::mightBeRichText(attributedString))
        document->setHtml(attributedString);
    else
        document->setPlainText(attributedString);
    return document;
}

bool QVOwnResourcesTextDocument::isOwnResource(const QUrl &name)
{
    return name.scheme() == QLatin1String("qrc") ||
           (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")));
}

QVariant QVOwnResourcesTextDocument::loadResource(int type, const QUrl &name)
{
    if (!isOwnResource(name))
        return QVariant();
    // QFile knows compiled-in resources by a leading colon, so "qrc:/a.png" is opened as
    // ":/a.png"; a name without a scheme already has it.
    QFile file(name.scheme().isEmpty() ? name.path() : QLatin1Char(':') + name.path());
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray data = file.readAll();
    if (type == QTextDocument::ImageResource) {
        QImage image;
        if (image.loadFromData(data))
            return image;
        return QVariant();
    }
    return data;
}
