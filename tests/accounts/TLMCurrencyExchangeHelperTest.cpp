// The currency exchange helper driven as its callers drive it: its arithmetic in both rate modes, the
// rate it refuses, the split parts that always add up to the total, and its runs offscreen.

#include "accounts/TLMCurrencyExchangeHelper.h"

#include "support/TestPrompter.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(TLMCurrencyExchangeHelper, ConvertsTheRoundedTotalAndSharesTheRoundingOnTheFirstPart)
{
    struct Case
    {
        const char *name;
        QList<double> amounts;
        double rate;
        int mode;
        double amount;
        double exchanged;
        QList<double> parts;
    } cases[] = {
        {"a half cent below zero rounds away from zero", {-10.125}, 1, 1, -10.13, -10.13, {-10.13}},
        {"three thirds", {1, 1, 1}, 3, 0, 3, 1, {0.34, 0.33, 0.33}},
        {"two fractions of a cent summed before rounding", {0.004, 0.004}, 1, 1, 0.01, 0.01, {0.01, 0.0}},
        {"multiplied in mode 1", {10, 20}, 1.25, 1, 30, 37.5, {12.5, 25}},
        {"no amounts", {}, 2, 1, 0, 0, {}},
    };
    for (const Case &c : cases) {
        TLMCurrencyExchangeHelper helper;
        helper.setRateMode(c.mode);
        helper.setRate(c.rate);
        helper.setAmounts(c.amounts);
        EXPECT_DOUBLE_EQ(helper.amount(), c.amount) << c.name;
        EXPECT_DOUBLE_EQ(helper.exchangedAmount(), c.exchanged) << c.name;
        const QList<double> parts = helper.exchangedAmounts();
        ASSERT_EQ(parts.size(), c.parts.size()) << c.name;
        for (qsizetype i = 0; i < parts.size(); ++i)
            EXPECT_DOUBLE_EQ(parts[i], c.parts[i]) << c.name << " part " << i;
    }
}

TEST(TLMCurrencyExchangeHelper, SplitPartsAlwaysAddUpToTheExchangedTotal)
{
    TLMCurrencyExchangeHelper helper;
    for (const int mode : {0, 1})
        for (const double rate : {0.7, 1.3333, 3.0, 7.77}) {
            helper.setRateMode(mode);
            helper.setRate(rate);
            helper.setAmounts({0.01, 0.02, 0.03, 10.005, -3.335, 99.99});
            double sum = 0;
            for (const double part : helper.exchangedAmounts())
                sum += part;
            EXPECT_NEAR(sum, helper.exchangedAmount(), 1e-9) << "mode " << mode << " rate " << rate;
        }
}

TEST(TLMCurrencyExchangeHelper, RefusesRatesNotAboveZeroAndRequotesTheRateOnAChangeOfMode)
{
    TLMCurrencyExchangeHelper helper;
    auto *popUp =
        helper.currencyExchangeHelperView()->findChild<QComboBox *>(QStringLiteral("rateModePopUp"));
    for (const double bad : {0.0, -2.5}) {
        helper.setRate(bad);
        EXPECT_DOUBLE_EQ(helper.rate(), 1.0) << bad;
    }
    helper.setRateMode(1);
    helper.setRate(1.25);
    helper.setAmounts({100});
    EXPECT_DOUBLE_EQ(helper.exchangedAmount(), 125);
    helper.setRateMode(0);
    EXPECT_DOUBLE_EQ(helper.rate(), 0.8);
    EXPECT_EQ(popUp->currentData().toInt(), 0);
    EXPECT_DOUBLE_EQ(helper.exchangedAmount(), 125);
    helper.setRateMode(0);
    EXPECT_DOUBLE_EQ(helper.rate(), 0.8);
}

struct HelperRun
{
    TLMCurrencyExchangeHelper helper;
    QWidget *view = helper.currencyExchangeHelperView();
    QLineEdit *rateField = view->findChild<QLineEdit *>(QStringLiteral("rateField"));
    QPushButton *ok = view->findChild<QPushButton *>(QStringLiteral("OKButton"));
    QPushButton *cancel = view->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QLabel *exchanged = view->findChild<QLabel *>(QStringLiteral("exchangedAmountField"));
    QPoint seenAt;
    QString exchangedSeen;
    HelperRun()
    {
        helper.setRateMode(1);
        helper.setRate(2);
        helper.setAmounts({10});
        helper.setSourceCurrencyCode(QStringLiteral("USD"));
        helper.setTargetCurrencyCode(QStringLiteral("EUR"));
    }
    int runAt(QPoint point, const std::function<void(HelperRun &)> &act)
    {
        QTimer::singleShot(40, [this, act] {
            seenAt = view->pos();
            act(*this);
            exchangedSeen = exchanged->text();
        });
        return helper.runAtPoint(point);
    }
};

