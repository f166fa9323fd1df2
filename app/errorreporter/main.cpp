// The error reporter: shows the report Tallomir passes as its arguments (message, detail, icon path,
// mailto: link) and can open the link in the user's mail program.

#include "app/errorreporter/QVErrorReporterWindow.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(QApplication::style()->standardPalette());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    QVErrorReporterWindow window(arguments);
    window.show();
    return application.exec();
}
