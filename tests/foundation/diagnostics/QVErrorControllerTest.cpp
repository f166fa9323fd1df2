/*
 * Checks how errors are collected in a tree of nested scopes, how their texts are found and how
 * they are handed on. Errors go into the innermost open scope, and a scope is closed through the
 * entry its opening returned or, with none given, as the innermost one. Names are looked up in a
 * property list of errors and scopes, and one test scans the program's sources to see that the
 * names used there have entries. Each thread has its own controller, so a worker's list has to be
 * copied out and set on the main one. The tests compare whole trees as short bracketed texts.
 */
#include "TestSourcePaths.h"
#include "foundation/diagnostics/QVSystemVersion.h"
#include "platform/QVPropertyList.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Adds a one-line text for a tree of entries to the shared fixture, so that a single comparison
// covers order and nesting together.
class ErrorScopes : public TestErrorScopes
{
protected:
    // The names (titles for unnamed entries, "[" and "]" around scopes) of a list, in order.
    static QString shape(const QVErrorEntryList &list)
    {
        QStringList parts;
        // A scope recurses into its own list and shows neither name nor title, so an empty one
        // comes out as "[]".
        for (const QVErrorEntryRef &entry : list) {
            if (entry->isScope())
                parts.append(QStringLiteral("[") + shape(*entry->errors) + QStringLiteral("]"));
            else
                parts.append(entry->name().isEmpty() ? entry->title() : entry->name());
        }
        return parts.join(QLatin1Char(' '));
    }
};

TEST_F(ErrorScopes, ErrorsGoFirstAndScopesLastInTheInnermostOpenScope)
{
    errors().addErrorNamed(QStringLiteral("a"));
    // The returned entry is kept because the scope is closed through it later, after an inner
    // scope has come and gone.
    QVErrorEntryRef outer = errors().beginInvisibleErrorScope();
    errors().addErrorNamed(QStringLiteral("b"));
    ASSERT_TRUE(errors().beginErrorScope(QStringLiteral("savingAccountsDocument")));
    errors().addErrorNamed(QStringLiteral("c"));
    errors().addErrorNamed(QStringLiteral("d"));
    errors().endErrorScope();
    // After the inner scope closed, errors go to its parent, in front.
    errors().addErrorNamed(QStringLiteral("e"));
    errors().endErrorScope(outer);
    errors().addErrorNamed(QStringLiteral("f"));

    // At the top, f was added after a and stands before it. The outer scope holds e before b in
    // the same way, and the inner one d before c. Both scopes stay behind the errors of their
    // parent, even those added after the scope was opened.
    EXPECT_EQ(shape(errors().errors()), QStringLiteral("f a [e b [d c]]"));
    EXPECT_TRUE(errors().hasActualErrors());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("c")));
    EXPECT_FALSE(errors().containsErrorNamed(QStringLiteral("savingAccountsDocument")));
    // The six are a to f, counted through all levels; the two scopes do not count, just as a
    // scope's name is not found as an error.
    EXPECT_EQ(errors().actualErrors().size(), 6);
    EXPECT_TRUE(QVErrorController::errorScopeContainsError(outer));
}

TEST_F(ErrorScopes, EndingScopes)
{
    struct Case
    {
        const char *name;
        int endIndex; // -1: end nil; 3: a scope not on the stack
        const char *shapeAfterAddingX;
    };
    // Three scopes are open; the error added afterwards shows which are still open.
    const std::vector<Case> cases = {
        {"outermost closes all three", 0, "x [[[]]]"},
        {"middle closes two", 1, "[x [[]]]"},
        {"nil closes the innermost", -1, "[[x []]]"},
        {"a scope not on the stack changes nothing", 3, "[[[x]]]"},
    };
    // Closing a scope also closes those opened inside it. With index 1 the middle and the
    // innermost are closed and the outermost stays open, so x lands in it, in front of the middle
    // scope: "[x [[]]]".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty list and no scope open; otherwise the entries of the case
        // before would show in the shape.
        errors().removeAllErrors();
        QVErrorEntryList open;
        for (int i = 0; i < 3; ++i)
            open.append(errors().beginInvisibleErrorScope());
        // It gets an error list as a scope has, but was never begun, so the controller cannot find
        // it among the open ones.
        QVErrorEntryRef stranger = QVErrorEntry::make({});
        stranger->errors = QVErrorEntryList();
        errors().endErrorScope(c.endIndex < 0 ? nullptr : c.endIndex == 3 ? stranger : open[c.endIndex]);
        errors().addErrorNamed(QStringLiteral("x"));
        EXPECT_EQ(shape(errors().errors()), QString::fromUtf8(c.shapeAfterAddingX));
    }
    errors().removeAllErrors();
    errors().endErrorScope(); // nil on an empty stack
    errors().addErrorNamed(QStringLiteral("y"));
    EXPECT_EQ(shape(errors().errors()), QStringLiteral("y"));
}

