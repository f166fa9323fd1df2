// The sheet that names a folder: a name field, OK and Cancel. Return in the field is OK, Escape is
// Cancel. The window controller fills it, opens it and answers its buttons.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class FolderEditSheet;
}

class TLMFolderEditSheet : public ZARNWindow
{
    Q_OBJECT
public:
    explicit TLMFolderEditSheet(QWidget *parent = nullptr);
    ~TLMFolderEditSheet() override;

    QLineEdit *folderEditSheet_Name_Field() const;
    QPushButton *folderEditSheet_OK_Button() const;
    QPushButton *folderEditSheet_Cancel_Button() const;

private:
    std::unique_ptr<Ui::FolderEditSheet> form;
};
