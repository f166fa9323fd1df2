// The program's file dialog, driven as a user drives it: a document's package is chosen and never
// entered, whether it is selected and confirmed, double-clicked, or typed by name or whole path; a
// plain folder is still a place to go; a save asks before replacing and never goes inside a package.

#include "widgets/windows/TLMPackageFileDialog.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The first two ways need a row in the visible list, so they can only reach what the shown folder
// holds. The typed ways can also name something new or something deeper.
enum class Way { selectAndConfirm, doubleClick, typeNameAndReturn, typePathAndReturn };

const char *wayName(Way way)
{
    switch (way) {
    case Way::selectAndConfirm:
        return "selected and confirmed";
    case Way::doubleClick:
        return "double-clicked";
    case Way::typeNameAndReturn:
        return "name typed, Return";
    case Way::typePathAndReturn:
        return "whole path typed, Return";
    }
    return "";
}

// A folder with two documents (one with its extension in capitals), a plain folder and a file.
struct Folder
{
    // The directory is removed with everything in it when this is destroyed. It has to be declared
    // before the root, whose initialiser reads its path.
    QTemporaryDir temporary;
    QString root = QDir::cleanPath(temporary.path());

    Folder()
    {
        // Every entry is a real directory with a file inside, so on disk a document differs from
        // the plain folder only by its extension.
        for (const char *folder : {"Old.tlaccounts", "Upper.TLACCOUNTS", "Plain"}) {
            QDir(root).mkpath(folder);
            QFile inside(QDir(root).filePath(QString::fromLatin1(folder) + "/Accounts.db"));
            EXPECT_TRUE(inside.open(QIODevice::WriteOnly));
        }
    }
    QString path(const QString &name) const { return QDir(root).filePath(name); }
};

// The dialog shown without blocking, its folder listed.
struct ShownDialog
{
    TLMPackageFileDialog dialog;

    ShownDialog(const QString &root, QFileDialog::AcceptMode mode) : dialog(nullptr, QString(), root)
    {
        dialog.setAcceptMode(mode);
        // Saving gets the package extension as its default suffix, which is how a typed "Fresh"
        // becomes "Fresh.tlaccounts". Opening accepts only what exists.
        if (mode == QFileDialog::AcceptSave)
            dialog.setDefaultSuffix(TLMPackageFileDialog::packageExtension);
        else
            dialog.setFileMode(QFileDialog::ExistingFile);
        // open() returns at once, unlike exec(), so the test can go on to act on the dialog.
        dialog.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // QFileSystemModel reads folders in the background, so rows appear some time after the
        // dialog does. The wait is for the three folders that every test folder holds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model()->rowCount(model()->index(root)) >= 3; }, 5000));
    }
    QFileSystemModel *model()
    {
        // This and the other names looked up here are the object names of the widgets inside Qt's
        // own file dialog. A native platform dialog has no such children, and the lookup would
        // give null.
        return dialog.findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    }
    QLineEdit *nameField() { return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }
    QAbstractItemView *fileList()
    {
        // The dialog holds both a list and a detail view of the same folder, and only the one in
        // use is visible.
        for (const char *name : {"listView", "treeView"})
            if (auto *view = dialog.findChild<QAbstractItemView *>(QString::fromLatin1(name));
                view && view->isVisible())
                return view;
        return nullptr;
    }
    QModelIndex rowOf(const QString &path)
    {
        // An index is only good for the model it came from. When the view shows the files through
        // a proxy, the file system index has to be mapped before the view can select or locate it.
        QAbstractItemView *view = fileList();
        const QModelIndex source = model()->index(path);
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(view->model()))
            return proxy->mapFromSource(source);
        return source;
    }

    // Carries out one way of choosing. The full path finds the row for the pointer ways and is the
    // text for the typed path, while the name is used only when a name is typed. A failed ASSERT
    // here leaves just this method, so the calling test still runs its own checks.
    void choose(Way way, const QString &name, const QString &path)
    {
        QAbstractItemView *view = fileList();
        ASSERT_TRUE(view && nameField());
        switch (way) {
        case Way::selectAndConfirm: {
            const QModelIndex row = rowOf(path);
            ASSERT_TRUE(row.isValid()) << path.toStdString();
            view->setFocus();
            view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            // The confirming button is Save or Open depending on the mode, and asking the box for
            // the wrong one would give null.
            QPushButton *confirm =
                buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                               : QDialogButtonBox::Open);
            // A click on a disabled button does nothing, which would otherwise look like a dialog
            // that chose to stay open.
            ASSERT_TRUE(confirm && confirm->isEnabled());
            QTest::mouseClick(confirm, Qt::LeftButton);
            break;
        }
        case Way::doubleClick: {
            const QModelIndex row = rowOf(path);
            ASSERT_TRUE(row.isValid()) << path.toStdString();
            // A row scrolled out of sight has no useful rectangle inside the viewport, so it is
            // brought into view before its centre is taken.
            view->scrollTo(row);
            const QPoint centre = view->visualRect(row).center();
            // What the window system delivers for a double-click: a click, then a press that
            // is also a double-click, then a release.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
            break;
        }
        case Way::typeNameAndReturn:
        case Way::typePathAndReturn:
            nameField()->setFocus();
            // Whatever the dialog has already put in the field would otherwise be mixed with the
            // typed text.
            nameField()->clear();
            QTest::keyClicks(nameField(), way == Way::typeNameAndReturn ? name : path);
            QTest::keyClick(nameField(), Qt::Key_Return);
            break;
        }
        // Gives events that are still queued a moment to run before the caller looks at the
        // result.
        QTest::qWait(20);
    }
};

