// The sheet that asks a document's new name: a name field, a line that says why a name cannot be
// taken, and Rename and Cancel (Return and Escape). The sheet checks each name through the check
// its owner gives it and stays up until a name passes or the user cancels.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QString>

#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class RenameDocumentSheet;
}

class TLMRenameDocumentSheet : public ZARNWindow
{
    Q_OBJECT
public:
    explicit TLMRenameDocumentSheet(QWidget *parent = nullptr);
    ~TLMRenameDocumentSheet() override;

    // Why the name cannot be taken; empty when it can.
    using NameCheck = std::function<QString(const QString &name)>;
    void setNameCheck(NameCheck check) { nameCheck = std::move(check); }

    // Shows the sheet on `window` (modal to the window without the program's application object)
    // with `name` in the field, all of it selected; answers the name confirmed, or null when the
    // user cancelled. Returns once the sheet is gone.
    QString runForWindow(ZARNWindow *window, const QString &name);
    bool isRunning() const { return loop != nullptr; }

    // Rename: the name, trimmed, is checked; a refused one is said below the field and the sheet
    // stays. Cancel ends the sheet without a name.
    void RenameSheet_OK();
    void RenameSheet_Cancel();

    QLineEdit *renameSheet_Name_Field() const;
    QLabel *renameSheet_Message_Field() const;
    QPushButton *renameSheet_OK_Button() const;
    QPushButton *renameSheet_Cancel_Button() const;

private:
    void RenameSheet_SyncInterface();
    void end(const QString &answer);

    std::unique_ptr<Ui::RenameDocumentSheet> form;
    NameCheck nameCheck;
    QEventLoop *loop = nullptr;
    QString answered;
};
