// A test fixture that starts and ends with the calling thread's error controller empty, for tests
// that look at the errors the code under test collected.
#pragma once

#include "foundation/diagnostics/QVErrorController.h"

#include <gtest/gtest.h>

class TestErrorScopes : public ::testing::Test
{
protected:
    void SetUp() override { errors().removeAllErrors(); }
    void TearDown() override { errors().removeAllErrors(); }
    static QVErrorController &errors() { return QVErrorController::errorControllerForCurrentThread(); }
    static QVErrorEntryList actual() { return errors().actualErrors(); }
};
