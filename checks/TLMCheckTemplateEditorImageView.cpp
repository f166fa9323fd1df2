/*
 * Accepts a picture as image data or as a local file, shows it and emits imageChanged() once it is
 * in place, so a listener already sees the new one.
 */
#include "checks/TLMCheckTemplateEditorImageView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

TLMCheckTemplateEditorImageView::TLMCheckTemplateEditorImageView(QWidget *parent) : ZARNImageView(parent)
{
    setAcceptDrops(true);
}

bool TLMCheckTemplateEditorImageView::takeImageFile(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    setImage({image});
    Q_EMIT imageChanged();
    return true;
}

void TLMCheckTemplateEditorImageView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Only the first address is looked at and no file is opened yet; whether a file holds a
    // picture shows at the drop.
    if (data->hasImage() ||
        (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()))
        event->acceptProposedAction();
}

void TLMCheckTemplateEditorImageView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            setImage({image});
            Q_EMIT imageChanged();
            event->acceptProposedAction();
        }
        return;
    }
    // Files are tried in order and the first that loads wins; takeImageFile() emits the signal
    // itself.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && takeImageFile(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
}
