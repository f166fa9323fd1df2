// The register's options in the print panel: the size box, the layout, the preview and the
// preferences they start from and are kept in.
#include "RegisterPrintFixture.h"

#include "reports/TLMAccountEntryPrintAccessoryView.h"
#include "widgets/printing/ZARNPrintPanelAccessory.h"

#include <QRadioButton>

namespace {

// Works the register's print options through real clicks and key presses on controls found by
// name, so a test takes the same path as a user. The helpers are meant for use inside
// withPrintPanel, while the panel is up.
class AccountEntryPrintAccessoryTest : public RegisterPrintFixture
{
protected:
    static QComboBox *sizeBox(ZARNPrintPanel *panel)
    {
        return control<QComboBox>(panel, "entryPrint_FontSize_Box");
    }
    // Selecting the old text makes the typed text replace it, and Return commits the entry. The
    // box has to be enabled, so the fit-width layout is chosen before this is called.
    static void typeSize(ZARNPrintPanel *panel, const QString &typed)
    {
        QComboBox *box = sizeBox(panel);
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    static void click(ZARNPrintPanel *panel, const char *name)
    {
        QTest::mouseClick(control<QAbstractButton>(panel, name), Qt::LeftButton);
    }
};

} // namespace

TEST_F(AccountEntryPrintAccessoryTest, ASizeBelowOneOrNoNumberPutsTheSizeBack)
{
    openWithEntries(3);
    QStringList shown;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // The fixture starts with layout 0, where the size box is disabled and takes no typing.
        click(panel, "entryPrint_LayoutFitWidth_Button");
        // 12 differs from the starting size 10, so the checks below can tell a return to the last
        // accepted size from a return to the stored one.
        typeSize(panel, QStringLiteral("12"));
        shown << sizeBox(panel)->currentText();
        // Covers zero, text that is no number, and a negative number. Each must leave 12 in the
        // box.
        for (const char *typed : {"0", "abc", "-3"}) {
            typeSize(panel, QLatin1String(typed));
            shown << sizeBox(panel)->currentText();
        }
        cancel(panel);
    });
    EXPECT_EQ(shown, (QStringList{"12", "12", "12", "12"}));
}

TEST_F(AccountEntryPrintAccessoryTest, LayoutOneEnablesTheSizeBoxAndLayoutZeroDisablesIt)
{
    openWithEntries(3);
    QList<bool> enabled;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // Read before any click, so it shows the state that follows from the stored layout 0.
        enabled << sizeBox(panel)->isEnabled();
        click(panel, "entryPrint_LayoutFitWidth_Button");
        enabled << sizeBox(panel)->isEnabled();
        click(panel, "entryPrint_LayoutRegister_Button");
        enabled << sizeBox(panel)->isEnabled();
        cancel(panel);
    });
    EXPECT_EQ(enabled, (QList<bool>{false, true, false}));
}

TEST_F(AccountEntryPrintAccessoryTest, CancelKeepsThePreferencesAndAPrintStoresAllSix)
{
    openWithEntries(3);
    // The reference for the cancelled panel, in which the layout, the size and a grid line option
    // are changed.
    const PrintPreferences before = printPreferences();
    withPrintPanel([&](ZARNPrintPanel *panel) {
        click(panel, "entryPrint_LayoutFitWidth_Button");
        typeSize(panel, QStringLiteral("14"));
        click(panel, "entryPrint_HorizontalGridLines_Button");
        cancel(panel);
    });
    EXPECT_EQ(printPreferences(), before);

    // Values stored in the preferences by hand, then a print that changes two of them: all six
    // are written, the unchanged ones as the panel showed them.
    setPrintPreferences({0, 9, true, false, false, true});
    withPrintPanel([&](ZARNPrintPanel *panel) {
        click(panel, "entryPrint_LayoutFitWidth_Button");
        typeSize(panel, QStringLiteral("12"));
        saveAsPdf(panel, pdfPath("stored.pdf"));
    });
    // Only the layout (0 to 1) and the size (9 to 12) differ from the values set above. The other
    // four are not all the fixture's starting values, so a print that wrote those back would fail
    // here.
    EXPECT_EQ(printPreferences(), (PrintPreferences{1, 12, true, false, false, true}));
}

TEST_F(AccountEntryPrintAccessoryTest, EachPrintStartsFromThePreferences)
{
    openWithEntries(3);
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // Both options are switched on and then dropped by the cancel, so the second panel must
        // show them off again.
        click(panel, "entryPrint_VerticalGridLines_Button");
        click(panel, "entryPrint_UseShortestDateFormat_Button");
        cancel(panel);
    });
    QList<bool> checked;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        checked << control<QCheckBox>(panel, "entryPrint_VerticalGridLines_Button")->isChecked()
                << control<QCheckBox>(panel, "entryPrint_UseShortestDateFormat_Button")->isChecked()
                << control<QCheckBox>(panel, "entryPrint_PrintSplitLineItems_Button")->isChecked();
        cancel(panel);
    });
    // The third value is true because the fixture turns split lines on, which shows that the panel
    // reads the preferences and does not simply start with all boxes clear.
    EXPECT_EQ(checked, (QList<bool>{false, false, true}));
}

TEST_F(AccountEntryPrintAccessoryTest, ThePreviewRedrawsWhenAnOptionChanges)
{
    openWithEntries(3);
    // -1 makes the first check fail if the panel never came up and the function did not run.
    int before = -1;
    int after = -1;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        QApplication::processEvents();
        // Forces a first drawing, so the count taken next already includes it and a later rise can
        // only come after the click.
        panel->preview()->repaint();
        before = panel->preview()->drawnPageCount();
        click(panel, "entryPrint_HorizontalGridLines_Button");
        QApplication::processEvents();
        after = panel->preview()->drawnPageCount();
        cancel(panel);
    });
    EXPECT_GT(before, 0);
    EXPECT_GT(after, before);
}

TEST_F(AccountEntryPrintAccessoryTest, EveryControlHasANameAndAnAccessibleName)
{
    openWithEntries(1);
    QStringList unnamed;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        for (QWidget *widget : panel->findChildren<QWidget *>()) {
            // The text field inside a combo box or spin box is left out, since it is a part of
            // that control; a line edit standing on its own counts.
            const bool control =
                qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
                qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QLabel *>(widget) ||
                (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget->parent()) &&
                 !qobject_cast<QAbstractSpinBox *>(widget->parent()));
            // Both names are required: tests find controls by the object name, and assistive tools
            // read the accessible name.
            if (control && (widget->objectName().isEmpty() || widget->accessibleName().isEmpty()))
                unnamed << widget->metaObject()->className() + (u' ' + widget->objectName());
        }
        cancel(panel);
    });
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(u", "));
}

TEST_F(AccountEntryPrintAccessoryTest, OpeningThePanelOnALongRegisterDrawsOnlyThePageInView)
{
    // Enough entries for hundreds of pages, so drawing every page would stand out clearly in the
    // count.
    openWithEntries(10000);
    int pages = 0;
    int drawn = 0;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // Lets the preview do its pending layout and painting before the counts are read.
        QApplication::processEvents();
        pages = panel->preview()->lastPage();
        drawn = panel->preview()->drawnPageCount();
        cancel(panel);
    });
    EXPECT_GT(pages, 200);
    EXPECT_GE(drawn, 1);
    // The limit leaves room for one extra drawing, yet is far below the more than 200 pages of the
    // register.
    EXPECT_LE(drawn, 2);
}
