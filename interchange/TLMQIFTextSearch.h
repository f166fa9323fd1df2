// Searches of the QIF reader that stay linear however the text is made: a search asked again from
// a later start that still lies before the answer found last reuses that answer, so a run of
// searches that move forward reads each character once.
#pragma once

#include <QString>
#include <QStringView>

class TLMQIFForwardSearch
{
public:
    TLMQIFForwardSearch(QStringView text, QStringView needle, Qt::CaseSensitivity sensitivity)
        : m_text(text), m_needle(needle), m_sensitivity(sensitivity)
    {
    }

    // The first occurrence at or after `from`, or -1.
    qsizetype indexFrom(qsizetype from)
    {
        if (m_searched && from >= m_from && (m_found < 0 || from <= m_found)) {
            m_from = from;
            return m_found;
        }
        m_searched = true;
        m_from = from;
        m_found = from > m_text.size() ? -1 : m_text.indexOf(m_needle, from, m_sensitivity);
        return m_found;
    }

private:
    QStringView m_text;
    QStringView m_needle;
    Qt::CaseSensitivity m_sensitivity;
    bool m_searched = false;
    qsizetype m_from = 0;
    qsizetype m_found = -1;
};

// The first `header` (which starts with "!") at or after `from`, found without regard to case by
// looking only where a "!" stands.
inline qsizetype TLMQIFIndexOfHeader(QStringView text, QStringView header, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'!', from); at >= 0; at = text.indexOf(u'!', at + 1)) {
        if (text.sliced(at).startsWith(header, Qt::CaseInsensitive))
            return at;
    }
    return -1;
}
