// The window of the error reporter: a program of its own that Tallomir starts when it cannot run.
// It shows the report it was given (a message, a detail line and the application's icon) and
// offers to open the ready-made mail to support in the user's mail program.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class QVErrorReporterWindow : public QWidget
{
public:
    // Opens a link in the program the desktop has for it; false when none could.
    using URLOpener = std::function<bool(const QUrl &url)>;

    // The arguments as Tallomir passes them: message, detail, icon path, mailto: link. Missing
    // ones are empty; a link that is not a mailto: link is not offered.
    explicit QVErrorReporterWindow(const QStringList &arguments, URLOpener opener = openWithDesktop);

    QString message() const;
    QString detail() const;
    QUrl reportURL() const { return m_reportURL; }
    QPushButton *sendButton() const { return m_sendButton; }
    QPushButton *quitButton() const { return m_quitButton; }

    static bool openWithDesktop(const QUrl &url);

private:
    void sendReport();

    QLabel *m_message = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_quitButton = nullptr;
    QUrl m_reportURL;
    URLOpener m_opener;
};
