/*
 * Collects errors and nested error scopes into trees, mostly through one controller per thread.
 * Opening a scope puts it in the innermost open list and on a stack; errors added by name or title
 * then go inside it until it is ended, and an ended scope stays in the tree. Descriptions come
 * from a table read once, copied into each controller and extended there. One mutex guards the
 * default master error, the map of controllers and the display handler; a controller's own lists
 * have no lock. Displaying passes the whole controller to the installed handler.
 */
#include "foundation/diagnostics/QVErrorController.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "platform/QVPropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QThread>

#include <map>
#include <mutex>

namespace {

const QString kErrors = QStringLiteral("errors");
// Serves both as the scope name that callers ask for and as the key that marks the entry made for
// it.
const QString kInvisibleErrorScope = QStringLiteral("invisibleErrorScope");
const QString kErrorsTablePath = QStringLiteral(":/errors.plist");

// The title is translated when the map is built, so a translator installed later does not change a
// map already stored.
QVariantMap builtInMasterError()
{
    const QString format =
        QCoreApplication::translate("QuorvexKit", "%@ encountered the following error(s):");
    return {{QStringLiteral("log"), true},
            {QStringLiteral("title"), QVFormat(format, QStringLiteral("Tallomir"))}};
}

// The mutex guards the three other fields. The controller's constructor locks it too, so no
// controller may be constructed while it is held.
struct ClassState
{
    std::mutex mutex;
    QVariantMap defaultMasterError = builtInMasterError();
    std::map<QThread *, std::unique_ptr<QVErrorController>> controllers;
    QVErrorController::DisplayHandler displayHandler;
};

ClassState &classState()
{
    // Never destroyed: threads that end during the process's exit still remove their controllers.
    static ClassState *state = new ClassState;
    return *state;
}

// The first item of `choices` that has `key` and whose version range holds the running system.
std::optional<QString> choiceForRunningSystem(const QVariant &choices, const QString &key)
{
    const QVOperatingSystemVersionValue running = QVOperatingSystemVersion();
    const QString runningText = QVStringFromOperatingSystemVersion(running);
    // The first fitting choice wins, so the order in the table matters. A missing list converts to
    // an empty one and gives no choice.
    for (const QVariant &item : choices.toList()) {
        const QVariantMap choice = item.toMap();
        if (!choice.contains(key))
            continue;
        // A missing bound is filled so that it does not exclude: "0" below, and the running
        // version itself above. On 12.3, a choice with minimum 13 is passed over and a later one
        // without bounds is taken.
        const auto minimum = QVOperatingSystemVersionFromString(
            choice.value(QStringLiteral("minOSVersion"), QStringLiteral("0")).toString());
        const auto maximum = QVOperatingSystemVersionFromString(
            choice.value(QStringLiteral("maxOSVersion"), runningText).toString());
        if (QVOperatingSystemVersionIsGreaterOrEqual(running, minimum) &&
            QVOperatingSystemVersionIsLessOrEqual(running, maximum))
            return choice.value(key).toString();
    }
    return std::nullopt;
}

void mergeDescriptions(QVariantMap &table, const QVariant &descriptions, bool isErrors)
{
    // A table without the wanted key yields an invalid variant, which ends here and leaves the
    // descriptions as they were.
    if (descriptions.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = descriptions.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariantMap description = it.value().toMap();
        // addErrorNamed copies the description into the entry, so the name has to be part of it;
        // the table's key stands in when it is not.
        if (isErrors && !description.contains(QStringLiteral("name")))
            description.insert(QStringLiteral("name"), it.key());
        // A fitting choice overrides the plain title; when none fits, the plain title stays. This
        // is settled once, at merging, and not again for each error.
        if (auto title =
                choiceForRunningSystem(description.value(QStringLiteral("titles")), QStringLiteral("title")))
            description.insert(QStringLiteral("title"), *title);
        if (isErrors) {
            if (auto message = choiceForRunningSystem(description.value(QStringLiteral("messages")),
                                                      QStringLiteral("message")))
                description.insert(QStringLiteral("message"), *message);
        }
        // Replaces an earlier description with the same key as a whole; fields of the old one are
        // not carried over.
        table.insert(it.key(), description);
    }
}

// Writes a logged entry: its title, its message when asked, and each non-empty details line.
void logEntry(const QVErrorEntry &entry, bool withMessage)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is not read
    // as a placeholder.
    QVLog(QStringLiteral("%@"), entry.title());
    if (withMessage && !entry.message().isEmpty())
        QVLog(QStringLiteral("\t%@"), entry.message());
    const QStringList lines = entry.details().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.isEmpty())
            QVLog(QStringLiteral("\t%@"), line);
    }
}

