/*
 * Keeps the state of an open document: its file, its name, its count of changes and the window
 * controllers it owns. Adding a controller sets its link back to the document and removing it
 * clears that link, so the list and the links stay in step. Closing goes through the same removal,
 * one controller at a time, which lets an overriding class see each one leave. Edited state is a
 * signed count that changes and undos move in opposite directions.
 */
#include "platform/QVDocument.h"

#include "platform/QVDocumentWindowController.h"
#include "platform/QVFileModificationDate.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

QVDocument::~QVDocument() = default;

QString QVDocument::displayName() const
{
    // A name that was set wins over the file. Otherwise only the last extension is dropped:
    // "a.b.txt" shows as "a.b".
    if (!m_displayName.isEmpty())
        return m_displayName;
    if (m_fileURL.isEmpty())
        return defaultDraftName();
    // A package's name ends in its extension like a file's, whether or not the path ends in "/".
    return QFileInfo(m_fileURL.adjusted(QUrl::StripTrailingSlash).toLocalFile()).completeBaseName();
}

QString QVDocument::defaultDraftName() const
{
    return QCoreApplication::translate("QVDocument", "Untitled");
}

QList<QVDocumentWindowController *> QVDocument::windowControllers() const
{
    QList<QVDocumentWindowController *> controllers;
    for (const auto &controller : m_windowControllers)
        controllers.append(controller.get());
    return controllers;
}

void QVDocument::addWindowController(std::unique_ptr<QVDocumentWindowController> controller)
{
    if (!controller)
        return;
    controller->setDocument(this);
    m_windowControllers.push_back(std::move(controller));
}

std::unique_ptr<QVDocumentWindowController>
QVDocument::removeWindowController(QVDocumentWindowController *controller)
{
    const auto found = std::find_if(m_windowControllers.begin(), m_windowControllers.end(),
                                    [controller](const auto &owned) { return owned.get() == controller; });
    if (found == m_windowControllers.end())
        return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the controller the
    // caller is to receive.
    std::unique_ptr<QVDocumentWindowController> removed = std::move(*found);
    m_windowControllers.erase(found);
    removed->setDocument(nullptr);
    return removed;
}

void QVDocument::canCloseDocumentWithDelegate(const ShouldCloseHandler &shouldClose)
{
    if (shouldClose)
        shouldClose(this, true);
}

void QVDocument::close()
{
    // Walks a copy of the list, because each removal edits the original. The returned owner is
    // dropped at once, and that destroys the controller.
    for (QVDocumentWindowController *controller : windowControllers())
        removeWindowController(controller);
}

bool QVDocument::fileHasChangedSinceLastRecorded() const
{
    const std::optional<double> date = QVFileModificationDateAtPath(m_fileURL.toLocalFile());
    // A file whose date cannot be read counts as unchanged. The test is for inequality, so an
    // older date, as from a restored copy, counts as a change too.
    return date && *date != m_fileModificationDate;
}

void QVDocument::updateChangeCount(QVDocumentChangeType change)
{
    switch (change) {
    case QVDocumentChangeType::changeDone:
        ++m_changeCount;
        break;
    case QVDocumentChangeType::changeUndone:
        // May go below zero: undoing one change after a clear gives -1, which still counts as
        // edited, and redoing it returns to 0.
        --m_changeCount;
        break;
    case QVDocumentChangeType::changeCleared:
        m_changeCount = 0;
        break;
    }
}
