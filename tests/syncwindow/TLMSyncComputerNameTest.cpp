// The computer's name that the Sync window publishes: the pretty host name of the machine's
// information file, else the host name.

#include "syncwindow/TLMSyncComputerName.h"

#include <gtest/gtest.h>

namespace {

TEST(TLMSyncComputerName, prettyHostNameOfMachineInfo)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString expected;
    };
    const Case cases[] = {
        {"double quoted", "CHASSIS=desktop\nPRETTY_HOSTNAME=\"Ada's Desk\"\n", QStringLiteral("Ada's Desk")},
        {"bare", "PRETTY_HOSTNAME=Kitchen\n", QStringLiteral("Kitchen")},
        {"escaped quote", "PRETTY_HOSTNAME=\"The \\\"Big\\\" One\"", QStringLiteral("The \"Big\" One")},
        {"absent", "CHASSIS=laptop\n", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMSyncPrettyHostName(c.text), c.expected);
    }
    EXPECT_FALSE(TLMSyncComputerName(QStringLiteral("/nonexistent/machine-info")).isEmpty());
}

} // namespace
