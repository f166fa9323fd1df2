// A package read as the program reads it on opening, given its window and left once the window
// has filled itself (postLoad has run).
#pragma once

#include "store/document/TLMAccountsDocument.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<TLMAccountsDocument> readPackageWithWindow(const QString &package,
                                                                  const QString &workingDatabase)
{
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(workingDatabase);
    QVDocumentStatus status;
    EXPECT_TRUE(document->readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
    document->makeWindowControllers();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return document->openingState() == TLMAccountsDocument::openingStateOpen; }, 2000));
    return document;
}