// Searches depth first for the entry itself, including the root. The scope test must come before
// the list is dereferenced, since a plain error has none.
bool treeHoldsEntry(const QVErrorEntryRef &tree, const QVErrorEntryRef &entry)
{
    if (tree == entry)
        return true;
    if (!tree->isScope())
        return false;
    return std::any_of(tree->errors->cbegin(), tree->errors->cend(),
                       [&](const QVErrorEntryRef &child) { return treeHoldsEntry(child, entry); });
}

// Flattens a tree to its plain errors in depth-first order, leaving the scopes out. A scope
// holding A and a scope with B gives A, B; an empty scope gives nothing.
void collectActualErrors(const QVErrorEntryRef &entry, QVErrorEntryList &into)
{
    if (!entry->isScope()) {
        into.append(entry);
        return;
    }
    for (const QVErrorEntryRef &child : *entry->errors)
        collectActualErrors(child, into);
}

// The program's own errors and error scopes, read once: every thread's controller starts from
// them, and a thread made for one piece of work (a check aside, a sync) would otherwise read and
// parse the whole table again before its first error.
struct BaseDescriptions
{
    QVariantMap errors;
    QVariantMap scopes;
};

const BaseDescriptions &programBaseDescriptions()
{
    // Initializing a local static is thread-safe in C++, so threads arriving together wait for one
    // read.
    static const BaseDescriptions descriptions = [] {
        BaseDescriptions read;
        QFile file(kErrorsTablePath);
        // A table that cannot be opened leaves both maps empty for the rest of the process, since
        // the initializer does not run again.
        if (!file.open(QIODevice::ReadOnly))
            return read;
        const QVariantMap table = QVPropertyListFromData(file.readAll()).toMap();
        mergeDescriptions(read.errors, table.value(kErrors), true);
        mergeDescriptions(read.scopes, table.value(QStringLiteral("errorScopes")), false);
        return read;
    }();
    return descriptions;
}

} // namespace

QVErrorController::QVErrorController()
{
    {
        // The lock covers only this copy, so the table is not read and parsed while other threads
        // wait for the mutex.
        std::lock_guard lock(classState().mutex);
        m_masterError = classState().defaultMasterError;
    }
    const BaseDescriptions &base = programBaseDescriptions();
    // Qt's maps are copied on write, so this is cheap, and descriptions added later change this
    // controller alone.
    m_baseErrors = base.errors;
    m_baseErrorScopes = base.scopes;
}

QVErrorController &QVErrorController::sharedErrorController()
{
    // Stands apart from the per-thread map: its errors do not show up in the controller of any
    // thread.
    static QVErrorController controller;
    return controller;
}

