// ICU does the set algebra; this file only adapts it to QString and keeps every set frozen.
#include "platform/QVCharacterSet.h"

#include "platform/QVICUString.h"

#include <QList>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

namespace {

// Freezing makes the ICU set ignore later edits, so every change has to be made before a set comes
// through here.
std::unique_ptr<icu::UnicodeSet> frozen(std::unique_ptr<icu::UnicodeSet> set)
{
    set->freeze();
    return set;
}

} // namespace

QVCharacterSet QVCharacterSet::withPattern(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    // A pattern that fails to parse leaves this object unusable, so it is replaced by a new empty
    // set and m_set still holds a working one.
    auto set = std::make_unique<icu::UnicodeSet>(QVICUStringFromQString(pattern), status);
    if (U_FAILURE(status))
        set = std::make_unique<icu::UnicodeSet>();
    return QVCharacterSet(frozen(std::move(set)));
}

QVCharacterSet QVCharacterSet::withCharactersInString(const QString &characters)
{
    auto set = std::make_unique<icu::UnicodeSet>();
    // Adds each character by itself, with no pattern syntax: "a-z" gives the three characters a, -
    // and z, not a range.
    set->addAll(QVICUStringFromQString(characters));
    return QVCharacterSet(frozen(std::move(set)));
}

QVCharacterSet::QVCharacterSet() : m_set(frozen(std::make_unique<icu::UnicodeSet>())) {}
// Takes the set as it is, without freezing it; callers in this file pass it through frozen()
// first.
QVCharacterSet::QVCharacterSet(std::unique_ptr<icu::UnicodeSet> set) : m_set(std::move(set)) {}
QVCharacterSet::QVCharacterSet(const QVCharacterSet &other) : m_set(other.m_set->clone()) {}
QVCharacterSet::~QVCharacterSet() = default;

QVCharacterSet &QVCharacterSet::operator=(const QVCharacterSet &other)
{
    // The copy is made before reset() frees the old set, so this test only saves a needless clone.
    if (this != &other)
        m_set.reset(other.m_set->clone());
    return *this;
}

bool QVCharacterSet::characterIsMember(char32_t character) const
{
    return m_set->contains(UChar32(character));
}

bool QVCharacterSet::containsAnyCharacterOf(const QString &text) const
{
    // UTF-32 joins surrogate pairs, so a character beyond U+FFFF is tested as one character and
    // not as two halves.
    for (char32_t c : text.toUcs4())
        if (characterIsMember(c))
            return true;
    return false;
}

QString QVCharacterSet::removingCharacters(const QString &text) const
{
    QString result;
    for (char32_t c : text.toUcs4())
        if (!characterIsMember(c))
            result.append(QString::fromUcs4(&c, 1));
    return result;
}

QString QVCharacterSet::trimming(const QString &text) const
{
    QList<uint> chars = text.toUcs4();
    qsizetype begin = 0, end = chars.size();
    // With a set holding only the space, " a b " gives begin 1 and end 4, hence "a b"; the inner
    // space stays. If every character is a member, begin reaches end, the second loop does not run
    // and the result is empty.
    while (begin < end && characterIsMember(chars[begin]))
        ++begin;
    while (end > begin && characterIsMember(chars[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + begin, end - begin);
}

QVCharacterSet QVCharacterSet::invertedSet() const
{
    // m_set is frozen and would ignore complement(), so the work is done on a thawed copy.
    // Inverting an empty set gives every code point.
    std::unique_ptr<icu::UnicodeSet> set(m_set->cloneAsThawed());
    set->complement();
    return QVCharacterSet(frozen(std::move(set)));
}

QVCharacterSet QVCharacterSet::unionWith(const QVCharacterSet &other) const
{
    std::unique_ptr<icu::UnicodeSet> set(m_set->cloneAsThawed());
    set->addAll(*other.m_set);
    return QVCharacterSet(frozen(std::move(set)));
}

bool QVCharacterSet::isEmpty() const
{
    return m_set->isEmpty();
}

bool QVCharacterSet::operator==(const QVCharacterSet &other) const
{
    return *m_set == *other.m_set;
}
