// The class-wide date format of the text date pickers. Qt's date field takes a display format
// directly, so the user's short date pattern, with a four-digit year, is the format; no table of
// locales whose fields happen to look like it is needed.

#include "widgets/dates/ZARNTextDatePicker.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMDateFormatTokens.h"
#include "foundation/diagnostics/QVLog.h"
#include "platform/QVDateFormatter.h"
#include "platform/QVNotificationCenter.h"
#include "widgets/application/ZARNApplicationActivation.h"

#include <QApplication>
#include <QEvent>

#include <unicode/locid.h>

namespace {

struct DateFormatState
{
    QString lastPattern;
    QString lastIdentifier;
    QString identifier;
    QString displayFormat;
    bool watching = false;
};

DateFormatState &state()
{
    static DateFormatState shared;
    return shared;
}

// Renews the format whenever anything in the program learns of a locale change.
class LocaleChangeWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LocaleChange)
            ZARNTextDatePicker::refreshDateFormatLocaleIfNeeded();
        return false;
    }
};

const char notificationTag = 0;

QString userLocaleIdentifier()
{
    return QString::fromLatin1(icu::Locale::getDefault().getName());
}

QString shortDatePattern()
{
    return QVDateFormatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle).dateFormat();
}

// 1 April 2023: a day and month that tell each other apart and a day below 10.
QDateTime sampleDate()
{
    return QVNSDateAdditions::dateWithDateNumber(20230401);
}

} // namespace

const QString ZARNTextDatePicker::dateFormatLocaleDidChangeNotification =
    QStringLiteral("ZARNTextDatePickerDateFormatLocaleDidChange");

const void *ZARNTextDatePicker::notificationObject()
{
    return &notificationTag;
}

QString ZARNTextDatePicker::displayFormatForPattern(const QString &pattern)
{
    const QString tokens =
        QVDateFormatWithComponentTokens(pattern, QString(), QString(), QStringLiteral("yyyy"), QString());
    // Qt reads letters as fields, so a separator is quoted when it holds anything but spaces and
    // punctuation; ICU's stand-alone month is Qt's month.
    QString format;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        bool plain = true;
        for (const QChar c : std::as_const(literal))
            plain &= !c.isLetter() && c != u'\'';
        format += plain ? literal : u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
        literal.clear();
    };
    for (const QChar c : tokens) {
        if (c == u'd' || c == u'M' || c == u'L' || c == u'y') {
            flushLiteral();
            format += c == u'L' ? u'M' : c;
        } else {
            literal += c;
        }
    }
    flushLiteral();
    return format;
}

void ZARNTextDatePicker::logLocaleDetails()
{
    const QString pattern = shortDatePattern();
    const QVDateFormatter formatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle);
    QVLog(QStringLiteral("Current locale:  %@ (%@ %@)"), userLocaleIdentifier(), pattern,
          formatter.stringFromDate(sampleDate()));
}

void ZARNTextDatePicker::refreshDateFormatLocaleIfNeeded()
{
    DateFormatState &shared = state();
    if (!shared.watching && qApp) {
        shared.watching = true;
        QObject::connect(ZARNApplicationActivation::shared(), &ZARNApplicationActivation::didBecomeActive,
                         qApp, [] { refreshDateFormatLocaleIfNeeded(); });
        qApp->installEventFilter(new LocaleChangeWatcher(qApp));
    }
    const QString pattern = shortDatePattern();
    const QString identifier = userLocaleIdentifier();
    if (pattern == shared.lastPattern && identifier == shared.lastIdentifier &&
        !shared.displayFormat.isEmpty())
        return;
    logLocaleDetails();
    shared.lastPattern = pattern;
    shared.lastIdentifier = identifier;
    shared.identifier = identifier;
    shared.displayFormat = displayFormatForPattern(pattern);
    QVLog(QStringLiteral("dateFormatLocaleIdentifier is now %@"), identifier);
    QVNotificationCenter::defaultCenter().postNotification(
        dateFormatLocaleDidChangeNotification, notificationObject(), {{"localeIdentifier", identifier}});
}

QString ZARNTextDatePicker::dateFormatLocaleIdentifier()
{
    if (state().displayFormat.isEmpty())
        refreshDateFormatLocaleIfNeeded();
    return state().identifier;
}

QString ZARNTextDatePicker::displayFormat()
{
    if (state().displayFormat.isEmpty())
        refreshDateFormatLocaleIfNeeded();
    return state().displayFormat;
}