QVErrorController &QVErrorController::errorControllerForThread(QThread *thread)
{
    ClassState &state = classState();
    std::unique_lock lock(state.mutex);
    auto found = state.controllers.find(thread);
    if (found != state.controllers.end())
        return *found->second;
    // The constructor locks the same mutex, which is not recursive, so making the controller under
    // the lock would deadlock.
    lock.unlock();
    auto controller = std::make_unique<QVErrorController>();
    lock.lock();
    // Another thread may have made this thread's controller meanwhile; the first one made stays.
    auto [entry, inserted] = state.controllers.emplace(thread, std::move(controller));
    QVErrorController &result = *entry->second;
    // Only the call that inserted goes on to connect, so each stored controller has one connection
    // that removes it.
    if (!inserted)
        return result;
    // A thread's controller lives as long as the thread.
    QObject::connect(thread, &QObject::destroyed, [thread] {
        std::lock_guard guard(classState().mutex);
        // The pointer is used only as a key here. Without the removal, a later QThread at the same
        // address would be given the old thread's errors. References to the controller end with
        // this call.
        classState().controllers.erase(thread);
    });
    return result;
}

QVErrorController &QVErrorController::errorControllerForMainThread()
{
    // Before the application object exists, the calling thread stands in for the main thread.
    return errorControllerForThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread()
                                                                 : QThread::currentThread());
}

QVErrorController &QVErrorController::errorControllerForCurrentThread()
{
    return errorControllerForThread(QThread::currentThread());
}

void QVErrorController::setDefaultMasterError(const std::optional<QVariantMap> &entry)
{
    std::lock_guard lock(classState().mutex);
    // No entry brings back the built-in one. Controllers copy the default when they are made, so
    // existing ones keep theirs.
    classState().defaultMasterError = entry ? *entry : builtInMasterError();
}

QVariantMap QVErrorController::defaultMasterError()
{
    std::lock_guard lock(classState().mutex);
    return classState().defaultMasterError;
}

// Looks for a plain error at any depth. Nested scopes that are all empty do not count, and a null
// or plain entry gives false.
bool QVErrorController::errorScopeContainsError(const QVErrorEntryRef &scope)
{
    if (!scope || !scope->isScope())
        return false;
    for (const QVErrorEntryRef &child : *scope->errors) {
        if (!child->isScope() || errorScopeContainsError(child))
            return true;
    }
    return false;
}

std::optional<QVariantMap> QVErrorController::errorScopeNamed(const QString &name)
{
    // Asks the calling thread's controller, so scopes added only to another thread's controller
    // are not found.
    return errorControllerForCurrentThread().errorScopeDescriptionNamed(name);
}

void QVErrorController::setDisplayHandler(DisplayHandler handler)
{
    // The handler is shared by all controllers; a display already under way keeps the copy it
    // took.
    std::lock_guard lock(classState().mutex);
    classState().displayHandler = std::move(handler);
}

void QVErrorController::addBaseErrors(const QVariant &descriptions)
{
    mergeDescriptions(m_baseErrors, descriptions, true);
}

void QVErrorController::addBaseErrorScopes(const QVariant &descriptions)
{
    mergeDescriptions(m_baseErrorScopes, descriptions, false);
}

std::optional<QVariantMap> QVErrorController::errorNamed(const QString &name) const
{
    if (name.isNull() || !m_baseErrors.contains(name))
        return std::nullopt;
    return m_baseErrors.value(name).toMap();
}

std::optional<QVariantMap> QVErrorController::errorScopeDescriptionNamed(const QString &name) const
{
    if (name.isNull() || !m_baseErrorScopes.contains(name))
        return std::nullopt;
    return m_baseErrorScopes.value(name).toMap();
}

// Relies on every scope on the stack having its list set, which the begin methods do before
// openScope. Use the reference at once, before the stack or the lists change.
QVErrorEntryList &QVErrorController::innermostList()
{
    return m_errorScopes.isEmpty() ? m_errors : *m_errorScopes.last()->errors;
}

void QVErrorController::insertError(const QVErrorEntryRef &entry)
{
    // Errors go to the front while scopes are appended. Adding A, opening and ending scope S, then
    // adding B gives the order B, A, S.
    innermostList().prepend(entry);
}

