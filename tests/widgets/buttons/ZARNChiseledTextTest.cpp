// The etched label and message view: colours by state, links keeping theirs, the shadow, class
// colours and their subclass override, following the window's or the program's activation, and
// the view that never scrolls.

#include "widgets/text/ZARNChiseledTextField.h"
#include "widgets/text/ZARNChiseledTextView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// One stretch of equally formatted text, as the document stores it. The shadow stays a QVariant so
// that a test can tell no shadow at all (invalid) from a shadow of some colour.
struct RunLook
{
    QString text;
    QColor colour;
    QVariant shadow;
};

// Walks the blocks and, inside each, the fragments; a fragment ends where the character format
// changes, so a link in mid-sentence gives three entries. The entries are copies in document
// order, so call this again after each restyle. A document without text gives an empty list, which
// must not be indexed.
QList<RunLook> looks(const QTextDocument &document)
{
    QList<RunLook> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            all.append({fragment.fragment().text(), fragment.fragment().charFormat().foreground().color(),
                        fragment.fragment().charFormat().property(ZARNChiseledText::shadowColorProperty)});
    return all;
}

// A colour scheme of its own: red text.
class RedField : public ZARNChiseledTextField
{
public:
    // While the base constructor runs, virtual calls do not reach RedField::classColor. The
    // colours are therefore set up again here, where the override is in force.
    explicit RedField(QWidget *parent = nullptr) : ZARNChiseledTextField(parent) { initColors(); }

protected:
    // Only the active colour is replaced; the other kinds still go to the base class.
    QColor classColor(ZARNChiseledColor which) const override
    {
        return which == ZARNChiseledColor::active ? QColor(Qt::red)
                                                  : ZARNChiseledTextField::classColor(which);
    }
};

} // namespace

TEST(ZARNChiseledTextField, ColoursLinksAndShadow)
{
    ZARNChiseledTextField field;
    // QColor compares 16-bit channels, so the expected grey must be given as a fraction: 0.1 is
    // about 6554 of 65535, while the nearest 8-bit value, 26, would be 6682 and not equal.
    const QColor active = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
    const QColor shadow = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
    EXPECT_EQ(field.activeColor(), active);
    EXPECT_EQ(field.shadowOffset(), QPointF(0, 1)) << "one point lower";
    // Splits into three runs: "Pay ", "here" and " now".
    field.setAttributedStringValue(QStringLiteral("Pay <a href=\"x\">here</a> now"));
    const QList<RunLook> runs = looks(field.document());
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].colour, active);
    EXPECT_NE(runs[1].colour, active) << "the link keeps its colour";
    EXPECT_EQ(runs[2].colour, active);
    for (const RunLook &run : runs)
        EXPECT_EQ(run.shadow.value<QColor>(), shadow) << qPrintable(run.text);

    // Disabling restyles the text already there at once, unlike setActiveColor() further down,
    // which waits for the next restyle.
    field.setEnabled(false);
    EXPECT_EQ(looks(field.document())[0].colour, field.disabledColor());
    EXPECT_FALSE(looks(field.document())[0].shadow.isValid()) << "no shadow while disabled";
    field.setEnabled(true);

    field.setActiveColor(Qt::blue);
    EXPECT_EQ(looks(field.document())[0].colour, active) << "shows at the next restyle";
    // Setting the text restyles it, which is when the blue chosen above appears.
    field.setStringValue(QStringLiteral("Total"));
    EXPECT_EQ(looks(field.document())[0].colour, QColor(Qt::blue));
    // An invalid colour drops the field's own choice; activate() then restyles, as the setter
    // alone does not.
    field.setActiveColor(QColor());
    field.activate();
    EXPECT_EQ(looks(field.document())[0].colour, active) << "no colour gives the class's";

    field.setStringValue(QString());
    EXPECT_TRUE(field.stringValue().isEmpty());

    // A class colour outlives this field and reaches fields built later, so it is reset below with
    // an invalid colour; otherwise other tests in the same run would see green.
    ZARNChiseledTextField::setClassColor(ZARNChiseledColor::inactive, Qt::green);
    EXPECT_EQ(ZARNChiseledTextField(QStringLiteral("x")).inactiveColor(), QColor(Qt::green));
    EXPECT_NE(ZARNChiseledTextView::classColorOfClass(ZARNChiseledColor::inactive), QColor(Qt::green))
        << "each class keeps its own";
    ZARNChiseledTextField::setClassColor(ZARNChiseledColor::inactive, QColor());
    EXPECT_EQ(RedField().activeColor(), QColor(Qt::red));
}

