// The main function of the programs' tests: the fixed surroundings of every test program
// (TestEnvironment.h) with the program's application object on the offscreen platform.

#include "support/TestEnvironment.h"
#include "widgets/application/ZARNApplication.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    prepareTestEnvironment(home);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ZARNApplication app(argc, argv);
    configureTestApplication();

    ::testing::InitGoogleTest(&argc, argv);
    // A death test's child runs this program again for that one test, so that it starts with
    // nothing made yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
