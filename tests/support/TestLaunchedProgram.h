// The program's controller launched as a start with no document to open launches it, for tests
// that open their own documents in the real document window.
#pragma once

#include "app/ZARNController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/preferences/TLMPreferences.h"

#include <gtest/gtest.h>

// Call through ASSERT_NO_FATAL_FAILURE: a launch that fails ends the test.
inline void TestLaunchWithoutDocument(ZARNController &controller)
{
    TLMAccountsDocumentController::install();
    ASSERT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
    // Nothing of the launch opens a document: the test opens its own.
    controller.setPendingOpenFilePath(QStringLiteral("/nothing"));
    // A first start shows What's New over the document window, whose menus would then follow it.
    controller.hooks().showWhatsNew = nullptr;
    ASSERT_TRUE(controller.applicationDidFinishLaunching());
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
}
