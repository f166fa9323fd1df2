// The About window: the program's icon, name, tag line, version and copyright, with a button that
// opens the maker's web site. One shared window, made on first use and kept; the About command
// sets its icon, title, name and tag line before each showing.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QPixmap>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
namespace Ui {
class About;
}

class QVAboutWindow : public ZARNWindow
{
    Q_OBJECT
public:
    static QVAboutWindow *sharedAboutWindow();
    ~QVAboutWindow() override;

    // Centres the window and brings it to the front.
    void show();
    void visitButton();

    void setIcon(const QPixmap &icon);
    void setTitle(const QString &title) { setWindowTitle(title); }
    void setNameFieldStringValue(const QString &text);
    void setTagLineFieldStringValue(const QString &text);
    void setDataFieldStringValue(const QString &text);

    QLabel *iconView() const;
    QLabel *nameField() const;
    QLabel *tagLineField() const;
    QLabel *dataField() const;
    QLabel *versionField() const;
    QLabel *copyrightField() const;
    QPushButton *visitButtonControl() const;

private:
    QVAboutWindow();
    std::unique_ptr<Ui::About> form;
};