TEST_F(ErrorScopes, NamedScopesAndErrorsTakeTheirTextsFromTheTable)
{
    QVErrorEntryRef scope =
        errors().beginErrorScope(QStringLiteral("openingDatabase"), QStringLiteral("x.db"));
    ASSERT_TRUE(scope);
    EXPECT_FALSE(scope->title().isEmpty());
    EXPECT_EQ(scope->details(), QStringLiteral("x.db"));

    TestLogCapture log;
    // The log gets the title first, then each paragraph of the details on its own line behind a
    // tab, with the blank line between them left out.
    QVErrorEntryRef known =
        errors().addErrorNamed(QStringLiteral("unableToCopyFile"), QStringLiteral("one\n\ntwo"));
    EXPECT_EQ(known->title(), QStringLiteral("Unable to copy a file."));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Unable to copy a file."), QStringLiteral("\tone"),
                                        QStringLiteral("\ttwo")}));

    log.clear();
    // A name without an entry becomes its own title and is not logged. A null name is replaced by
    // a fixed one.
    QVErrorEntryRef unknown = errors().addErrorNamed(QStringLiteral("noSuchError"));
    EXPECT_EQ(unknown->title(), QStringLiteral("noSuchError"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(errors().addErrorNamed(QString())->name(), QStringLiteral("Unknown Error"));
}

TEST_F(ErrorScopes, EveryNameOfTheTableHasATitle)
{
    QFile file(QStringLiteral(":/errors.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantMap table = QVPropertyListFromData(file.readAll()).toMap();
    const QVariantMap errorsTable = table.value(QStringLiteral("errors")).toMap();
    const QVariantMap scopesTable = table.value(QStringLiteral("errorScopes")).toMap();
    // Guards the loop below: an error table that failed to load would be empty, and the loop would
    // then pass without checking a name.
    EXPECT_TRUE(errorsTable.contains(QStringLiteral("defaultMaster")));
    // The names come from the raw table but the titles from the controller, so its lookup is
    // tested along with the data.
    for (const QString &name : errorsTable.keys())
        EXPECT_FALSE(errors().errorNamed(name)->value(QStringLiteral("title")).toString().isEmpty())
            << qPrintable(name);
    for (const QString &name : scopesTable.keys()) {
        EXPECT_FALSE(
            errors().errorScopeDescriptionNamed(name)->value(QStringLiteral("title")).toString().isEmpty())
            << qPrintable(name);
    }
}

// An error the table lacks is shown with its bare name as the title, and a scope it lacks does not
// open at all; every error name the program adds of the families below, and every scope it begins
// by name, must have its own entry.
TEST_F(ErrorScopes, EveryErrorTheProgramAddsIsInTheTable)
{
    // Matches a whole quoted word that starts with one of the five prefixes and goes on with a
    // capital letter, such as "unableToCopyFile". Names outside these families are not looked for.
    const QRegularExpression errorName(
        QStringLiteral("\"((?:unableTo|fileDoes|fileIs|folderIs|syncServer)[A-Z][A-Za-z]*)\""));
    // The optional space also covers a line break after the parenthesis. Only names written as
    // literals in the call are found, not those passed in a variable.
    const QRegularExpression scopeName(
        QStringLiteral("beginErrorScope\\(\\s*QStringLiteral\\(\"([A-Za-z]+)\"\\)"));
    // Collected rather than checked one by one, so that a failure lists all missing names
    // together, each once.
    QStringList missing;
    int found = 0;
    int scopes = 0;
    for (const char *folder : {"platform", "foundation", "sqlite", "model", "store", "interchange", "sync",
                               "widgets", "app", "mainwindow", "syncwindow"}) {
        QDirIterator files(QStringLiteral(TALLOMIR_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &match : errorName.globalMatch(text)) {
                // A log line may name a step the same way (the sync server's callbacks).
                if (QStringView(text).first(match.capturedStart(0)).endsWith(u"QVLog(QStringLiteral("))
                    continue;
                ++found;
                if (!errors().errorNamed(match.captured(1)) && !missing.contains(match.captured(1)))
                    missing.append(match.captured(1));
            }
            for (const QRegularExpressionMatch &match : scopeName.globalMatch(text)) {
                ++scopes;
                // The prefix keeps a scope apart from an error of the same name, which would
                // otherwise hide it from the list.
                const QString scope = QStringLiteral("scope ") + match.captured(1);
                if (!errors().errorScopeDescriptionNamed(match.captured(1)) && !missing.contains(scope))
                    missing.append(scope);
            }
        }
    }
    // If a folder were moved or the way of calling changed, the patterns might match nothing and
    // no name would be missing. These lower bounds make that fail.
    EXPECT_GT(found, 20);
    EXPECT_GT(scopes, 20);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QStringLiteral(", ")));
}

TEST_F(ErrorScopes, UnknownScopeNameLogsAndAnswersNil)
{
    TestLogCapture log;
    EXPECT_EQ(errors().beginErrorScope(QStringLiteral("noSuchScope")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Couldn't begin error scope named noSuchScope")));
    EXPECT_TRUE(errors().errors().isEmpty());
}

TEST_F(ErrorScopes, EmptyScopesAreNotActualErrors)
{
    errors().beginInvisibleErrorScope();
    ASSERT_TRUE(errors().beginErrorScopeWithTitle(QStringLiteral("Working")));
    EXPECT_FALSE(errors().hasActualErrors());
    // A null title opens nothing and returns nil, unlike the empty but non-null title below.
    EXPECT_EQ(errors().beginErrorScopeWithTitle(QString()), nullptr);
    // An empty title still opens a scope, so that ending it never ends the scope around it.
    QVErrorEntryRef untitled = errors().beginErrorScopeWithTitle(QStringLiteral(""));
    ASSERT_TRUE(untitled);
    errors().endErrorScope(untitled);
    errors().addErrorNamed(QStringLiteral("x"));
    // x went into "Working", in front of the untitled scope closed just before. Had that one not
    // opened, ending it could not have left the "[]" seen here.
    EXPECT_EQ(shape(errors().errors()), QStringLiteral("[[x []]]"));
}

TEST_F(ErrorScopes, TitleChoiceFollowsTheSystemVersion)
{
    struct Case
    {
        const char *name;
        int major, minor, patch;
        const char *title;
    };
    // The versions lie on and around the two limits: 10.11.6 still takes "old", 10.12.0 already
    // takes "new", and 10.11.7 falls between them and keeps "plain".
    const std::vector<Case> cases = {
        {"below both ranges", 10, 10, 0, "old"},
        {"maximum is inclusive", 10, 11, 6, "old"},
        {"between the ranges keeps the given title", 10, 11, 7, "plain"},
        {"minimum is inclusive", 10, 12, 0, "new"},
        {"no maximum reaches every later system", 14, 2, 0, "new"},
    };
    // Each choice gives just one limit, and the side without one is open.
    const QVariantMap description{
        {QStringLiteral("title"), QStringLiteral("plain")},
        {QStringLiteral("titles"),
         QVariantList{QVariantMap{{QStringLiteral("title"), QStringLiteral("new")},
                                  {QStringLiteral("minOSVersion"), QStringLiteral("10.12")}},
                      QVariantMap{{QStringLiteral("title"), QStringLiteral("old")},
                                  {QStringLiteral("maxOSVersion"), QStringLiteral("10.11.6")}}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVSetOperatingSystemVersionOverride(QVMakeOperatingSystemVersion(c.major, c.minor, c.patch));
        // A new controller for each version, so that no title chosen under the previous override
        // can carry over.
        QVErrorController controller;
        controller.addBaseErrors(QVariantMap{{QStringLiteral("versioned"), description}});
        EXPECT_EQ(
            controller.errorNamed(QStringLiteral("versioned"))->value(QStringLiteral("title")).toString(),
            QString::fromUtf8(c.title));
        // The description has no "name" key; the lookup adds the name it was asked for.
        EXPECT_EQ(
            controller.errorNamed(QStringLiteral("versioned"))->value(QStringLiteral("name")).toString(),
            QStringLiteral("versioned"));
    }
    // The override outlasts the loop, so it is cleared for the tests that follow.
    QVSetOperatingSystemVersionOverride({});
}

TEST_F(ErrorScopes, EachThreadCollectsInItsOwnControllerAndHandsErrorsBack)
{
    // Left open on purpose, to show below that setting a list also drops the scopes that are open.
    errors().beginInvisibleErrorScope();
    QVErrorEntryList fromWorker;
    // The worker copies its list out before it ends, with its scope still open. A failed ASSERT in
    // here leaves only the lambda, not the test.
    std::thread worker([&] {
        QVErrorController &own = QVErrorController::errorControllerForCurrentThread();
        EXPECT_NE(&own, &QVErrorController::errorControllerForMainThread());
        ASSERT_TRUE(own.beginErrorScope(QStringLiteral("readingDocument")));
        own.addErrorNamed(QStringLiteral("fileDoesNotExist"));
        fromWorker = own.errors();
    });
    // The list may be read only after the join, which orders the worker's writes before the reads
    // here.
    worker.join();
    EXPECT_FALSE(errors().hasActualErrors());
    errors().setErrors(fromWorker);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("fileDoesNotExist")));
    // setErrors leaves no scope open: a new error goes to the top level, first.
    errors().addErrorNamed(QStringLiteral("x"));
    // The scope opened at the start is gone as well: the worker's list replaced the old one
    // instead of being added to it.
    EXPECT_EQ(shape(errors().errors()), QStringLiteral("x [fileDoesNotExist]"));
}

TEST_F(ErrorScopes, DisplayGoesThroughTheInstalledHandler)
{
    QVErrorController *shown = nullptr;
    QVErrorController::setDisplayHandler(
        [&](QVErrorController &controller, QObject *) { shown = &controller; });
    errors().displayErrorsForParentWindow(nullptr);
    // The handler refers to a local variable, so it must be removed before this function returns.
    QVErrorController::setDisplayHandler(nullptr);
    EXPECT_EQ(shown, &errors());
}

} // namespace
