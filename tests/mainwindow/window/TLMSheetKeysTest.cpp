// The document window's small sheets take Return and Escape from the kit's window, once each: a
// name field's Return presses the default button a single time, Escape the cancel button.

#include "mainwindow/accountactions/TLMFolderEditSheet.h"
#include "mainwindow/window/TLMRenameDocumentSheet.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the test table: how to build a sheet and how to reach the widgets the loop needs. The
// accessors take the base ZARNWindow, so a single loop can drive different sheet classes.
struct Sheet
{
    const char *name;
    // A factory, not an instance: each key gets a newly built sheet, so nothing Return did to one
    // carries over to the Escape run.
    std::function<std::unique_ptr<ZARNWindow>()> make;
    // The sheet's default and cancel buttons and the field that has the keyboard (null: the sheet).
    std::function<QPushButton *(ZARNWindow *)> ok, cancel;
    std::function<QLineEdit *(ZARNWindow *)> field;
};

// The cast is unchecked. It holds because a row's accessors are only handed the window built by
// that same row's make, so keep one sheet type per row.
template <typename T> T *as(ZARNWindow *window)
{
    return static_cast<T *>(window);
}

} // namespace

TEST(TLMSheetKeys, ReturnPressesTheDefaultButtonOnceAndEscapeTheCancelButton)
{
    const Sheet sheets[] = {
        {"folder", [] { return std::make_unique<TLMFolderEditSheet>(); },
         [](ZARNWindow *w) { return as<TLMFolderEditSheet>(w)->folderEditSheet_OK_Button(); },
         [](ZARNWindow *w) { return as<TLMFolderEditSheet>(w)->folderEditSheet_Cancel_Button(); },
         [](ZARNWindow *w) { return as<TLMFolderEditSheet>(w)->folderEditSheet_Name_Field(); }},
        {"rename", [] { return std::make_unique<TLMRenameDocumentSheet>(); },
         [](ZARNWindow *w) { return as<TLMRenameDocumentSheet>(w)->renameSheet_OK_Button(); },
         [](ZARNWindow *w) { return as<TLMRenameDocumentSheet>(w)->renameSheet_Cancel_Button(); },
         [](ZARNWindow *w) { return as<TLMRenameDocumentSheet>(w)->renameSheet_Name_Field(); }},
        {"smart folder", [] { return std::make_unique<TLMSmartFolderEditSheet>(); },
         [](ZARNWindow *w) { return as<TLMSmartFolderEditSheet>(w)->smartFolderEditSheet_OK_Button(); },
         [](ZARNWindow *w) { return as<TLMSmartFolderEditSheet>(w)->smartFolderEditSheet_Cancel_Button(); },
         [](ZARNWindow *) { return nullptr; }},
    };
    for (const Sheet &each : sheets)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(testing::Message() << each.name << " " << key);
            const std::unique_ptr<ZARNWindow> sheet = each.make();
            sheet->show();
            QApplication::setActiveWindow(sheet.get());
            // Keyboard focus depends on the window being active. A failure here ends the whole
            // test, so the remaining sheets and keys are not tried.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            QWidget *focused = each.field(sheet.get());
            // The cast of a null pointer yields null, so a row without a field skips the text and
            // falls back to the sheet itself below.
            if (auto *field = qobject_cast<QLineEdit *>(focused))
                field->setText(QStringLiteral("Bills"));
            if (!focused)
                focused = sheet.get();
            focused->setFocus();
            QPushButton *ok = each.ok(sheet.get());
            // A disabled button emits no clicked signal, so it is enabled after the text is set,
            // whatever state the sheet left it in.
            ok->setEnabled(true);
            QSignalSpy oks(ok, &QPushButton::clicked);
            QSignalSpy cancels(each.cancel(sheet.get()), &QPushButton::clicked);
            QTest::keyClick(focused, key);
            // The count is exact: a Return handled by both the field and the window would give 2
            // and fail.
            EXPECT_EQ(oks.count(), key == Qt::Key_Return ? 1 : 0);
            EXPECT_EQ(cancels.count(), key == Qt::Key_Escape ? 1 : 0);
        }
}
