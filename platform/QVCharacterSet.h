// An immutable set of Unicode characters, the stand-in for the platform's character-set class.
// It holds a frozen ICU set, so membership tests are cheap and safe from any thread.
#pragma once

#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

class QVCharacterSet
{
public:
    // Builds a set from an ICU set pattern such as "[:Nd:]"; an invalid pattern gives an empty set.
    static QVCharacterSet withPattern(const QString &pattern);
    // The set of exactly the characters of the text.
    static QVCharacterSet withCharactersInString(const QString &characters);

    QVCharacterSet();
    QVCharacterSet(const QVCharacterSet &other);
    QVCharacterSet &operator=(const QVCharacterSet &other);
    ~QVCharacterSet();

    bool characterIsMember(char32_t character) const;
    // True when any character of the text is in the set.
    bool containsAnyCharacterOf(const QString &text) const;
    // The text without the characters of the set.
    QString removingCharacters(const QString &text) const;
    // The text without leading and trailing characters of the set.
    QString trimming(const QString &text) const;
    QVCharacterSet invertedSet() const;
    QVCharacterSet unionWith(const QVCharacterSet &other) const;
    bool isEmpty() const;
    bool operator==(const QVCharacterSet &other) const;

private:
    explicit QVCharacterSet(std::unique_ptr<icu::UnicodeSet> set);
    std::unique_ptr<icu::UnicodeSet> m_set;
};