// Answers the questions the dialog asks over itself: records each one's text and clicks the
// button whose object name comes next in `answers` (the box's own default when none is left).
struct QuestionAnswerer
{
    QStringList asked;
    QStringList answers;
    QTimer timer;
    QuestionAnswerer()
    {
        // The timer also fires inside the event loop that a modal box runs, so a box can be
        // answered while the call that raised it is still waiting. The lambda holds a pointer to
        // this object, which must stay where it is.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The file dialog can itself be the active modal widget. The cast lets only message
            // boxes through, so the dialog is left alone.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            asked << box->text();
            // Each box uses up one answer, in the order the boxes appear. A name that matches no
            // button gives null, and the box is then rejected so that the test cannot hang on it.
            QAbstractButton *button = answers.isEmpty()
                                          ? box->defaultButton()
                                          : box->findChild<QAbstractButton *>(answers.takeFirst());
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->reject();
        });
        timer.start(20);
    }
};

} // namespace

TEST(TLMPackageFileDialog, OpenChoosesDocumentsAndEntersPlainFolders)
{
    const struct
    {
        const char *what;
        // Relative to the test folder. It is the text typed in the name way and, joined to the
        // root, the path used by the others.
        QString name;
        // The path chosen, or, when null, the folder the dialog shows afterwards while still open.
        QString chosen;
        // "." stands for the test folder itself once the path is cleaned, meaning that the dialog
        // went nowhere.
        QString shows;
        // The file inside a document can only be reached by typing its path, because the list
        // never shows the inside of a package.
        QList<Way> ways;
    } cases[] = {
        {"a document",
         "Old.tlaccounts",
         "Old.tlaccounts",
         "",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn}},
        {"a document with its extension in capitals",
         "Upper.TLACCOUNTS",
         "Upper.TLACCOUNTS",
         "",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn}},
        {"a file inside a document opens the document",
         "Old.tlaccounts/Accounts.db",
         "Old.tlaccounts",
         "",
         {Way::typePathAndReturn}},
        {"a plain folder is entered",
         "Plain",
         "",
         "Plain",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn}},
        {"a new name opens nothing",
         "Nothing.tlaccounts",
         "",
         ".",
         {Way::typeNameAndReturn, Way::typePathAndReturn}},
    };
    for (const auto &row : cases) {
        for (const Way way : row.ways) {
            SCOPED_TRACE(std::string(row.what) + ", " + wayName(way));
            // Every way starts from a new folder and a new dialog, so what one gesture entered or
            // chose cannot affect the next.
            Folder folder;
            QuestionAnswerer warnings; // Qt's own "not found", for a typed name of nothing
            ShownDialog shown(folder.root, QFileDialog::AcceptOpen);
            shown.choose(way, row.name, folder.path(row.name));
            if (!row.chosen.isEmpty()) {
                EXPECT_EQ(shown.dialog.result(), QDialog::Accepted);
                EXPECT_FALSE(shown.dialog.isVisible());
                // For the file inside the document, the typed path ends in Accounts.db but the
                // answer is the enclosing package, Old.tlaccounts.
                EXPECT_EQ(shown.dialog.chosenPath().toStdString(), folder.path(row.chosen).toStdString());
                EXPECT_EQ(QDir::cleanPath(shown.dialog.directory().path()).toStdString(),
                          folder.root.toStdString())
                    << "never entered";
            } else {
                EXPECT_TRUE(shown.dialog.isVisible());
                // A dialog that is still open has chosen nothing, and a null path is how it says
                // so.
                EXPECT_TRUE(shown.dialog.chosenPath().isNull());
                EXPECT_EQ(QDir::cleanPath(shown.dialog.directory().path()).toStdString(),
                          QDir::cleanPath(folder.path(row.shows)).toStdString());
            }
        }
    }
}