QVErrorEntryRef QVErrorController::openScope(const QVErrorEntryRef &scope)
{
    // Must come before the push: innermostList reads the stack, so in the other order the scope
    // would be put into its own list.
    innermostList().append(scope);
    m_errorScopes.append(scope);
    return scope;
}

QVErrorEntryRef QVErrorController::beginErrorScope(const QString &name, const QString &details)
{
    QVErrorEntryRef scope;
    // Needs no description in the table, and details passed with this name are not stored.
    if (name == kInvisibleErrorScope) {
        scope = QVErrorEntry::make({{kInvisibleErrorScope, QString(QLatin1String(""))}});
    } else {
        const std::optional<QVariantMap> description = errorScopeDescriptionNamed(name);
        if (!description) {
            QVLog(QStringLiteral("QVErrorController is missing a description for error scope %@"), name);
            QVLog(QStringLiteral("Couldn't begin error scope named %@"), name);
            return nullptr;
        }
        scope = QVErrorEntry::make(*description);
        // Empty details leave those of the description, if it has some, in place.
        if (!details.isEmpty())
            scope->values.insert(QStringLiteral("details"), details);
    }
    // Makes the entry a scope, even while it holds nothing.
    scope->errors = QVErrorEntryList();
    return openScope(scope);
}

QVErrorEntryRef QVErrorController::beginErrorScopeWithTitle(const QString &title, const QString &message,
                                                            const QString &details)
{
    // Only a missing title opens nothing: a caller that ends the scope it got must never end its
    // parent instead.
    if (title.isNull())
        return nullptr;
    QVErrorEntryRef scope = QVErrorEntry::make({{QStringLiteral("title"), title}});
    if (!message.isEmpty())
        scope->values.insert(QStringLiteral("message"), message);
    if (!details.isEmpty())
        scope->values.insert(QStringLiteral("details"), details);
    scope->errors = QVErrorEntryList();
    return openScope(scope);
}

QVErrorEntryRef QVErrorController::beginInvisibleErrorScope()
{
    return beginErrorScope(kInvisibleErrorScope);
}

void QVErrorController::endErrorScope(const QVErrorEntryRef &scope)
{
    // Null ends the innermost open scope, so a null from a begin method that opened nothing should
    // not be passed on to here.
    if (!scope) {
        if (!m_errorScopes.isEmpty())
            m_errorScopes.removeLast();
        return;
    }
    // Ending a scope also ends those opened inside it: with A, B, C open, ending B leaves only A.
    // A scope that is no longer open is not found, and nothing happens.
    const qsizetype index = m_errorScopes.indexOf(scope);
    if (index >= 0)
        m_errorScopes.resize(index);
}

QVErrorEntryRef QVErrorController::addErrorNamed(const QString &name, const QString &details)
{
    const QString errorName = name.isNull() ? QStringLiteral("Unknown Error") : name;
    const std::optional<QVariantMap> description = errorNamed(errorName);
    // A name without a description still gives an entry, titled with the name itself. Such an
    // entry is not written to the log, whose test below asks for a description.
    QVErrorEntryRef entry = QVErrorEntry::make(
        description ? *description
                    : QVariantMap{{QStringLiteral("name"), errorName}, {QStringLiteral("title"), errorName}});
    if (!details.isEmpty())
        entry->values.insert(QStringLiteral("details"), details);
    insertError(entry);
    // Details are already stored at this point, so they are logged too; the message is left out.
    if (description && entry->log())
        logEntry(*entry, false);
    return entry;
}

QVErrorEntryRef QVErrorController::addErrorWithTitle(const QString &title, const QString &message,
                                                     const QString &details, const QVariant &icon, bool log)
{
    // Empty arguments are left out instead of being stored as empty values, so only what the
    // caller gave is present in the entry.
    QVErrorEntryRef entry = QVErrorEntry::make({{QStringLiteral("log"), log}});
    if (!title.isEmpty())
        entry->values.insert(QStringLiteral("title"), title);
    if (!message.isEmpty())
        entry->values.insert(QStringLiteral("message"), message);
    if (!details.isEmpty())
        entry->values.insert(QStringLiteral("details"), details);
    if (icon.isValid())
        entry->values.insert(QStringLiteral("icon"), icon);
    insertError(entry);
    if (log)
        logEntry(*entry, true);
    return entry;
}

