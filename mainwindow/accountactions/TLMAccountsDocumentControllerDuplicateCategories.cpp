// Categories with the same full name, found after every opening: a set spelled alike is merged at
// once into its first member; for sets that differ in letter case the user chooses the spelling
// to keep, or cancels and is asked again at the next opening. Each set is merged all or nothing;
// whenever anything was merged the document's modification date and its list of all categories
// follow, so that memory, the working database and the next opening agree.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/accountactions/TLMResolveDuplicateCategoriesController.h"
#include "store/document/TLMAccountsDocument.h"

#include <algorithm>

namespace {

TLMAccountsDocumentController::DuplicateCategoriesResolver &installedResolver()
{
    static TLMAccountsDocumentController::DuplicateCategoriesResolver resolver;
    return resolver;
}

QStringList runResolver(const QVariantMap &collisions)
{
    if (installedResolver())
        return installedResolver()(collisions);
    return TLMResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController()
        .runForCollisions(collisions);
}

// Neighbours of the sorted list whose full names are equal ignoring case, in runs of two or more.
QList<TLMAccountEntryCategoryList> duplicateGroups(const TLMAccountEntryCategoryList &sorted)
{
    QList<TLMAccountEntryCategoryList> groups;
    TLMAccountEntryCategoryList run;
    for (const auto &category : sorted) {
        if (!run.isEmpty() &&
            run.first()->fullName().compare(category->fullName(), Qt::CaseInsensitive) != 0) {
            if (run.size() >= 2)
                groups.append(run);
            run.clear();
        }
        run.append(category);
    }
    if (run.size() >= 2)
        groups.append(run);
    return groups;
}

bool isIdenticalGroup(const TLMAccountEntryCategoryList &group)
{
    return std::all_of(group.begin(), group.end(),
                       [&](const auto &member) { return member->name() == group.first()->name(); });
}

} // namespace

void TLMAccountsDocumentController::setDuplicateCategoriesResolver(DuplicateCategoriesResolver resolver)
{
    installedResolver() = std::move(resolver);
}

void TLMAccountsDocumentController::resolveDuplicateCategories()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const QString agent =
        TLMLoggingLevel >= 2
            ? QStringLiteral("-[TLMAccountsDocumentController(TLMAccountsDocumentControllerSharedAdditions) "
                             "resolveDuplicateCategories]")
            : QString();
    document->setCanSaveOrSync(false, agent);
    TLMAccountEntryCategoryList sorted = document->allCategories();
    if (sorted.size() < 2) {
        document->setCanSaveOrSync(true, agent);
        return;
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a->fullNameIsGreaterThan(*b) < 0; });
    QList<TLMAccountEntryCategoryList> identicalGroups, caseGroups;
    for (const TLMAccountEntryCategoryList &group : duplicateGroups(sorted))
        (isIdenticalGroup(group) ? identicalGroups : caseGroups).append(group);

    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const double now = QVTimeIntervalSinceReferenceDate();
    bool merged = false;
    bool failed = false;
    const auto merge = [&](const TLMAccountEntryCategoryList &group, const QString &name) {
        if (document->mergeCategories(group.first(), group.mid(1), name, now))
            merged = true;
        else
            failed = true;
    };
    for (const TLMAccountEntryCategoryList &group : std::as_const(identicalGroups))
        merge(group, group.first()->name());

    if (!caseGroups.isEmpty()) {
        QStringList fullNames;
        QVariantList nameArrays;
        for (const TLMAccountEntryCategoryList &group : std::as_const(caseGroups)) {
            fullNames.append(group.first()->fullName());
            QStringList names;
            for (const auto &member : group)
                if (!names.contains(member->name()))
                    names.append(member->name());
            nameArrays.append(names);
        }
        const QStringList chosen = runResolver(
            {{QStringLiteral("fullNames"), fullNames}, {QStringLiteral("nameArrays"), nameArrays}});
        // No names: the user cancelled, and is asked again at the next opening.
        if (chosen.size() == caseGroups.size())
            for (qsizetype i = 0; i < caseGroups.size(); ++i)
                merge(caseGroups.at(i), chosen.at(i));
    }

    if (merged) {
        // The rows are written with each merge; the date and the flat list follow all of them.
        document->updateLastModifiedDate();
    }
    std::ignore = document->recacheAllCategories();
    if (failed)
        errors.displayErrorsForParentWindow(mainWindow);
    document->setCanSaveOrSync(true, agent);
}
