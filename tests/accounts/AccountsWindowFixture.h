// A document opened from a package with its real window, offscreen, for the tests of adding,
// editing and removing accounts. Errors the window shows are collected instead of shown, and the
// removal question is answered by a step the test gives.
#pragma once

#include "accounts/TLMAccountEditSheetServices.h"
#include "app/ZARNController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

class AccountsWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [] {};
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            errors.removeAllErrors();
        });
        quitWhenClosed = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
    }
    void TearDown() override
    {
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quitWhenClosed);
    }

    // A package named `name` with the rows of `sql`, read and given its window, once filled.
    TLMAccountsDocumentController *open(const char *sql, const QString &name = QStringLiteral("Home"))
    {
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        if (sql)
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql);
        return read(name, QStringLiteral(".working.db"));
    }
    // Saves the document into its package, closes it and reads the package again.
    TLMAccountsDocumentController *reopen(const QString &name = QStringLiteral("Home"))
    {
        EXPECT_TRUE(document->save());
        document.reset();
        return read(name, QStringLiteral(".working2.db"));
    }
    TLMAccountsDocumentController *read(const QString &name, const QString &working)
    {
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        document = readPackageWithWindow(package, folder.filePath(name + working));
        return dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }

    TLMAccount *account(const QString &name) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }
    QStringList accountNames() const
    {
        QStringList names;
        for (const auto &candidate : document->accounts())
            names << candidate->name();
        return names;
    }
    QString text(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString value = QStringLiteral("(none)");
        if (sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    bool execute(const char *sql)
    {
        return sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Runs `command`; once the window's removal question is up, `answer` runs on it (in the
    // question's own turns of the event loop).
    void withAlert(TLMAccountsDocumentController *window, const std::function<void()> &command,
                   const std::function<void(QVAlert *)> &answer)
    {
        QTimer poll;
        bool answered = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QVAlert *alert = window->runningAccountAlert();
            if (answered || !alert || !alert->window() || !alert->window()->isVisible())
                return;
            answered = true;
            poll.stop();
            // Its keys go where a user's would: to the question's window.
            QApplication::setActiveWindow(alert->window());
            answer(alert);
        });
        poll.start(5);
        command();
        poll.stop();
        EXPECT_TRUE(answered) << "no question came up";
    }

    ZARNController controller;
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    QStringList shownErrors;
    bool quitWhenClosed = true;
};
