// The template editor's page: clicks that select and extend, drags in whole points held back at the
// check's or the paper's edge, arrow-key nudges, what the delegate hears and the selection frames.

#include "checks/TLMCheckTemplateEditorCheckPrintingView.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TLMCheckDictionaryRef element(const QString &kind, const QString &position, const QString &size)
{
    return TLMCheckDictionary::fromVariantMap({{"Kind", kind}, {"Position", position}, {"Size", size}});
}

struct Recorder : TLMCheckTemplateEditorCheckPrintingViewDelegate
{
    int changes = 0;
    int moves = 0;
    void
    checkTemplateEditorCheckPrintingViewSelectionDidChange(TLMCheckTemplateEditorCheckPrintingView &) override
    {
        ++changes;
    }
    void
    checkTemplateEditorCheckPrintingViewSelectionDidMove(TLMCheckTemplateEditorCheckPrintingView &) override
    {
        ++moves;
    }
};

// Three checks of 612 × 252 down a letter page, the first with its corner at (0, 540); two check
// elements and one page element (its box over the second check's "To").
class CheckTemplateEditorView : public ::testing::Test
{
protected:
    TLMCheckDictionaryRef checkTemplate = TLMCheckDictionary::fromVariantMap({
        {"Paper Size", "{612, 792}"},
        {"Check Size", "{612, 252}"},
        {"First Check Position", "{0, 540}"},
        {"Checks Down", 3},
        {"Vertical Spacing", 0.0},
    });
    TLMCheckDictionaryRef to = element("To", "{80.25, 140.5}", "{370, 18}");
    TLMCheckDictionaryRef amount = element("Amount", "{480, 140}", "{100, 18}");
    TLMCheckDictionaryRef note = element("Text", "{20, 700}", "{100, 20}");
    TLMCheckTemplateEditorCheckPrintingView view{QRectF(0, 0, 612, 792)};
    Recorder recorder;

    void SetUp() override
    {
        checkTemplate->setElements(TLMCheckDictionary::checkElementsKey, {to, amount});
        checkTemplate->setElements(TLMCheckDictionary::pageElementsKey, {note});
        view.setTestMode(true);
        view.setCheckTemplate(checkTemplate.get());
        view.setDelegate(&recorder);
    }

    // A press, a move and a release in page points, as the mouse gives them.
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = {})
    {
        view.pressAt(from, modifiers != Qt::NoModifier);
        view.dragTo(to);
        view.releaseAt(to);
    }
};

TEST_F(CheckTemplateEditorView, AClickSelectsTheTopmostElementOnAnyCheckOfThePage)
{
    const struct
    {
        const char *name;
        QPointF point;
        TLMCheckDictionaryRef expected;
    } cases[] = {
        {"the first check", {100, 540 + 145}, to},
        {"the second check's copy", {100, 288 + 145}, to},
        {"the third check's copy", {500, 36 + 145}, amount},
        {"empty space", {5, 5}, nullptr},
        {"a page element", {30, 710}, note},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.setSelectedElements({});
        view.pressAt(c.point, false);
        view.releaseAt(c.point);
        if (c.expected)
            EXPECT_EQ(view.selectedElements(), TLMCheckDictionaryList{c.expected});
        else
            EXPECT_TRUE(view.selectedElements().isEmpty());
    }
}

TEST_F(CheckTemplateEditorView, ExtendingStaysWithinTheListOfTheFirstSelectedElement)
{
    view.pressAt({100, 540 + 145}, false);
    view.releaseAt({100, 540 + 145});
    view.pressAt({500, 540 + 145}, true);
    EXPECT_EQ(view.selectedElements(), (TLMCheckDictionaryList{to, amount}));
    view.pressAt({100, 540 + 145}, true);
    EXPECT_EQ(view.selectedElements(), TLMCheckDictionaryList{amount}) << "a selected element leaves";

    // The page element is not a candidate: nothing is hit, and the selection empties.
    view.pressAt({30, 710}, true);
    EXPECT_TRUE(view.selectedElements().isEmpty());
}

TEST_F(CheckTemplateEditorView, ADragMovesByWholePointsKeepingTheFractions)
{
    recorder = {};
    drag({100, 540 + 145}, {103.7, 540 + 145 - 0.9});
    EXPECT_EQ(to->string("Position"), "{83.25, 140.5}");
    EXPECT_EQ(recorder.changes, 1);
    EXPECT_EQ(recorder.moves, 1);

    drag({100, 540 + 145}, {100.6, 540 + 145.4});
    EXPECT_EQ(to->string("Position"), "{83.25, 140.5}") << "less than a point moves nothing";
}

