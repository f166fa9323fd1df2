// Whether texts are spellings of one string that differ at most in letter case, by the same
// measure as QVLocalizedCaseInsensitiveCompareCallback (the root locale's collation, accents told
// apart, letter case not). Asking that collation costs far more than a plain comparison, and a
// payee or description is usually plain printable ASCII, where the collation orders every character
// by itself and only pairs of capital and small letters tie: two such texts are equal exactly when
// they are equal with ASCII letters folded. So plain texts are compared directly, and only a text
// with other characters goes to the collation, whose answer is kept for the next time that text
// comes up.
#pragma once

#include <QHash>
#include <QString>

class QVCaseVariantMatcher
{
public:
    explicit QVCaseVariantMatcher(const QString &string);

    const QString &string() const { return spelling; }
    // Equal to the string but for letter case (the string itself included).
    bool matches(const QString &text) const;
    // Equal but for letter case, and not the string itself.
    bool isVariant(const QString &text) const { return matches(text) && text != spelling; }

private:
    QString spelling;
    // The string with its ASCII letters in small letters, when it is plain printable ASCII.
    QString folded;
    bool plain = true;
    mutable QHash<QString, bool> collated;
};