TEST(TLMPackageFileDialog, SaveAsksBeforeReplacingAndNeverGoesInsideADocument)
{
    const struct
    {
        const char *what;
        QString name;
        QList<Way> ways;
        // The button clicked in the replace question, and whether it is asked.
        const char *answer;
        // "Old" is completed to Old.tlaccounts before the check for an existing document, so it is
        // asked about. "OLD" becomes OLD.tlaccounts, which is a different name and raises no
        // question. An extension in capitals counts as present, so Upper.TLACCOUNTS gets no second
        // one.
        bool asked;
        // The path chosen, or null when the dialog stays open on `shows`.
        QString chosen;
        QString shows;
    } cases[] = {
        {"a new name takes the extension",
         "Fresh",
         {Way::typeNameAndReturn, Way::typePathAndReturn},
         "replaceButton",
         false,
         "Fresh.tlaccounts",
         ""},
        {"a new name differing in letter case from a document",
         "OLD",
         {Way::typeNameAndReturn, Way::typePathAndReturn},
         "replaceButton",
         false,
         "OLD.tlaccounts",
         ""},
        {"a document, replaced",
         "Old.tlaccounts",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn},
         "replaceButton",
         true,
         "Old.tlaccounts",
         ""},
        {"a document named without its extension, replaced",
         "Old",
         {Way::typeNameAndReturn},
         "replaceButton",
         true,
         "Old.tlaccounts",
         ""},
        {"a document with its extension in capitals, replaced",
         "Upper.TLACCOUNTS",
         {Way::doubleClick, Way::typeNameAndReturn},
         "replaceButton",
         true,
         "Upper.TLACCOUNTS",
         ""},
        {"a document, not replaced",
         "Old.tlaccounts",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn},
         "cancelButton",
         true,
         "",
         "."},
        {"a plain folder is entered",
         "Plain",
         {Way::selectAndConfirm, Way::doubleClick, Way::typeNameAndReturn, Way::typePathAndReturn},
         "replaceButton",
         false,
         "",
         "Plain"},
    };
    for (const auto &row : cases) {
        for (const Way way : row.ways) {
            SCOPED_TRACE(std::string(row.what) + ", " + wayName(way));
            Folder folder;
            QuestionAnswerer questions;
            // Rows that expect no question leave this answer unused.
            questions.answers = {QString::fromLatin1(row.answer)};
            ShownDialog shown(folder.root, QFileDialog::AcceptSave);
            shown.choose(way, row.name, folder.path(row.name));
            // This has to be an ASSERT, because the first recorded question is read just below and
            // does not exist when none was asked.
            ASSERT_EQ(questions.asked.size(), row.asked ? 1 : 0);
            if (row.asked) {
                // A refused replacement has no chosen path, so the expected name comes from what
                // was entered. Otherwise the chosen path supplies it, so that typing "Old" is
                // expected to ask about "Old.tlaccounts".
                const QString name = QFileInfo(row.chosen.isEmpty() ? row.name : row.chosen).fileName();
                EXPECT_EQ(questions.asked[0].toStdString(),
                          "\"" + name.toStdString() + "\" already exists. Do you want to replace it?");
            }
            if (!row.chosen.isEmpty()) {
                EXPECT_EQ(shown.dialog.result(), QDialog::Accepted);
                EXPECT_EQ(shown.dialog.chosenPath().toStdString(), folder.path(row.chosen).toStdString());
            } else {
                EXPECT_TRUE(shown.dialog.isVisible());
                EXPECT_TRUE(shown.dialog.chosenPath().isNull());
                EXPECT_EQ(QDir::cleanPath(shown.dialog.directory().path()).toStdString(),
                          QDir::cleanPath(folder.path(row.shows)).toStdString());
            }
            // This holds even after the replacement was agreed to: the dialog only answers with a
            // path, and the old document is still there for the caller to replace.
            EXPECT_TRUE(QFileInfo::exists(folder.path("Old.tlaccounts/Accounts.db")))
                << "the dialog writes nothing";
        }
    }
}