TEST_F(CheckTemplateEditorView, ADragStopsAtTheEdgeItMovesToward)
{
    const struct
    {
        const char *name;
        TLMCheckDictionaryRef moved;
        QPointF from, to;
        QString position;
    } cases[] = {
        // The box's right edge meets the check's width of 612.
        {"a check element to the right", amount, {500, 540 + 145}, {700, 540 + 145}, "{512, 140}"},
        {"a check element down", amount, {500, 540 + 145}, {500, 0}, "{480, 0}"},
        {"a page element up", note, {30, 710}, {30, 900}, "{20, 772}"},
        {"a page element to the left", note, {30, 710}, {-100, 710}, "{0, 700}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = c.moved->string("Position");
        view.setSelectedElements({});
        drag(c.from, c.to);
        EXPECT_EQ(c.moved->string("Position"), c.position);
        c.moved->setValue("Position", before);
    }
}

TEST_F(CheckTemplateEditorView, ASelectionOutsideItsBoundsComesInFreelyAndIsHeldGoingOut)
{
    amount->setValue("Position", "{600, 140}");
    drag({605, 540 + 145}, {505, 540 + 145});
    EXPECT_EQ(amount->string("Position"), "{500, 140}");

    amount->setValue("Position", "{600, 140}");
    drag({605, 540 + 145}, {615, 540 + 145});
    EXPECT_EQ(amount->string("Position"), "{512, 140}") << "pulled back to the edge";
}

TEST_F(CheckTemplateEditorView, ArrowKeysNudgeWithoutBounds)
{
    note->setValue("Position", "{0, 772}");
    view.setSelectedElements({note});
    recorder = {};
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(note->string("Position"), "{-1, 774}");
    EXPECT_EQ(recorder.moves, 3);

    view.setSelectedElements({});
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(recorder.moves, 4) << "any key tells the delegate";
}

TEST_F(CheckTemplateEditorView, TheMouseIsReadWithYUp)
{
    view.resize(612, 792);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(500, 792 - (36 + 145)));
    EXPECT_EQ(view.selectedElements(), TLMCheckDictionaryList{amount});
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 792 - (540 + 145)));
    EXPECT_EQ(view.selectedElements(), (TLMCheckDictionaryList{amount, to}));
}

TEST_F(CheckTemplateEditorView, TheSelectionFrameIsDrawnAroundTheFirstCheckCopy)
{
    view.setSelectedElements({amount});
    view.resize(612, 792);
    const QImage image = view.grab().toImage();
    // The frame is one point outside the box on the first check; the third check's copy has none.
    const QColor onFirst = image.pixelColor(480 - 1, 792 - (540 + 140 + 9));
    const QColor onThird = image.pixelColor(480 - 1, 792 - (36 + 140 + 9));
    EXPECT_NE(onFirst, QColor(Qt::white));
    EXPECT_EQ(onThird, QColor(Qt::white));
}

TEST_F(CheckTemplateEditorView, TheAmountInWordsEndsBeforeItsFillLineOnScreen)
{
    // A screen's 96 dots per inch once drew the words a third wider than they were measured, so
    // that the line drawn after them ran through them.
    checkTemplate->setElements(TLMCheckDictionary::checkElementsKey,
                               {element("Expanded Amount", "{20, 100}", "{560, 18}")});
    view.setCheckTemplate(checkTemplate.get());
    view.resize(612, 792);
    const QImage image = view.grab().toImage();
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The band of the first check's element (its box is rows 134 to 152), with room for glyphs
    // that reach past it.
    // The fill line is the longest dark run of the band.
    int lineRow = -1;
    int lineStart = 0;
    int lineLength = 0;
    for (int y = 128; y < 160; ++y) {
        int run = 0;
        for (int x = 0; x < 612; ++x) {
            run = dark(x, y) ? run + 1 : 0;
            if (run > lineLength) {
                lineLength = run;
                lineRow = y;
                lineStart = x - run + 1;
            }
        }
    }
    ASSERT_GT(lineLength, 20) << "no fill line was drawn";
    for (int y = 128; y < 160; ++y) {
        if (std::abs(y - lineRow) <= 1)
            continue;
        for (int x = lineStart; x < 612; ++x)
            ASSERT_FALSE(dark(x, y)) << "a word reaches the fill line at " << x << ", " << y;
    }
}

} // namespace
