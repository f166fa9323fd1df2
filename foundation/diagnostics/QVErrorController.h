// Error scopes: the program's one channel for failures that reach the user. Failing code adds a
// named error to its own thread's controller, inside nested scopes that say what the program was
// doing; the operation that started the work then shows what was collected and clears it. Texts
// of errors and scopes come from the errors table (":/errors.plist"), one text per system-version
// range.
//
// Each thread has its own controller (errorControllerForCurrentThread); none is shared between
// threads, so the controller has no locks. The error window is not part of this class: it is
// installed with setDisplayHandler, which displayErrorsForParentWindow calls on the asking thread;
// the window takes a worker's entries over at once and shows them later on the main thread.
#pragma once

#include "foundation/diagnostics/QVErrorEntry.h"

#include <QVariant>

#include <functional>

class QObject;
class QThread;
class QVError;

class QVErrorController
{
public:
    // Reads the errors table; an unreadable table leaves the tables empty.
    QVErrorController();

    static QVErrorController &sharedErrorController();
    static QVErrorController &errorControllerForThread(QThread *thread);
    static QVErrorController &errorControllerForMainThread();
    static QVErrorController &errorControllerForCurrentThread();

    // The heading entry that controllers made afterwards start with; nullopt restores the default.
    static void setDefaultMasterError(const std::optional<QVariantMap> &entry);
    static QVariantMap defaultMasterError();

    // true when the scope holds an actual error at any depth.
    static bool errorScopeContainsError(const QVErrorEntryRef &scope);
    // The calling thread's scope description of that name.
    static std::optional<QVariantMap> errorScopeNamed(const QString &name);

    // Shows a controller's errors for a parent window (null: no parent). Installed by the window.
    using DisplayHandler = std::function<void(QVErrorController &controller, QObject *parentWindow)>;
    static void setDisplayHandler(DisplayHandler handler);

    void setErrorIcon(const QVariant &icon) { m_errorIcon = icon; }
    QVariant errorIcon() const { return m_errorIcon; }

    // Descriptions by name; arguments that are not dictionaries are ignored.
    void addBaseErrors(const QVariant &descriptions);
    void addBaseErrorScopes(const QVariant &descriptions);
    std::optional<QVariantMap> errorNamed(const QString &name) const;
    std::optional<QVariantMap> errorScopeDescriptionNamed(const QString &name) const;

    // Open scopes; each answers the scope (null when the name is unknown or the title null).
    [[nodiscard]] QVErrorEntryRef beginErrorScope(const QString &name, const QString &details = QString());
    [[nodiscard]] QVErrorEntryRef beginErrorScopeWithTitle(const QString &title,
                                                           const QString &message = QString(),
                                                           const QString &details = QString());
    QVErrorEntryRef beginInvisibleErrorScope();
    // Closes the scope and every scope opened after it; null closes the innermost.
    void endErrorScope(const QVErrorEntryRef &scope = nullptr);

    // A null name stands for "Unknown Error"; empty details are not kept.
    QVErrorEntryRef addErrorNamed(const QString &name, const QString &details = QString());
    QVErrorEntryRef addErrorWithTitle(const QString &title, const QString &message, const QString &details,
                                      const QVariant &icon, bool log);
    QVErrorEntryRef addErrorWithTitle(const QString &title, const QString &message, const QVariant &icon,
                                      bool log)
    {
        return addErrorWithTitle(title, message, QString(), icon, log);
    }
    void addErrors(const QVErrorEntryList &entries);

    // The heading becomes the description of that error; an unknown or null name removes it.
    void setMasterError(const QString &name);
    QVariantMap masterError() const { return m_masterError; }

    void setErrors(const QVErrorEntryList &entries);
    QVErrorEntryList errors() const { return m_errors; }
    void removeAllErrors();
    // Removes these top-level entries (and the open scopes inside them), keeping whatever was added
    // since they were taken: the error window clears only what it showed.
    void removeErrors(const QVErrorEntryList &entries);
    // The top-level list, handed over: the controller is left with no entries and no open scope.
    QVErrorEntryList takeErrors();

    // The actual errors under an entry, in list order; null: under the whole tree.
    QVErrorEntryList actualErrors(const QVErrorEntryRef &entry = nullptr) const;
    bool hasActualErrors() const;
    bool containsErrorNamed(const QString &name) const;

    void displayErrorsForParentWindow(QObject *parentWindow);

    // Details of failed file operations: the paths, their volume formats, the destination's and its
    // folder's permission letters ("rwa") and the error's text. A move's details are a copy's.
    static QString detailsForItemAt(const QString &path, const QVError *error = nullptr);
    static QString detailsForCopyItemAt(const QString &source, const QString &destination,
                                        const QVError *error = nullptr);
    static QString detailsForMoveItemAt(const QString &source, const QString &destination,
                                        const QVError *error = nullptr);

private:
    QVErrorEntryList &innermostList();
    void insertError(const QVErrorEntryRef &entry);
    QVErrorEntryRef openScope(const QVErrorEntryRef &scope);

    QVErrorEntryList m_errors;
    QVariantMap m_masterError;
    QVErrorEntryList m_errorScopes;
    QVariantMap m_baseErrorScopes;
    QVariantMap m_baseErrors;
    QVariant m_errorIcon;
};
