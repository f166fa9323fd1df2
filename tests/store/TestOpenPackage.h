// A document open on a new package as the program leaves one once its window has loaded: the
// package made, its window controller made by the installed factory, opening state 1, the working
// database made from the package and closed again, and the package's volume recorded.
#pragma once

#include "store/document/TLMAccountsDocument.h"

#include <gtest/gtest.h>

inline void openNewTestPackage(TLMAccountsDocument &document, const QString &packagePath)
{
    document.setFileURL(QUrl::fromLocalFile(packagePath));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath));
    document.makeWindowControllers();
    document.setOpeningState(TLMAccountsDocument::openingStateOpen);
    ASSERT_NE(document.database(), nullptr);
    ASSERT_TRUE(document.closeDatabase());
    document.recordDocumentVolume();
}
