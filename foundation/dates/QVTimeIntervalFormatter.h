// Formats a duration in seconds as positional components and reads it back: with components from
// seconds (0) to hours (2), 3725 seconds are "1:02:05". Component codes: 0 seconds, 1 minutes,
// 2 hours, 3 days, 4 weeks. The largest component shown is not reduced, so 50 hours to hours show
// as "50:00:00".
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

class QVTimeIntervalFormatter
{
public:
    // Weeks down to seconds.
    QVTimeIntervalFormatter();
    QVTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent);
    QVTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent, double minimumTimeInterval,
                            double maximumTimeInterval, const QString &componentSeparator,
                            int32_t componentStyle);

    int32_t minimumComponent() const { return m_minimumComponent; }
    void setMinimumComponent(int32_t component) { m_minimumComponent = component; }
    int32_t maximumComponent() const { return m_maximumComponent; }
    void setMaximumComponent(int32_t component) { m_maximumComponent = component; }
    bool showsMilliseconds() const { return m_showsMilliseconds; }
    void setShowsMilliseconds(bool shows) { m_showsMilliseconds = shows; }
    double minimumTimeInterval() const { return m_minimumTimeInterval; }
    void setMinimumTimeInterval(double seconds) { m_minimumTimeInterval = seconds; }
    double maximumTimeInterval() const { return m_maximumTimeInterval; }
    void setMaximumTimeInterval(double seconds) { m_maximumTimeInterval = seconds; }
    // 0 positional components; 1 is reserved and formats as "" (any other value is stored as 0).
    int32_t componentStyle() const { return m_componentStyle; }
    void setComponentStyle(int32_t style);
    QString componentSeparator() const { return m_componentSeparator; }
    // A null separator is stored as ":".
    void setComponentSeparator(const QString &separator);

    // Reads a duration: the last part counts units of the smallest component, each part before it
    // the next larger one. False only for a null text; `errorDescription` may be null.
    [[nodiscard]] bool getObjectValue(QVariant *value, const QString &text, QString *errorDescription) const;
    // A value that is not a number gives "0".
    QString stringForObjectValue(const QVariant &value) const;

private:
    int32_t componentCount() const;
    double valueOfComponentString(const QString &text, int32_t component) const;
    double clamped(double seconds) const;

    int32_t m_minimumComponent = 0;
    int32_t m_maximumComponent = 4;
    bool m_showsMilliseconds = false;
    double m_minimumTimeInterval = -4294967295.0;
    double m_maximumTimeInterval = 4294967295.0;
    int32_t m_componentStyle = 0;
    QString m_componentSeparator = QStringLiteral(":");
};
