/*
 * Drives a generator past the end of its 32-bit counter and back to a saved counter, checking the
 * identifiers that come out. The recording delegate counts the reset callbacks and can change the
 * generator from inside one, so a test sees both when the callback comes and whether its changes
 * reach the next identifier.
 */
#include "foundation/identifiers/QVUIIDGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingDelegate : public QVUIIDGeneratorDelegate
{
public:
    explicit RecordingDelegate(std::optional<int32_t> restartAt) : m_restartAt(restartAt) {}
    void UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator) override
    {
        ++calls;
        // Both values are set while nextID is still running and must survive it: after {3,
        // 2147483647} comes {4, 10000}.
        if (m_restartAt) {
            generator->setCreator(generator->creator() + 1);
            generator->setCounter(*m_restartAt);
        }
    }
    int calls = 0;

private:
    std::optional<int32_t> m_restartAt;
};

TEST(UIIDGenerator, CounterRunningOut)
{
    struct Case
    {
        const char *name;
        bool withDelegate;
        std::optional<int32_t> delegateRestartsAt;
        QVUIID after;
    };
    const std::vector<Case> cases = {
        {"no delegate starts again at 0", false, std::nullopt, {3, 0}},
        {"a delegate that does nothing still ends at 0", true, std::nullopt, {3, 0}},
        {"a delegate gives a new creator and counter", true, 10000, {4, 10000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVUIIDGenerator generator(3, 2147483647);
        RecordingDelegate delegate(c.delegateRestartsAt);
        if (c.withDelegate)
            generator.setDelegate(&delegate);
        // The largest number is still handed out, and the delegate has been called by the time
        // this call returns.
        EXPECT_EQ(generator.nextID(), QVUIIDMake(3, 2147483647));
        EXPECT_EQ(delegate.calls, c.withDelegate ? 1 : 0);
        EXPECT_EQ(generator.nextID(), c.after);
    }
}

TEST(UIIDGenerator, RestoringTheCounterHandsNumbersOutAgain)
{
    QVUIIDGenerator fresh;
    EXPECT_EQ(fresh.creator(), QVUIIDNullCreator);
    EXPECT_EQ(fresh.counter(), 0);

    QVUIIDGenerator generator(0, 10000);
    EXPECT_EQ(generator.savedCounter(), 10000);
    generator.nextID();
    // Saves 10001, as 10000 is already given out; 10001 to 10003 follow before the restore.
    generator.saveCounter();
    const QVUIID first = generator.nextID();
    generator.nextID();
    generator.nextID();
    generator.restoreCounter();
    EXPECT_EQ(first, QVUIIDMake(0, 10001));
    EXPECT_EQ(generator.nextID(), first);
}

} // namespace
