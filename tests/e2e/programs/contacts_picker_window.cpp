// Shows the contacts picker's own window as the program shows it, for the end-to-end test that drives
// it on a virtual display: the folder of the card files is the first argument, and every selection
// the picker announces is written to the standard output as "selected <name>|<address>".
#include "contacts/QVContactsController.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "widgets/application/ZARNApplication.h"

#include <cstdio>

int main(int argc, char **argv)
{
    ZARNApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallomir"));
    if (argc > 1)
        QVUserDefaults::setObject(QVContactsController::vCardFolderKey, QString::fromLocal8Bit(argv[1]));
    QVNotificationCenter::defaultCenter().addObserver(
        QVContactsController::contactSelectedNotification, nullptr, [](const QVNotification &notification) {
            const auto *entry = static_cast<const QVContactEntry *>(notification.object);
            std::printf("selected %s|%s\n", qUtf8Printable(entry->displayName().text),
                        qUtf8Printable(QString(entry->displayAddress()).replace(u'\n', u'/')));
            std::fflush(stdout);
        });
    QVContactsController::sharedContactsController().showWindow();
    return application.exec();
}
