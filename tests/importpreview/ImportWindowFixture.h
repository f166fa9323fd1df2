// A loaded document with the account "Checking" and a QIF file of three entries written for the
// test, the import commands over a stand-in window, and the options window and the preview
// driven by steps the tests give once each window is up. Errors the code shows are collected by
// name, and questions are answered by a scripted prompter.
#pragma once

#include "store/TestLoadedDocument.h"

#include "importpreview/TLMImportCommands.h"
#include "importpreview/TLMImportPreviewController.h"
#include "importpreview/TLMQIFImportController.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

// The window an import works in, without the document window.
struct FakeImportWindow : TLMImportWindowServices
{
    TLMAccountsDocument *document = nullptr;
    TLMAccount *account = nullptr;
    int *refreshes = nullptr;
    TLMAccountsDocument *accountsDocument() const override { return document; }
    TLMAccount *currentAccount() const override { return account; }
    QWidget *window() const override { return nullptr; }
    void Import_Refresh(qsizetype) override { ++*refreshes; }
};

class ImportWindowFixture : public TestLoadedDocument
{
protected:
    static constexpr const char *checkingSQL =
        "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
        "UPDATE general SET currency='USD';"
        "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');";
    // Day first, so that the account's default format reads the last date as none.
    static constexpr const char *threeRecords =
        "!Type:Bank\nD01/01/2010\nT-10.00\nPShop\n^\n"
        "D01/06/2010\nT-20.00\nPShop\n^\nD29/12/2010\nT30.00\nPWork\n^\n";

    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load((std::string(checkingSQL) + additionalSQL()).c_str());
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &error : controller.actualErrors())
                shown << error->name();
            controller.removeAllErrors();
        });
        qifPath = folder.filePath(QStringLiteral("three.qif"));
        writeFile(qifPath, threeRecords);
        TLMImportCommands::setQIFImportController(&options);
        TLMImportCommands::setOpenPanel(
            [this](QWidget *, const QString &, QWidget *) { return panelAnswer; });
        auto window = std::make_unique<FakeImportWindow>();
        window->document = &document;
        window->account = &checking();
        window->refreshes = &refreshes;
        commands = std::make_unique<TLMImportCommands>(std::move(window));
    }
    void TearDown() override
    {
        TLMImportCommands::setQIFImportController(nullptr);
        TLMImportCommands::setOpenPanel(nullptr);
        TLMImportPreviewController::setWindowShownHook(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    // Rows a test's document holds besides the account.
    virtual const char *additionalSQL() const { return ""; }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    TLMAccount &checking() { return account("Checking"); }
    // Steps run each time the options window, or the preview, has come up: one per showing.
    void onOptions(QList<std::function<void(TLMQIFImportController &)>> steps)
    {
        optionSteps = std::move(steps);
        options.setWindowShownHook([this] {
            shownOptions++;
            savedWhileShown = savedWhileShown && !document.canSaveOrSync();
            if (!optionSteps.isEmpty())
                optionSteps.takeFirst()(options);
        });
    }
    void onPreview(QList<std::function<void(TLMImportPreviewController &)>> steps)
    {
        previewSteps = std::move(steps);
        TLMImportPreviewController::setWindowShownHook([this](TLMImportPreviewController &preview) {
            shownPreviews++;
            if (!previewSteps.isEmpty())
                previewSteps.takeFirst()(preview);
        });
    }
    qsizetype entriesInDatabase() { return text("SELECT COUNT(*) FROM entries").toLongLong(); }

    QTemporaryDir folder;
    QString qifPath;
    QString panelAnswer;
    TLMQIFImportController options;
    std::unique_ptr<TLMImportCommands> commands;
    QList<std::function<void(TLMQIFImportController &)>> optionSteps;
    QList<std::function<void(TLMImportPreviewController &)>> previewSteps;
    TestPrompter prompter;
    QStringList shown;
    int refreshes = 0;
    int shownOptions = 0;
    int shownPreviews = 0;
    bool savedWhileShown = true;
};
