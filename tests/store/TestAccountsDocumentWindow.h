// A window controller and an application for tests of the document: they answer what the test
// sets and count what the document asked of them. TestWindowControllerFactory installs a factory
// that makes one such controller for the lifetime of the object.
#pragma once

#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"

#include <functional>

class TestWindowController : public TLMAccountsDocumentWindowController
{
public:
    explicit TestWindowController(const QString &nibName = QString()) : nibName(nibName) {}

    QString nibName;
    QString title = QStringLiteral("Window Title");
    bool attachedSheet = false;
    int titleUpdates = 0;
    int backups = 0;
    int reopens = 0;
    int windowCloses = 0;

    QString windowTitle() const override { return title; }
    void updateMainWindowTitle() override
    {
        ++titleUpdates;
        title = QStringLiteral("Title %1").arg(titleUpdates);
    }
    bool windowHasAttachedSheet() const override { return attachedSheet; }
    void postLoad() override {}
    void lock() override {}
    void backup() override { ++backups; }
    void showSavingDocument() override {}
    void hideSavingDocument() override {}
    // What saving the account preferences does; by default nothing, successfully.
    std::function<bool()> saveAccountPreferences;
    bool accountPreferences_SaveIfNecessary() override
    {
        return saveAccountPreferences ? saveAccountPreferences() : true;
    }
    void syncReopenDocumentInline() override { ++reopens; }
    void closeWindow() override { ++windowCloses; }
};

class TestWindowControllerFactory
{
public:
    TestWindowControllerFactory()
    {
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &nibName) { return std::make_unique<TestWindowController>(nibName); });
    }
    ~TestWindowControllerFactory() { TLMAccountsDocument::setWindowControllerFactory(nullptr); }
    TestWindowControllerFactory(const TestWindowControllerFactory &) = delete;
    TestWindowControllerFactory &operator=(const TestWindowControllerFactory &) = delete;
};

class TestApplication : public TLMAccountsDocumentApplication
{
public:
    TestApplication() { setSharedApplication(this); }
    ~TestApplication() override { setSharedApplication(nullptr); }
    TestApplication(const TestApplication &) = delete;
    TestApplication &operator=(const TestApplication &) = delete;

    bool modalWindow = false;
    bool delegateAnswer = true;
    QStringList askedActions;

    int updateChecks = 0;
    QList<QUrl> openedURLs;
    // Whether the program's folders can be had; without them no backup is made.
    bool makesFolders = false;

    bool hasModalWindow() const override { return modalWindow; }
    void checkForUpdates() override { ++updateChecks; }
    void openURL(const QUrl &url) override { openedURLs.append(url); }
    bool constructNecessaryFileStructure() override { return makesFolders && TLMMakeApplicationFolders(); }
    bool validateMenuItem(const QVMenuItem &item) override
    {
        askedActions.append(item.action);
        return delegateAnswer;
    }
};
