/*
 * Makes Qt's file dialog treat a package folder as a single item. A choice arrives through
 * accept(), or through handleDirectoryEntered() when Qt has already entered a folder. Choices to
 * save go on to chooseSavePath(), which may refuse them or ask about replacing. finishWith()
 * records the path and closes the dialog, while done() records it for choices left to Qt's own
 * accept(). Both leave the result in m_chosen.
 */
#include "widgets/windows/TLMPackageFileDialog.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/text/TLMLocalized.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>

const QString TLMPackageFileDialog::packageExtension = QStringLiteral("tlaccounts");

namespace {

// The dialog's items as they are, with those the dialog's check refuses disabled.
class EnabledItemsModel : public QSortFilterProxyModel
{
public:
    // The cast is needed because a QObject parent cannot be const; the dialog owns the model.
    explicit EnabledItemsModel(const TLMPackageFileDialog *dialog)
        : QSortFilterProxyModel(const_cast<TLMPackageFileDialog *>(dialog)), m_dialog(dialog)
    {
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Runs whenever a view asks for an item's flags, so the caller's check should be quick.
        const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        if (path.isEmpty() || m_dialog->isItemEnabled(QDir::cleanPath(path)))
            return flags;
        return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

private:
    const TLMPackageFileDialog *m_dialog;
};

} // namespace

TLMPackageFileDialog::TLMPackageFileDialog(QWidget *parent, const QString &caption, const QString &directory)
    : QFileDialog(parent, caption, directory)
{
    // The desktop's own dialog would enter a package like any folder.
    setOption(QFileDialog::DontUseNativeDialog);
    // Replacing is this dialog's question, asked for packages as for files.
    setOption(QFileDialog::DontConfirmOverwrite);
    connect(this, &QFileDialog::directoryEntered, this, &TLMPackageFileDialog::handleDirectoryEntered);
    // A dialog told to start inside a document starts beside it.
    if (const QString package = enclosingPackage(directory); !package.isEmpty())
        setDirectory(QFileInfo(package).absolutePath());
}

bool TLMPackageFileDialog::isPackagePath(const QString &path)
{
    // Cleaning drops a trailing slash, after which fileName() would be empty.
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    // Something must stand before the dot: ".tlaccounts" has 11 characters and fails,
    // "a.tlaccounts" has 12 and passes.
    return name.size() > packageExtension.size() + 1 &&
           name.endsWith(QLatin1Char('.') + packageExtension, Qt::CaseInsensitive);
}

QString TLMPackageFileDialog::enclosingPackage(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString package;
    // Climbs to the root, whose parent is itself, and lets later matches overwrite earlier ones.
    // For "/d/A.tlaccounts/x/B.tlaccounts" it finds B first, then A, and returns A. Only names are
    // compared, so the path need not exist.
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());;) {
        if (isPackagePath(folder))
            package = folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return package;
        folder = parent;
    }
}

void TLMPackageFileDialog::setItemEnabledCheck(SaveCheck check)
{
    m_itemEnabled = std::move(check);
    // One proxy serves all later checks, since it asks the dialog each time. Clearing the check
    // leaves the proxy in place with every item as Qt has it.
    if (m_itemEnabled && !dynamic_cast<EnabledItemsModel *>(proxyModel()))
        setProxyModel(new EnabledItemsModel(this));
}

QLineEdit *TLMPackageFileDialog::nameField() const
{
    // This is the object name inside Qt's own dialog, so callers must allow for null.
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void TLMPackageFileDialog::setNameFieldText(const QString &name)
{
    if (QLineEdit *field = nameField())
        field->setText(name);
    else
        selectFile(name);
}

void TLMPackageFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return QFileDialog::accept();
    const QString path = QDir::cleanPath(files.constFirst());
    if (acceptMode() == QFileDialog::AcceptSave) {
        // Qt gives a typed folder name the default suffix: the folder the user named is entered.
        if (const QString typed = nameField() ? nameField()->text() : QString(); !typed.isEmpty()) {
            // A relative name is resolved against the folder shown, while an absolute path stands
            // on its own; ".." leads to the folder above.
            const QString folder = QDir::cleanPath(QDir(directory().absolutePath()).absoluteFilePath(typed));
            if (QFileInfo(folder).isDir() && enclosingPackage(folder).isEmpty()) {
                setDirectory(folder);
                // Otherwise the next accept() would look for the same name inside the folder just
                // entered.
                nameField()->clear();
                return;
            }
        }
        return chooseSavePath(path);
    }
    // To open: a document, or anything inside one, is the document.
    const QString package = enclosingPackage(path);
    // The name alone is not enough: a plain file ending in ".tlaccounts" is left to Qt's accept().
    const bool document = !package.isEmpty() && QFileInfo(package).isDir();
    const QString chosen = document ? package : path;
    // A name typed into the field reaches items that cannot be selected.
    if (!isItemEnabled(chosen) || (m_choiceCheck && !m_choiceCheck(chosen)))
        return;
    if (document)
        return finishWith(package);
    QFileDialog::accept();
}

