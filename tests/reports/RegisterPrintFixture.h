// A document with one account, "Checking" (dollars), holding a number of entries the test asks
// for ("Payee 1", "Payee 2", ...: deposits of n dollars on odd n, debits on even n, a day apart),
// opened with its real window offscreen on the account's register and printed on US Letter. The
// print panel is driven by its controls' names; errors the window shows are collected.
#pragma once

#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVPrintInfo.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "support/TestPdfText.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/printing/ZARNPrintPanel.h"
#include "widgets/printing/ZARNPrintPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Gives print tests a real document and window and a way to act inside the modal print panel. A
// test calls openWithEntries first, which saves the shared settings and sets document, window and
// checking; TearDown puts back what was saved. withPrintPanel then runs a function on the open
// panel, and printToPdf builds on it to print and read the file back.
class RegisterPrintFixture : public ::testing::Test
{
protected:
    // The date as the number year * 10000 + month * 100 + day. It names the same day as the clock
    // override in openWithEntries, so the two have to change together.
    static constexpr int32_t today = 20261210;

    // The six print preferences, to compare before and after.
    struct PrintPreferences
    {
        // The order of the fields matters: printPreferences, setPrintPreferences' callers and the
        // tests fill this struct by position.
        int layoutMode;
        int fontSize;
        bool shortestDate;
        bool splitLineItems;
        bool horizontalLines;
        bool verticalLines;
        bool operator==(const PrintPreferences &) const = default;
    };
    // Answers a copy of the values, so a later change of the preferences does not alter a result
    // taken earlier.
    static PrintPreferences printPreferences()
    {
        const TLMPreferences &p = *TLMPreferences::sharedPreferences();
        return {p.entryPrintLayoutMode(),
                p.entryPrintFontSize(),
                p.entryPrintUseShortestDateFormat(),
                p.entryPrintPrintSplitLineItems(),
                p.entryPrintPrintHorizontalGridLines(),
                p.entryPrintPrintVerticalGridLines()};
    }
    // Writes into the preferences shared by the whole program, which is why TearDown has to
    // restore them for the tests that follow.
    static void setPrintPreferences(const PrintPreferences &values)
    {
        TLMPreferences &p = *TLMPreferences::sharedPreferences();
        p.setEntryPrintLayoutMode(values.layoutMode);
        p.setEntryPrintFontSize(values.fontSize);
        p.setEntryPrintUseShortestDateFormat(values.shortestDate);
        p.setEntryPrintPrintSplitLineItems(values.splitLineItems);
        p.setEntryPrintPrintHorizontalGridLines(values.horizontalLines);
        p.setEntryPrintPrintVerticalGridLines(values.verticalLines);
    }