TEST(TLMPackageFileDialog, SaveRefusesAPlaceInsideADocument)
{
    Folder folder;
    QuestionAnswerer questions;
    ShownDialog shown(folder.root, QFileDialog::AcceptSave);
    // The parent of the typed path is itself a document. The name argument is empty because this
    // way types only the path.
    shown.choose(Way::typePathAndReturn, "", folder.path("Old.tlaccounts/Inner"));
    // No answers were supplied, so the message was closed through its default button.
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0].toStdString(), "A document can't be put inside another document.");
    EXPECT_TRUE(shown.dialog.isVisible());
    EXPECT_EQ(QDir::cleanPath(shown.dialog.directory().path()).toStdString(), folder.root.toStdString());
    // After the refusal the field keeps only the last part of the typed path, with the extension
    // added, ready to be saved in the folder still shown.
    EXPECT_EQ(shown.nameField()->text().toStdString(), "Inner.tlaccounts");

    // A dialog asked to start inside a document starts beside it.
    TLMPackageFileDialog inside(nullptr, QString(), folder.path("Old.tlaccounts"));
    EXPECT_EQ(QDir::cleanPath(inside.directory().path()), folder.root);
}

TEST(TLMPackageFileDialog, EnclosingPackage)
{
    // Both B.tlaccounts and D.TLAccounts look like packages, and the outermost one wins. A path
    // that is itself a package, as in the next check, answers itself.
    EXPECT_EQ(TLMPackageFileDialog::enclosingPackage("/a/B.tlaccounts/c/D.TLAccounts/e"), "/a/B.tlaccounts");
    EXPECT_EQ(TLMPackageFileDialog::enclosingPackage("/a/B.tlaccounts"), "/a/B.tlaccounts");
    EXPECT_TRUE(TLMPackageFileDialog::enclosingPackage("/a/b/.tlaccounts").isNull()) << "a bare extension";
    // The name ends in the same letters but has no dot before them, so it is an ordinary folder.
    EXPECT_TRUE(TLMPackageFileDialog::enclosingPackage("/a/btlaccounts/c").isNull());
}

// A folder panel: a folder it shows disabled cannot be chosen even by typing its name, and the
// caller's check keeps the panel open until it lets the choice through.
TEST(TLMPackageFileDialog, AFolderPanelRefusesDisabledFoldersAndWhatItsCheckTurnsDown)
{
    Folder folder;
    // With Plain disabled, the test needs a second ordinary folder that may be chosen.
    ASSERT_TRUE(QDir(folder.root).mkpath(QStringLiteral("Other")));
    TLMPackageFileDialog dialog(nullptr, QString(), folder.root);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setItemEnabledCheck(
        [&](const QString &path) { return path != folder.path(QStringLiteral("Plain")); });
    QStringList checked;
    // The check reads this by reference on every call, so changing it later changes the answer
    // without installing a new check.
    bool goOn = false;
    dialog.setChoiceCheck([&](const QString &path) {
        checked << path;
        return goOn;
    });
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    const auto typeAndReturn = [&](const QString &name) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(20);
    };

    // The enabled check comes first and stops Plain, so the choice check is never called and its
    // record stays empty.
    typeAndReturn(QStringLiteral("Plain"));
    EXPECT_TRUE(dialog.isVisible()) << "a disabled folder";
    EXPECT_TRUE(checked.isEmpty()) << "never reaches the check";
    typeAndReturn(QStringLiteral("Other"));
    EXPECT_TRUE(dialog.isVisible()) << "the check turned it down";
    // The check ran exactly once and received the whole path, not the typed name.
    EXPECT_EQ(checked, QStringList{folder.path(QStringLiteral("Other"))});
    goOn = true;
    // The same text is typed again, and the only difference is the check's answer, so that alone
    // lets the panel close.
    typeAndReturn(QStringLiteral("Other"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.chosenPath(), folder.path(QStringLiteral("Other")));
}
