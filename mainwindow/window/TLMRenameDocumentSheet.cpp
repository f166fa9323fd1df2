/*
 * Asks for a name in a nested event loop: runForWindow resets the form, shows the sheet and
 * blocks, while the button slots run from that loop. An accepted name or a cancel goes through
 * end, which keeps the answer and quits the loop; runForWindow then takes the sheet down and
 * returns the answer.
 */
#include "mainwindow/window/TLMRenameDocumentSheet.h"

#include "widgets/application/ZARNApplication.h"

#include "ui_RenameDocumentSheet.h"

#include <QEventLoop>

TLMRenameDocumentSheet::TLMRenameDocumentSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::RenameDocumentSheet>())
{
    form->setupUi(this);
    setWindowTitle(tr("Rename"));
    connect(form->renameSheet_OK_Button, &QPushButton::clicked, this,
            &TLMRenameDocumentSheet::RenameSheet_OK);
    connect(form->renameSheet_Cancel_Button, &QPushButton::clicked, this,
            &TLMRenameDocumentSheet::RenameSheet_Cancel);
    setCancelButton(form->renameSheet_Cancel_Button);
    connect(form->renameSheet_Name_Field, &QLineEdit::textChanged, this,
            &TLMRenameDocumentSheet::RenameSheet_SyncInterface);
}

TLMRenameDocumentSheet::~TLMRenameDocumentSheet() = default;

QLineEdit *TLMRenameDocumentSheet::renameSheet_Name_Field() const
{
    return form->renameSheet_Name_Field;
}

QLabel *TLMRenameDocumentSheet::renameSheet_Message_Field() const
{
    return form->renameSheet_Message_Field;
}

QPushButton *TLMRenameDocumentSheet::renameSheet_OK_Button() const
{
    return form->renameSheet_OK_Button;
}

QPushButton *TLMRenameDocumentSheet::renameSheet_Cancel_Button() const
{
    return form->renameSheet_Cancel_Button;
}

QString TLMRenameDocumentSheet::runForWindow(ZARNWindow *window, const QString &name)
{
    form->renameSheet_Name_Field->setText(name);
    form->renameSheet_Name_Field->selectAll();
    form->renameSheet_Message_Field->clear();
    // setText emits textChanged only when the text differs, so a name equal to the field's last
    // text needs this direct call.
    RenameSheet_SyncInterface();
    // Null means cancelled, so the answer of an earlier run must not survive into this one.
    answered = QString();
    ZARNApplication *application = ZARNApplication::sharedApplication();
    const bool sheet = application && window;
    if (sheet) {
        application->beginSheet(this, window);
    } else {
        setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        show();
    }
    activateWindow();
    form->renameSheet_Name_Field->setFocus();
    QEventLoop running;
    loop = &running;
    running.exec();
    // The loop lives on this call's stack; a pointer left behind would dangle and keep isRunning
    // true.
    loop = nullptr;
    if (sheet)
        application->endSheet(this);
    hide();
    return answered;
}

void TLMRenameDocumentSheet::RenameSheet_OK()
{
    const QString name = form->renameSheet_Name_Field->text().trimmed();
    // The button is disabled for a blank name, but this slot is public and can be called directly,
    // even with no loop running.
    if (name.isEmpty() || !loop)
        return;
    // With no check set the refusal stays empty and the name passes.
    const QString refusal = nameCheck ? nameCheck(name) : QString();
    if (!refusal.isEmpty()) {
        form->renameSheet_Message_Field->setText(refusal);
        form->renameSheet_Name_Field->selectAll();
        return;
    }
    end(name);
}

void TLMRenameDocumentSheet::RenameSheet_Cancel()
{
    end(QString());
}

void TLMRenameDocumentSheet::RenameSheet_SyncInterface()
{
    form->renameSheet_OK_Button->setEnabled(!form->renameSheet_Name_Field->text().trimmed().isEmpty());
}

void TLMRenameDocumentSheet::end(const QString &answer)
{
    answered = answer;
    if (loop)
        loop->quit();
}