    // `extraSql` runs on the file after the entries are in.
    void openWithEntries(int count, const char *extraSql = "")
    {
        // The clock stands still at noon, so nothing read through it depends on the day of the
        // test run.
        QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0)); });
        TLMAccountsDocumentController::install();
        controller.hooks().launchWindowOpen = [] {};
        // The handler captures this fixture, so TearDown has to take it out before the fixture
        // goes away.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            // Cleared once collected, so the next call does not add the same errors a second time.
            errors.removeAllErrors();
        });
        // Saved before the next line overwrites them; in the other order TearDown would restore
        // the test values.
        savedPreferences = printPreferences();
        // A known start: layout 0, size 10, split lines printed, the short date format and both
        // kinds of grid lines off. Tests compare against these values.
        setPrintPreferences({0, 10, false, true, false, false});
        quitWhenClosed = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // Everything goes into one transaction, so thousands of inserts are committed once instead
        // of one by one.
        QByteArray sql = "BEGIN;"
                         "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
                         "UPDATE general SET currency='USD';"
                         "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
                         "('Checking',0,10001,28,'USD');";
        for (int n = 1; n <= count; ++n) {
            // The remainder keeps the dates between 1 January and 27 October 2026, before the
            // fixed current day. From n = 300 on the dates repeat.
            const QDate day = QDate(2026, 1, 1).addDays(n % 300);
            // For n = 3 the row has number 20003, date 20260104, amount 3, flags 2 and "Payee 3";
            // for n = 4 it has date 20260105, amount -4 and flags 1.
            sql +=
                QStringLiteral("INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                               "entryFlags,toFrom,description,folderCreator) VALUES "
                               "(0,10001,0,%1,%2,%3,%4,'Payee %5','',2147483647);")
                    .arg(20000 + n)
                    .arg(day.year() * 10000 + day.month() * 100 + day.day())
                    .arg(n % 2 ? n : -n)
                    .arg(n % 2 ? 2 : 1)
                    .arg(n)
                    .toUtf8();
        }
        sql += extraSql;
        sql += "COMMIT;";
        // The rows are written before the document is opened, so that it reads them as the stored
        // content of the package.
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql.constData());
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        // On an empty list value(0) gives a null pointer instead of reaching past the end, and the
        // check below reports it.
        checking = document->accounts().value(0).get();
        ASSERT_NE(checking, nullptr);
        window->selectAccount(checking, std::monostate());
        window->window()->activateWindow();
        QApplication::setActiveWindow(window->window());
        // Starts from the document's own print settings, so only the paper and its orientation are
        // replaced. 612 by 792 points is 8.5 by 11 inches at 72 points to the inch.
        QVariantMap letter = document->printInfo();
        letter.insert(QVPrintInfo::paperNameKey, QStringLiteral("na-letter"));
        letter.insert(QVPrintInfo::paperWidthKey, 612.0);
        letter.insert(QVPrintInfo::paperHeightKey, 792.0);
        letter.insert(QVPrintInfo::orientationKey, 0);
        ASSERT_TRUE(document->setPrintInfo(letter));
        ASSERT_EQ(window->entryOutlineViewController()->entries().size(), count);
    }

    void TearDown() override
    {
        ZARNPrintOperation::setPdfOpenFailureForTesting({});
        window = nullptr;
        // The window pointer is cleared first because it does not own its object. The error
        // handler is still in place here, so an error shown while the document closes is collected
        // too.
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quitWhenClosed);
        setPrintPreferences(savedPreferences);
        QVSetCurrentDateOverride(nullptr);
    }

    // Uses the formatter of the account's own currency, so expected amounts follow its format.
    // Needs checking to be set by openWithEntries.
    QString money(double amount) const
    {
        return checking->currency()->formatter()->stringForObjectValue(amount);
    }
    QString pdfPath(const char *name) const { return folder.filePath(QLatin1String(name)); }

    // Searches all levels below the panel. A child that is absent or of another type fails the
    // test with the name looked for and gives null.
    template <typename Widget = QWidget> static Widget *control(QWidget *panel, const char *name)
    {
        auto *found = panel->findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs File ▸ Print; once the panel is up, `act` runs on it (and must end it).
    void withPrintPanel(const std::function<void(ZARNPrintPanel *)> &act)
    {
        // The Print command does not return while the modal panel is open, so the action has to
        // come from a timer started beforehand and run by the panel's own event loop.
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *panel = qobject_cast<ZARNPrintPanel *>(QApplication::activeModalWidget());
            if (acted || !panel || !panel->isVisible())
                return;
            // Marked and stopped before act runs, because act may process events itself and
            // another tick would then start it a second time.
            acted = true;
            poll.stop();
            act(panel);
        });
        poll.start(5);
        // Returns only after act has ended the panel, so an act that neither prints nor cancels
        // leaves the test hanging here.
        window->file_Menu(TLMAccountsDocumentController::printTag);
        poll.stop();
        EXPECT_TRUE(acted) << "the print panel did not come up";
    }
    // Chooses "Save as PDF", types the path and presses Print.
    static void saveAsPdf(ZARNPrintPanel *panel, const QString &path)
    {
        auto *printers = control<QComboBox>(panel, "printPanel_Printer_PopUp");
        printers->setCurrentIndex(printers->findText(ZARNPrintPanel::saveAsPdfTitle()));
        auto *field = control<QLineEdit>(panel, "printPanel_PdfFile_Field");
        // Typed keys add to what the field already holds, so any path in it has to go first.
        field->clear();
        QTest::keyClicks(field, path);
        QTest::mouseClick(control<QAbstractButton>(panel, "printPanel_Print_Button"), Qt::LeftButton);
    }
    static void cancel(ZARNPrintPanel *panel)
    {
        QTest::mouseClick(control<QAbstractButton>(panel, "printPanel_Cancel_Button"), Qt::LeftButton);
    }
    // Prints the register into `path` through the panel, and reads the file back.
    TestPdfText printToPdf(const QString &path)
    {
        // The file is read only after the Print command has returned.
        withPrintPanel([&](ZARNPrintPanel *panel) { saveAsPdf(panel, path); });
        TestPdfText text = TestReadPdfText(path);
        EXPECT_TRUE(text.error.isEmpty()) << qPrintable(text.error);
        return text;
    }

    // Members are destroyed in reverse order, so the controller outlives the document, and the
    // folder is removed only after the document in it is gone.
    ZARNController controller;
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    // This pointer and checking are borrowed: they are usable only while document is held.
    TLMAccountsDocumentController *window = nullptr;
    TLMAccount *checking = nullptr;
    QStringList shownErrors;
    PrintPreferences savedPreferences{};
    bool quitWhenClosed = false;
};