TEST(TLMCurrencyExchangeHelper, RunsUntilOKOrCancelAndEmptiesItsValueFieldsAfter)
{
    struct Case
    {
        const char *name;
        std::function<void(HelperRun &)> act;
        int result;
        double rate;
        const char *exchangedShown;
    } cases[] = {
        {"OK keeps the rate", [](HelperRun &r) { QTest::mouseClick(r.ok, Qt::LeftButton); }, 1, 2, "$ 20.00"},
        {"a typed rate taken at Return",
         [](HelperRun &r) {
             r.rateField->setText(QStringLiteral("3.5"));
             QTest::keyClick(r.rateField, Qt::Key_Return);
         },
         1, 3.5, "$ 35.00"},
        {"Cancel", [](HelperRun &r) { QTest::mouseClick(r.cancel, Qt::LeftButton); }, 0, 2, "$ 20.00"},
    };
    for (const Case &c : cases) {
        HelperRun run;
        EXPECT_EQ(run.runAt(QPoint(100, 100), c.act), c.result) << c.name;
        EXPECT_DOUBLE_EQ(run.helper.rate(), c.rate) << c.name;
        EXPECT_EQ(run.exchangedSeen, QString::fromUtf8(c.exchangedShown)) << c.name;
        EXPECT_EQ(run.seenAt, QPoint(100, 100)) << c.name;
        for (const char *field : {"amountField", "exchangedAmountField"})
            EXPECT_TRUE(run.view->findChild<QLabel *>(QString::fromUtf8(field))->text().isEmpty()) << c.name;
        EXPECT_TRUE(run.rateField->text().isEmpty()) << c.name;
    }
}

TEST(TLMCurrencyExchangeHelper, ARateThatDoesNotReadIsRefusedAndKeepsTheHelperOpen)
{
    TestPrompter prompter;
    HelperRun run;
    bool stillOpen = false;
    EXPECT_EQ(run.runAt(QPoint(100, 100),
                        [&stillOpen](HelperRun &r) {
                            r.rateField->setText(QStringLiteral("1.5x"));
                            QTest::keyClick(r.rateField, Qt::Key_Return);
                            stillOpen = r.view->isVisible();
                            QTest::mouseClick(r.cancel, Qt::LeftButton);
                        }),
              0);
    EXPECT_TRUE(stillOpen);
    EXPECT_DOUBLE_EQ(run.helper.rate(), 2);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().statement, QStringLiteral("Unable to store the Rate."));
}

TEST(TLMCurrencyExchangeHelper, NearTheBottomRightCornerItOpensUpAndLeftInsideTheScreen)
{
    HelperRun run;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = available.bottomRight() - QPoint(5, 5);
    EXPECT_EQ(run.runAt(corner, [](HelperRun &r) { QTest::mouseClick(r.cancel, Qt::LeftButton); }), 0);
    EXPECT_TRUE(available.contains(QRect(run.seenAt, run.view->size())));
    EXPECT_LT(run.seenAt.x(), corner.x());
    EXPECT_LT(run.seenAt.y(), corner.y());
}

TEST(TLMCurrencyExchangeHelper, AClickOutsideAnswersZeroAndReachesNoOtherWindow)
{
    QPushButton other(QStringLiteral("Other"));
    other.resize(120, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    HelperRun run;
    EXPECT_EQ(run.runAt(QPoint(300, 300),
                        [&other](HelperRun &r) {
                            r.rateField->setText(QStringLiteral("9"));
                            QTest::mouseClick(&other, Qt::LeftButton);
                        }),
              0);
    EXPECT_EQ(clicks, 0);
    EXPECT_DOUBLE_EQ(run.helper.rate(), 2);
}

TEST(TLMCurrencyExchangeHelper, TitlesTheRateDirectionsWithBothCodes)
{
    HelperRun run;
    run.helper.initLayout();
    auto *popUp = run.view->findChild<QComboBox *>(QStringLiteral("rateModePopUp"));
    EXPECT_EQ(popUp->itemText(popUp->findData(0)), QStringLiteral("USD per EUR"));
    EXPECT_EQ(popUp->itemText(popUp->findData(1)), QStringLiteral("EUR per USD"));
    EXPECT_EQ(run.view->findChild<QLabel *>(QStringLiteral("exchangedAmountSuffixField"))->text(),
              QStringLiteral("EUR"));
}

} // namespace
