/*
 * Builds the whole window in its constructor from a list of strings, then waits for a click. The
 * link decides what can be done: only a valid mailto: one is stored, and the stored one enables
 * the send button and is what sendReport() hands to the opener. A successful hand-over closes the
 * window, as the other button does; a failed one leaves it open with a note in the detail label.
 */
#include "app/errorreporter/QVErrorReporterWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QVErrorReporterWindow::QVErrorReporterWindow(const QStringList &arguments, URLOpener opener)
    : m_opener(std::move(opener))
{
    setWindowTitle(QStringLiteral("Quorvex Error Reporter"));

    auto *icon = new QLabel(this);
    // A missing argument reads as an empty string, and an empty or unreadable path leaves the
    // pixmap null, so the style's critical icon takes its place.
    QPixmap picture(arguments.value(2));
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64);
    // The picture keeps its proportions: one of 128 by 32 becomes 64 by 16.
    icon->setPixmap(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignTop);

    // Plain text only: the texts come from outside and must not be read as markup.
    m_message = new QLabel(arguments.value(0), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_detail = new QLabel(arguments.value(1), this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *advice = new QLabel(
        QStringLiteral(
            "You can send this report to support: it opens a ready-made message in your mail program."),
        this);
    advice->setWordWrap(true);

    // Strict parsing rejects a malformed link instead of mending it; a link that fails either test
    // leaves m_reportURL empty, which counts as invalid.
    const QUrl link(arguments.value(3), QUrl::StrictMode);
    if (link.isValid() && link.scheme() == QStringLiteral("mailto"))
        m_reportURL = link;

    m_sendButton = new QPushButton(QStringLiteral("Send Report…"), this);
    m_sendButton->setEnabled(m_reportURL.isValid());
    m_quitButton = new QPushButton(QStringLiteral("Quit"), this);
    m_quitButton->setDefault(true);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendReport(); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] { close(); });

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_message);
    texts->addWidget(m_detail);
    texts->addWidget(advice);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sendButton);
    buttons->addWidget(m_quitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

QString QVErrorReporterWindow::message() const
{
    return m_message->text();
}

// Includes the note sendReport() adds after a failure.
QString QVErrorReporterWindow::detail() const
{
    return m_detail->text();
}

bool QVErrorReporterWindow::openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void QVErrorReporterWindow::sendReport()
{
    if (!m_reportURL.isValid())
        return;
    if (m_opener(m_reportURL))
        close();
    else
        m_detail->setText(m_detail->text() +
                          QStringLiteral("\n\nNo mail program could be opened for the report."));
}
