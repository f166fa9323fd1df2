// The document framework: what a document of the desktop platform is to the program. A document
// has a file location and a type, a display name, a list of window controllers that it owns, and
// class-level settings that say which of the framework's services it takes (autosaving, versions,
// concurrent reading, change tracking). Opening, saving-as, moving and closing are driven through
// it by the document controller; this class only keeps the state they share.
//
// The framework itself never saves, autosaves or keeps versions: the settings are answered to
// callers that ask, and a document that wants saving does it itself. Documents live on the main
// thread.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QVDocumentWindowController;

// The framework's answer for an operation that has already told the user what went wrong: the
// framework shows nothing of its own for it.
inline constexpr int QVUserCancelledErrorCode = 3072;
inline const QString QVDocumentErrorDomain = QStringLiteral("QVDocumentErrorDomain");

// How an operation of the framework failed; a default-made status is success.
struct QVDocumentStatus
{
    QString domain;
    int code = 0;
    QString description;

    bool isError() const { return code != 0; }
    bool isUserCancelled() const
    {
        return domain == QVDocumentErrorDomain && code == QVUserCancelledErrorCode;
    }
    static QVDocumentStatus userCancelled()
    {
        return {QVDocumentErrorDomain, QVUserCancelledErrorCode, QStringLiteral("The user cancelled.")};
    }
};

// The kinds of change the framework counts (`updateChangeCount`).
enum class QVDocumentChangeType { changeDone, changeUndone, changeCleared };

class QVDocument
{
public:
    QVDocument() = default;
    virtual ~QVDocument();
    QVDocument(const QVDocument &) = delete;
    QVDocument &operator=(const QVDocument &) = delete;

    // The document's file (a package folder counts as one file); empty for a document never saved.
    QUrl fileURL() const { return m_fileURL; }
    virtual void setFileURL(const QUrl &url) { m_fileURL = url; }
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }

    // The name set with setDisplayName when there is one; otherwise the file's name without its
    // extension, or the default draft name for a document without a file.
    virtual QString displayName() const;
    // An empty name goes back to the name made from the file.
    virtual void setDisplayName(const QString &name) { m_displayName = name; }
    // The name of a document that has no file yet.
    virtual QString defaultDraftName() const;

    // The window controllers, first one first; the document owns them.
    QList<QVDocumentWindowController *> windowControllers() const;
    // Takes the controller and tells it its document.
    void addWindowController(std::unique_ptr<QVDocumentWindowController> controller);
    // Hands the controller back (null when it is not the document's) and clears its document.
    virtual std::unique_ptr<QVDocumentWindowController>
    removeWindowController(QVDocumentWindowController *controller);
    // Called by the document controller once the document is made; a document adds its
    // controllers here.
    virtual void makeWindowControllers() {}
    // The name of the window layout the document's main window is made from.
    virtual QString windowNibName() const { return QString(); }

    // Closing. When a window of the document closes, the window layer asks whether the document
    // may close; `shouldClose` is called with the document and the answer. The framework has no
    // save question of its own, so it agrees at once; a document with conditions of its own may
    // answer later, or not call back at all when the close is off.
    using ShouldCloseHandler = std::function<void(QVDocument *document, bool shouldClose)>;
    virtual void canCloseDocumentWithDelegate(const ShouldCloseHandler &shouldClose);
    // Closes the document: every window controller is removed (through removeWindowController)
    // and destroyed.
    virtual void close();

    // Class-level settings; the framework's defaults are those of a document that takes none of
    // these services.
    virtual bool autosavesInPlace() const { return false; }
    virtual bool autosavesDrafts() const { return autosavesInPlace(); }
    virtual bool preservesVersions() const { return autosavesInPlace(); }
    virtual bool canConcurrentlyReadDocumentsOfType(const QString &) const { return false; }
    // Whether the file was changed by someone else since the document last read or wrote it: its
    // date is no longer the one recorded (setFileModificationDate, seconds since 1 January 2001).
    virtual bool fileHasChangedSinceLastRecorded() const;
    double fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(double date) { m_fileModificationDate = date; }

    // Change tracking: the document counts as edited while changes are done and not undone or
    // cleared.
    virtual void updateChangeCount(QVDocumentChangeType change);
    bool isDocumentEdited() const { return m_changeCount != 0; }

    // Whether the framework shows a failure to the user itself; not for one the user was told of.
    static bool shouldPresentStatus(const QVDocumentStatus &status)
    {
        return status.isError() && !status.isUserCancelled();
    }

private:
    QUrl m_fileURL;
    QString m_fileType;
    QString m_displayName;
    double m_fileModificationDate = 0;
    long long m_changeCount = 0;
    std::vector<std::unique_ptr<QVDocumentWindowController>> m_windowControllers;
};