void TLMPackageFileDialog::done(int result)
{
    // A null m_chosen means that finishWith() did not run and Qt accepted the selection itself.
    if (result == QDialog::Accepted && m_chosen.isNull() && !selectedFiles().isEmpty())
        m_chosen = QDir::cleanPath(selectedFiles().constFirst());
    QFileDialog::done(result);
}

void TLMPackageFileDialog::handleDirectoryEntered(const QString &folder)
{
    const QString package = enclosingPackage(folder);
    if (package.isEmpty())
        return;
    // Back out at once: the inside of a document is never shown.
    setDirectory(QFileInfo(package).absolutePath());
    // When folders are being chosen, entering a package only selects it, and the dialog stays open
    // for the user to confirm.
    if (fileMode() == QFileDialog::Directory) {
        selectFile(QFileInfo(package).fileName());
        return;
    }
    if (acceptMode() == QFileDialog::AcceptSave) {
        // Puts the name in the field, so that it is still there if the save is refused.
        setNameFieldText(QFileInfo(package).fileName());
        return chooseSavePath(package);
    }
    finishWith(package);
}

void TLMPackageFileDialog::chooseSavePath(const QString &chosen)
{
    QString path = chosen;
    const QString suffix = defaultSuffix();
    const bool plainFolder = !isPackagePath(path) && QFileInfo(path).isDir();
    if (m_saveCheck && !plainFolder) {
        // The check sees the name as it would be saved: "/d/Books" with the suffix "tlaccounts" is
        // asked about as "/d/Books.tlaccounts". The path itself stays unchanged until the suffix
        // is added below.
        const bool suffixed =
            suffix.isEmpty() || path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
        if (!m_saveCheck(suffixed ? path : path + QLatin1Char('.') + suffix))
            return;
    }
    // Starts from the folder holding the item, so a package is not taken to enclose itself:
    // "/d/A.tlaccounts" passes, "/d/A.tlaccounts/b" is refused.
    const QString package = enclosingPackage(QFileInfo(path).path());
    if (!package.isEmpty()) {
        QMessageBox refusal(QMessageBox::Warning, windowTitle(),
                            TLMLocalized("A document can't be put inside another document."), QMessageBox::Ok,
                            this);
        refusal.setInformativeText(
            QVFormat(TLMLocalized("\"%@\" is an Accounts document. Choose a folder outside it."),
                     QFileInfo(package).fileName()));
        refusal.exec();
        // Moves beside the enclosing document and keeps the name, so the user can simply confirm
        // again.
        setDirectory(QFileInfo(package).absolutePath());
        setNameFieldText(QFileInfo(path).fileName());
        return;
    }
    // A plain folder is a place to go, as in any save dialog.
    if (plainFolder)
        return QFileDialog::accept();
    // Must come before the existence test, or "Books" would be looked for instead of the file
    // really meant.
    if (!suffix.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    if (QVFileManagerPrivate::itemExists(path) && !askToReplace(QFileInfo(path).fileName()))
        return;
    finishWith(path);
}

bool TLMPackageFileDialog::askToReplace(const QString &name)
{
    QMessageBox question(QMessageBox::Warning, windowTitle(),
                         QVFormat(TLMLocalized("\"%@\" already exists. Do you want to replace it?"), name),
                         QMessageBox::NoButton, this);
    question.setInformativeText(
        TLMLocalized("A new document takes its place, and what is there now is removed."));
    QPushButton *replace = question.addButton(TLMLocalized("Replace"), QMessageBox::DestructiveRole);
    QPushButton *cancel = question.addButton(TLMLocalized("Cancel"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replaceButton"));
    replace->setAccessibleName(replace->text());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(cancel->text());
    // Return and Escape both keep what is there: replacing takes a deliberate click.
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    // Closing the box counts as its escape button, so that also answers false.
    return question.clickedButton() == replace;
}

void TLMPackageFileDialog::finishWith(const QString &path)
{
    // Set before accepting, because QDialog::accept() calls done(), which would otherwise take the
    // path from the selection. QFileDialog::accept() is bypassed since it would enter a package
    // folder.
    m_chosen = path;
    QDialog::accept();
}
