// The program's file dialog. An Accounts document is a folder whose name ends in ".tlaccounts" (in
// any letter case), but to the user it is one document, not a place: every way of choosing it (the
// Open or Create button, Return in the name field, a double-click, a typed name or whole path)
// chooses the document, and the dialog never shows what is inside it. A save dialog never puts a
// document inside another one, and asks before it replaces whatever already has the chosen name.
//
// Qt's dialog takes a chosen folder as a place to go: its accept() enters it, and a double-click
// enters it and reports the folder as entered. This dialog catches both before the user sees the
// inside of a document.
#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>

class QLineEdit;

class TLMPackageFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    // The extension of an Accounts document, without its dot.
    static const QString packageExtension;

    TLMPackageFileDialog(QWidget *parent, const QString &caption, const QString &directory);

    // What the user chose once the dialog was accepted: an existing document's package or file to
    // open, a folder, or the path to save at (ending in the default suffix, when there is one). A
    // save's path may hold an item that the user agreed to replace. Null until then.
    QString chosenPath() const { return m_chosen; }

    // Whether the last name of the path ends in ".tlaccounts", in any letter case.
    static bool isPackagePath(const QString &path);
    // The outermost of the path and the folders above it that is a package; null when none is.
    static QString enclosingPackage(const QString &path);

    // The caller's check of a place chosen to save at (the default suffix added), asked before
    // anything else is said about it; false keeps the dialog open, the caller having told why.
    using SaveCheck = std::function<bool(const QString &path)>;
    void setSaveCheck(SaveCheck check) { m_saveCheck = std::move(check); }
    // Only the items this answers true for can be selected and chosen; the others are shown
    // disabled. Empty: every item.
    void setItemEnabledCheck(SaveCheck check);
    bool isItemEnabled(const QString &path) const { return !m_itemEnabled || m_itemEnabled(path); }
    // The caller's check of an item chosen to open (or a folder chosen), asked last; false keeps
    // the dialog open, the caller having told why.
    void setChoiceCheck(SaveCheck check) { m_choiceCheck = std::move(check); }

    void accept() override;
    void done(int result) override;

private:
    // Qt's name field, found by its name.
    QLineEdit *nameField() const;
    void setNameFieldText(const QString &name);
    void handleDirectoryEntered(const QString &folder);
    // The save dialog's choice of `path`: refused inside a package, asked about when something is
    // already there, then chosen.
    void chooseSavePath(const QString &path);
    // The replace question, over the dialog; true when the user chose "Replace".
    bool askToReplace(const QString &name);
    void finishWith(const QString &path);

    QString m_chosen;
    SaveCheck m_saveCheck;
    SaveCheck m_itemEnabled;
    SaveCheck m_choiceCheck;
};
