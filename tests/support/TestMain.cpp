// The main function of every test program of the headless core (TestEnvironment.h says what it
// fixes).

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    prepareTestEnvironment(home);
    QCoreApplication app(argc, argv);
    configureTestApplication();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
