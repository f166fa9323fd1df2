#include "app/QVAboutWindow.h"

#include "widgets/errors/QVErrorReport.h"

#include "ui_About.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

#ifndef TALLOMIR_COPYRIGHT
#error "TALLOMIR_COPYRIGHT must hold the program's copyright notice"
#endif

QVAboutWindow *QVAboutWindow::sharedAboutWindow()
{
    // Made on the main thread on first use and kept for the life of the program.
    static QVAboutWindow *window = new QVAboutWindow;
    return window;
}

QVAboutWindow::QVAboutWindow() : ZARNWindow(nullptr, Qt::Dialog), form(std::make_unique<Ui::About>())
{
    form->setupUi(this);
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QString());
    form->nameField->setText(QStringLiteral("Tallomir"));
    // The layout's text leads the version line: "Version 2.0 (1300)".
    form->versionField->setText(QStringLiteral("%1 %2 (%3)")
                                    .arg(form->versionField->text(), QStringLiteral(TALLOMIR_VERSION),
                                         QStringLiteral(TALLOMIR_BUNDLE_VERSION)));
    // Read back after the line is composed, so the accessible name carries the version and not
    // just the layout's lead text.
    form->versionField->setAccessibleName(form->versionField->text());
    form->copyrightField->setText(QStringLiteral(TALLOMIR_COPYRIGHT));
    connect(form->visitButton, &QPushButton::clicked, this, &QVAboutWindow::visitButton);
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
}

// Defined here, where ui_About.h is included: the header only declares Ui::About, and unique_ptr
// needs the whole type to delete it.
QVAboutWindow::~QVAboutWindow() = default;

void QVAboutWindow::show()
{
    // Sized before centring, since the position below is worked out from the size that the present
    // text needs.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Named in full because a plain show() would call this method again without end.
    ZARNWindow::show();
    raise();
    activateWindow();
}

void QVAboutWindow::visitButton()
{
    QVURLOpener::shared().openURL(QUrl(QStringLiteral(TALLOMIR_WEBSITE_URL)));
}

void QVAboutWindow::setIcon(const QPixmap &icon)
{
    form->iconView->setPixmap(icon);
}

void QVAboutWindow::setNameFieldStringValue(const QString &text)
{
    form->nameField->setText(text);
}

void QVAboutWindow::setTagLineFieldStringValue(const QString &text)
{
    form->tagLineField->setText(text);
}

void QVAboutWindow::setDataFieldStringValue(const QString &text)
{
    form->dataField->setText(text);
}

QLabel *QVAboutWindow::iconView() const
{
    return form->iconView;
}
QLabel *QVAboutWindow::nameField() const
{
    return form->nameField;
}
QLabel *QVAboutWindow::tagLineField() const
{
    return form->tagLineField;
}
QLabel *QVAboutWindow::dataField() const
{
    return form->dataField;
}
QLabel *QVAboutWindow::versionField() const
{
    return form->versionField;
}
QLabel *QVAboutWindow::copyrightField() const
{
    return form->copyrightField;
}
QPushButton *QVAboutWindow::visitButtonControl() const
{
    return form->visitButton;
}
