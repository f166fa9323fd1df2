// The fields of the template editor's inspector: the text of a Text element, and the picture of an
// Image element, which takes an image file dropped on it.
#pragma once

#include "widgets/images/ZARNImageView.h"

#include <QImage>
#include <QLineEdit>

class TLMCheckTemplateEditorTextElementField : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

class TLMCheckTemplateEditorEditableTextElementField : public TLMCheckTemplateEditorTextElementField
{
    Q_OBJECT
public:
    using TLMCheckTemplateEditorTextElementField::TLMCheckTemplateEditorTextElementField;
};

class TLMCheckTemplateEditorImageView : public ZARNImageView
{
    Q_OBJECT
public:
    explicit TLMCheckTemplateEditorImageView(QWidget *parent = nullptr);

    // The first representation of the shown image; a null image for none.
    QImage firstImage() const { return image().isEmpty() ? QImage() : image().first(); }
    // Shows the image of a file; false, showing nothing new, when the file holds no image.
    bool takeImageFile(const QString &path);

Q_SIGNALS:
    // The user put another picture in the well.
    void imageChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