void QVErrorController::addErrors(const QVErrorEntryList &entries)
{
    // Goes to the top level even while a scope is open, and keeps the given order, unlike errors
    // added one at a time.
    m_errors.append(entries);
}

void QVErrorController::setMasterError(const QString &name)
{
    // An unknown name leaves the master error empty; it does not bring back the default one.
    m_masterError = errorNamed(name).value_or(QVariantMap());
}

void QVErrorController::setErrors(const QVErrorEntryList &entries)
{
    // Also closes all open scopes, so errors added afterwards go to the top level.
    removeAllErrors();
    addErrors(entries);
}

void QVErrorController::removeAllErrors()
{
    m_errors.clear();
    // Without this, new errors would go on collecting in a scope that is no longer in the list.
    m_errorScopes.clear();
}

void QVErrorController::removeErrors(const QVErrorEntryList &entries)
{
    if (entries.isEmpty())
        return;
    // An open scope inside a removed entry would collect into a tree that is gone.
    for (qsizetype index = 0; index < m_errorScopes.size(); ++index) {
        const QVErrorEntryRef &scope = m_errorScopes[index];
        if (std::any_of(entries.cbegin(), entries.cend(),
                        [&](const QVErrorEntryRef &entry) { return treeHoldsEntry(entry, scope); })) {
            // The stack runs from the outermost scope inwards, so the first hit is the outermost
            // one affected. The scopes after it lie inside it and have to close as well.
            m_errorScopes.resize(index);
            break;
        }
    }
    // Only top-level entries are matched here; the trees below them are not searched.
    m_errors.removeIf([&](const QVErrorEntryRef &entry) { return entries.contains(entry); });
}

QVErrorEntryList QVErrorController::takeErrors()
{
    QVErrorEntryList taken = std::move(m_errors);
    // Puts the moved-from list into a known empty state and closes the open scopes, whose trees
    // now belong to the caller.
    removeAllErrors();
    return taken;
}

QVErrorEntryList QVErrorController::actualErrors(const QVErrorEntryRef &entry) const
{
    QVErrorEntryList result;
    // A null entry stands for everything the controller holds; otherwise only the given tree is
    // flattened.
    if (entry) {
        collectActualErrors(entry, result);
    } else {
        for (const QVErrorEntryRef &item : m_errors)
            collectActualErrors(item, result);
    }
    return result;
}

// Stops at the first plain error found, without building the list that actualErrors would. Scopes
// that hold no error do not count.
bool QVErrorController::hasActualErrors() const
{
    for (const QVErrorEntryRef &item : m_errors) {
        if (!item->isScope() || errorScopeContainsError(item))
            return true;
    }
    return false;
}

bool QVErrorController::containsErrorNamed(const QString &name) const
{
    // The flattened list includes errors inside scopes at any depth; the names of scopes are not
    // compared.
    const QVErrorEntryList all = actualErrors();
    return std::any_of(all.cbegin(), all.cend(), [&](const QVErrorEntryRef &e) { return e->name() == name; });
}

void QVErrorController::displayErrorsForParentWindow(QObject *parentWindow)
{
    DisplayHandler handler;
    {
        std::lock_guard lock(classState().mutex);
        // The handler is copied and then called without the lock, since asking for a thread's
        // controller inside it would lock the same mutex and deadlock.
        handler = classState().displayHandler;
    }
    // Without a handler nothing is shown, and the collected errors stay where they are.
    if (handler)
        handler(*this, parentWindow);
}