TEST(ZARNChiseledTextField, FollowsTheWindowOrTheProgram)
{
    ZARNWindow kitWindow;
    auto *inKit = new ZARNChiseledTextField(QStringLiteral("Kit"), &kitWindow);
    QWidget plainWindow;
    auto *inPlain = new ZARNChiseledTextField(QStringLiteral("Plain"), &plainWindow);
    // Neither field lives in this window; activating it takes the activation from both of their
    // windows.
    QWidget other;
    kitWindow.show();
    plainWindow.show();
    other.show();
    QApplication::setActiveWindow(&kitWindow);
    QApplication::setActiveWindow(&plainWindow);
    EXPECT_TRUE(inKit->isActive()) << "a kit window's field stays active while another window is";
    EXPECT_TRUE(inPlain->isActive());
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(inPlain->isActive()) << "a plain window's field follows its window";
    EXPECT_EQ(looks(inPlain->document())[0].colour, inPlain->inactiveColor());
    EXPECT_TRUE(inKit->isActive());
    // With no active window at all, the program itself counts as inactive, which is what the kit
    // window's field follows.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(inKit->isActive()) << "and turns inactive with the program";
    QApplication::setActiveWindow(&kitWindow);
    EXPECT_TRUE(inKit->isActive());

    QApplication::setActiveWindow(&plainWindow);
    EXPECT_TRUE(inPlain->isActive());
    // Moved into the plain window with its container, the field follows that window once shown.
    auto *container = new QWidget;
    // The container has no parent yet, so it is the field's window for now. Moving the container
    // changes the field's window without changing the field's own parent.
    auto *moved = new ZARNChiseledTextField(QStringLiteral("Moved"), container);
    container->setParent(&plainWindow);
    // setParent() hides a widget, so the container has to be shown again.
    container->show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(moved->isActive());
    QApplication::setActiveWindow(&plainWindow);
    EXPECT_TRUE(moved->isActive());

    // The sheet has the plain window as its parent and blocks just that window, so the field
    // beneath turns inactive.
    QDialog sheet(&plainWindow);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(inPlain->isActive()) << "a window-modal window over it, as a sheet";
    sheet.hide();
}

TEST(ZARNChiseledTextField, HiddenFromAssistiveTechnologyOnlyWhenAsked)
{
    QWidget window;
    auto *field = new ZARNChiseledTextField(QStringLiteral("Balance"), &window);
    // Same text and same window as the other field, so only the class can account for a different
    // accessible state.
    auto *hidden = new ZARNChiseledTextFieldCellNoAccessibility(QStringLiteral("Balance"), &window);
    // Shown before the queries, because Qt reports any hidden widget as invisible and both fields
    // would then look alike.
    window.show();
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Balance"));
    EXPECT_FALSE(shown->state().invisible);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(hidden)->state().invisible);
}

TEST(ZARNChiseledTextView, NoDisabledLookAndNoScrolling)
{
    ZARNChiseledTextView view;
    view.resize(120, 40);
    QString message;
    // Forty sentences in a view of 120 by 40 are far taller than the view. Without that overflow
    // the scroll bar would stay at 0 whatever the scrolling setting.
    for (int line = 0; line < 40; ++line)
        message += QStringLiteral("A line of the message that wraps. ");
    view.setStringValue(message);
    view.setEnabled(false);
    const QList<RunLook> runs = looks(*view.document());
    EXPECT_EQ(runs[0].colour, view.color(ZARNChiseledColor::active)) << "no disabled look";
    EXPECT_TRUE(runs[0].shadow.isValid());
    view.setEnabled(true);

    view.show();
    // Tries two ways of scrolling, the bar itself and a jump to an anchor; neither may move the
    // view.
    view.verticalScrollBar()->setValue(50);
    view.scrollToAnchor(QString());
    EXPECT_EQ(view.verticalScrollBar()->value(), 0) << "stays at its top left";
    // The same text does scroll once allowed, which shows that the 0 above came from the setting
    // and not from a lack of range.
    view.setScrollingEnabled(true);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
}

TEST(ZARNChiseledTextField, DrawsTheShadowOnePointBelowTheText)
{
    ZARNChiseledTextField field;
    // A pure red shadow under black text lets the pixel loop tell the two apart by their red
    // channel.
    field.setShadowActiveColor(Qt::red);
    field.setActiveColor(Qt::black);
    // Set after the colours, since a new active colour shows only at the next restyle.
    field.setStringValue(QStringLiteral("Total"));
    field.resize(field.sizeHint());
    QImage picture(field.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels that nothing paints keep an
    // alpha of 0.
    field.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The lowest row with text and the lowest with shadow alone.
    int lowestText = -1, lowestShadow = -1;
    // Rows run from top to bottom, so the last row stored is the lowest. The alpha limit skips
    // faint smoothed edges, and text covering the shadow counts as text.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) > 200 && qRed(pixel) < 60)
                lowestText = y;
            else if (qAlpha(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) < 60)
                lowestShadow = y;
        }
    ASSERT_GE(lowestText, 0);
    // If the lowest text row is 14, the lowest row of bare shadow must be 15.
    EXPECT_EQ(lowestShadow, lowestText + 1) << "the shadow shows one point below the text";
}
