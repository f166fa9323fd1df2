// The platform side of a window controller that shows a document: the document it belongs to and
// the title of its window. The window layer derives its controllers from it; the document keeps
// them in its list and owns them there.
#pragma once

#include <QString>

class QVDocument;

class QVDocumentWindowController
{
public:
    virtual ~QVDocumentWindowController() = default;

    // Not owned: the document owns its window controllers.
    QVDocument *document() const { return m_document; }
    virtual void setDocument(QVDocument *document) { m_document = document; }

    // The title of the controller's window.
    virtual QString windowTitle() const = 0;

private:
    QVDocument *m_document = nullptr;
};
