// printf-style formatting into a QString, with "%@" for objects (text), as the log lines and
// error details of the program are written. The arguments are values, never formats: a "%" inside
// an argument is copied as it is. Numbers are written as in the "C" locale, with a decimal point and
// without grouping, whatever the user's language.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <type_traits>
#include <vector>

class QVFormatArgument
{
public:
    enum class Kind { Signed, Unsigned, Double, Text, Pointer };

    template <typename T>
    requires std::is_integral_v<T> QVFormatArgument(T value)
        : m_kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), m_bytes(int(sizeof(T)))
    {
        if constexpr (std::is_signed_v<T>)
            m_signed = value;
        else
            m_unsigned = value;
    }
    template <typename T>
    requires std::is_enum_v<T> QVFormatArgument(T value)
        : QVFormatArgument(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    QVFormatArgument(double value) : m_kind(Kind::Double), m_double(value) {}
    QVFormatArgument(float value) : m_kind(Kind::Double), m_double(value) {}
    QVFormatArgument(const QString &text) : m_kind(Kind::Text), m_text(text) {}
    QVFormatArgument(const char *text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text ? text : "(null)"))
    {
    }
    QVFormatArgument(const QByteArray &text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}
    QVFormatArgument(const void *pointer) : m_kind(Kind::Pointer), m_pointer(pointer) {}

    Kind kind() const { return m_kind; }
    int bytes() const { return m_bytes; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asDouble() const;
    QString asText() const;
    const void *asPointer() const { return m_pointer; }

private:
    Kind m_kind;
    int m_bytes = 8;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_double = 0.0;
    QString m_text;
    const void *m_pointer = nullptr;
};

// Formats `format` with the arguments in order. Conversions without an argument produce nothing.
QString QVFormatList(const QString &format, const std::vector<QVFormatArgument> &arguments);

template <typename... Args> QString QVFormat(const QString &format, const Args &...arguments)
{
    return QVFormatList(format, std::vector<QVFormatArgument>{QVFormatArgument(arguments)...});
}
