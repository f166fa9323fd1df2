// A package read as the program reads it on opening, given its window and left once the window
// has filled itself (or `waitMilliseconds` have passed). Null when the package cannot be read.
#pragma once

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <memory>

inline std::unique_ptr<TLMAccountsDocument>
BenchReadPackageWithWindow(const QString &package, const QString &workingDatabase, int waitMilliseconds)
{
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(workingDatabase);
    QVDocumentStatus status;
    if (!document->readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status))
        return nullptr;
    document->makeWindowControllers();
    QElapsedTimer waited;
    waited.start();
    while (document->openingState() != TLMAccountsDocument::openingStateOpen &&
           waited.elapsed() < waitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return document;
}
