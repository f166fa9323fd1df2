// Path notation, capitalisation, character filtering and the smaller text operations.

#include "foundation/text/QVComboBoxCellAdditions.h"

#include "foundation/files/QVKitPaths.h"
#include "foundation/numbers/QVLenientNumbers.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <cstdlib>

namespace QVComboBoxCellAdditions {

namespace {

// The rest of `path` after `home` when the path is the home folder or lies inside it, with its
// leading "/" ("" for the folder itself); null otherwise. A root or empty home matches nothing.
QString restAfterHome(const QString &path, QString home)
{
    // Trailing slashes would defeat the test for "/" after the prefix. A lone "/" is kept, so that
    // the next test can reject it.
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(home))
        return {};
    // The prefix must end at a component boundary: with home "/home/x", the path "/home/xy" leaves
    // "y" and is no match.
    const QString rest = path.mid(home.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        return {};
    // Callers tell "the folder itself" from "no match" by isNull(), so an empty rest must be
    // returned as a non-null string.
    return rest.isNull() ? QString(QLatin1String("")) : rest;
}

// "~" or "!" joined with the rest as a path component.
QString abbreviated(QChar mark, const QString &rest)
{
    // All leading slashes go, because exactly one is put back after the mark: "//docs" gives
    // "~/docs", and an empty rest gives the bare mark.
    QString trimmed = rest;
    while (trimmed.startsWith(QLatin1Char('/')))
        trimmed.remove(0, 1);
    return trimmed.isEmpty() ? QString(mark) : QString(mark) + QLatin1Char('/') + trimmed;
}

// Swaps the marker for `home`. The marker must end in "/", since the copy starts at its last
// character: "~/docs" with home "/home/x" gives "/home/x/docs". Without the marker, or with no
// home known, the path comes back unchanged.
QString expandedLeading(const QString &path, QLatin1String marker, const QString &home)
{
    if (home.isEmpty() || !path.startsWith(marker))
        return path;
    return home + path.mid(marker.size() - 1);
}

// Calls `visit` with each code point and its UTF-16 position and length.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    // A surrogate without its partner is visited alone with length 1, so the visits together cover
    // the whole text, and callers that copy each piece lose nothing.
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        visit(codePoint, i, length);
        i += length;
    }
}

// Takes and returns a string because the upper case of one character can be longer, as "ß" gives
// "SS".
QString upperCased(const QString &character)
{
    return QLocale().toUpper(character);
}

// The text lower-cased, then its first letter upper-cased and, with `everyWord`, the first letter
// after each run of white space too; digits and punctuation before such a letter do not count.
QString capitalized(const QString &text, bool everyWord)
{
    // Positions below refer to the lowered text, whose length can differ from the original's. With
    // `everyWord`, "3RD street" becomes "3Rd Street": the digit leaves `wantLetter` set for the
    // letter after it.
    const QString lowered = QLocale().toLower(text);
    QString result;
    bool wantLetter = true;
    forEachCodePoint(lowered, [&](char32_t codePoint, qsizetype at, qsizetype length) {
        const QString character = lowered.mid(at, length);
        if (wantLetter && QChar::isLetter(codePoint)) {
            result += upperCased(character);
            wantLetter = false;
            return;
        }
        if (everyWord && QChar::isSpace(codePoint))
            wantLetter = true;
        result += character;
    });
    return result;
}

// Runs of white space yield no empty words, so callers may read word[0] without a check.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    for (QChar character : text) {
        if (character.isSpace()) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(character);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool holdsUpperCaseAfterFirst(const QString &word)
{
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (word[i].isUpper())
            return true;
    }
    return false;
}

bool isPathExtensionCharacter(QChar character)
{
    return character.isLetterOrNumber();
}

} // namespace

QString stringByExpandingTildeInPathWithRealHomeDirectory(const QString &path)
{
    return expandedLeading(path, QLatin1String("~/"), QVRealHomeDirectory());
}

QString stringByExpandingExclamationMarkInPathWithRealHomeDirectory(const QString &path)
{
    return expandedLeading(path, QLatin1String("!/"), QVRealHomeDirectory());
}

// "!/" stands for the real home, "~/" and a bare "~" for the program's home. A bare "!" is
// returned as it is.
QString stringByExpandingTildeOrExclamationMarkInPath(const QString &path)
{
    if (path.startsWith(QLatin1String("!/")))
        return stringByExpandingExclamationMarkInPathWithRealHomeDirectory(path);
    if (path == QLatin1String("~"))
        return QVProgramHomeDirectory();
    return expandedLeading(path, QLatin1String("~/"), QVProgramHomeDirectory());
}

// The program's home is tried first. Where it lies inside the real home, its paths therefore get
// "~" rather than a longer "!/…" form.
QString stringByAbbreviatingWithTildeOrExclamationMarkInPath(const QString &path)
{
    const QString programRest = restAfterHome(path, QVProgramHomeDirectory());
    if (!programRest.isNull())
        return abbreviated(QLatin1Char('~'), programRest);
    const QString realRest = restAfterHome(path, QVRealHomeDirectory());
    if (!realRest.isNull())
        return abbreviated(QLatin1Char('!'), realRest);
    return path;
}

// Both homes become "~", so where they differ the result does not tell which one was meant:
// expanding it with stringByExpandingTildeOrExclamationMarkInPath gives a path in the program's
// home.
QString stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(const QString &path)
{
    QString rest = restAfterHome(path, QVProgramHomeDirectory());
    if (rest.isNull())
        rest = restAfterHome(path, QVRealHomeDirectory());
    return rest.isNull() ? path : abbreviated(QLatin1Char('~'), rest);
}

// A path already written with "~/" is left alone. The program's home is not looked for, so a full
// path there gets "!" if it also lies inside the real home.
QString stringByAbbreviatingWithExclamationMarkInPath(const QString &path)
{
    if (path.startsWith(QLatin1String("~/")))
        return path;
    const QString rest = restAfterHome(path, QVRealHomeDirectory());
    return rest.isNull() ? path : abbreviated(QLatin1Char('!'), rest);
}

QString stringByCapitalizingOnlyFirstWord(const QString &text)
{
    return capitalized(text, false);
}

QString stringByCapitalizingEveryWord(const QString &text)
{
    return capitalized(text, true);
}

// Words that do not begin with a letter are skipped and do not count as the first: "3 Red cars"
// passes, "Red Cars" and "REd cars" do not. A text without any word starting with a letter answers
// true.
bool isOnlyFirstWordCapitalized(const QString &text)
{
    bool first = true;
    for (const QString &word : wordsOf(text)) {
        if (!word[0].isLetter())
            continue;
        if (first ? !word[0].isUpper() : word[0].isUpper())
            return false;
        if (holdsUpperCaseAfterFirst(word))
            return false;
        first = false;
    }
    return true;
}

// Here too words starting with a digit or a sign are passed over, so "Route 66b North" passes, and
// an empty text answers true.
bool isEveryWordCapitalized(const QString &text)
{
    for (const QString &word : wordsOf(text)) {
        if (word[0].isLetter() && (!word[0].isUpper() || holdsUpperCaseAfterFirst(word)))
            return false;
    }
    return true;
}

// The low bit of random() decides each code point's case. Nothing here seeds the generator, so the
// outcome follows the process-wide state.
QString stringByRandomizingCase(const QString &text)
{
    const QString lowered = QLocale().toLower(text);
    QString result;
    forEachCodePoint(lowered, [&](char32_t, qsizetype at, qsizetype length) {
        const QString character = lowered.mid(at, length);
        result += (::random() & 1) ? upperCased(character) : character;
    });
    return result;
}

// Moves whole graphemes, so a combining accent stays behind its base letter and a surrogate pair
// keeps its order. The finder answers -1 past the last boundary, which ends the loop.
QString stringByReversingString(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QString reversed;
    reversed.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        reversed.prepend(text.mid(start, next - start));
        start = next;
    }
    return reversed;
}

QString stringByReplacingCharactersInSet(const QString &text, const QVCharacterPredicate &set,
                                         const QString &replacement)
{
    QString result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](char32_t codePoint, qsizetype at, qsizetype length) {
        // An empty predicate matches nothing. Each matching code point gets its own replacement,
        // so a run of three gives three.
        if (set && set(codePoint))
            result += replacement;
        else
            result += QStringView(text).mid(at, length);
    });
    return result;
}

QString withoutCharactersInSet(const QString &text, const QVCharacterPredicate &set)
{
    return stringByReplacingCharactersInSet(text, set, QString());
}

// Removes the suffix once only: "a.txt.txt" without ".txt" is "a.txt".
QString stringByDeletingSuffix(const QString &text, const QString &suffix)
{
    if (!suffix.isEmpty() && text.endsWith(suffix))
        return text.left(text.size() - suffix.size());
    return text;
}

// An empty prefix answers false, where QString::startsWith alone would answer true. hasSuffix
// treats an empty suffix the same way.
bool hasPrefix(const QString &text, const QString &prefix, bool caseInsensitive)
{
    return !prefix.isEmpty() &&
           text.startsWith(prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool hasSuffix(const QString &text, const QString &suffix, bool caseInsensitive)
{
    return !suffix.isEmpty() &&
           text.endsWith(suffix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Cuts before the first occurrence of the marker. A marker that is empty or not found leaves the
// whole text, while one at the very start gives an empty result.
QString substringToString(const QString &text, const QString &marker)
{
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

// Looks only at the last path component, with trailing slashes ignored. Just three or four letters
// or digits count as an extension: "/a/report.pdf/" gives "pdf", while "notes.gz" and "v1.2" give
// the empty string.
QString fileExtension(const QString &text)
{
    QString name = text;
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString(QLatin1String(""));
    const QString extension = name.mid(dot + 1);
    if (extension.size() < 3 || extension.size() > 4 ||
        !std::all_of(extension.begin(), extension.end(), isPathExtensionCharacter))
        return QString(QLatin1String(""));
    return extension;
}

// Trailing slashes are chopped as in fileExtension, so that the extension and its dot are the last
// characters when they are cut by length: "/a/report.pdf/" gives "/a/report". Without an extension
// the text keeps its slashes.
QString stringByDeletingFileExtension(const QString &text)
{
    const QString extension = fileExtension(text);
    if (extension.isEmpty())
        return text;
    QString result = text;
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result.left(result.size() - extension.size() - 1);
}

QString stringByTruncatingToByteLength(const QString &text, int64_t maximumBytes,
                                       QStringConverter::Encoding encoding)
{
    // Each measurement uses a new encoder, because an encoder carries state, such as a pending
    // high surrogate, from one call into the next.
    const auto encodedLength = [encoding](QStringView prefix) {
        QStringEncoder encoder(encoding);
        return int64_t(QByteArray(encoder(prefix)).size());
    };
    // A negative limit means no limit. A text of at most one UTF-16 unit is returned even if it
    // exceeds the limit.
    if (maximumBytes < 0 || text.size() <= 1)
        return text;
    const int64_t total = encodedLength(text);
    if (total <= maximumBytes)
        return text;
    // Start from the average bytes per character, then correct one character at a time.
    qsizetype length = qsizetype(double(maximumBytes) * double(text.size()) / double(total));
    length = qBound<qsizetype>(0, length, text.size());
    const auto splitsPair = [&](qsizetype at) {
        return at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
    };
    // At most one of the two loops moves the cut. For "aaaaéé" in UTF-8 with 5 bytes allowed, the
    // estimate 5 * 6 / 8 gives 3 and this loop grows it to 4. For "ééaaaa" with 3 bytes, the
    // estimate 2 takes 4 bytes and the next loop shrinks it to 1.
    while (length < text.size() && encodedLength(QStringView(text).left(length + 1)) <= maximumBytes)
        ++length;
    while (length > 0 && encodedLength(QStringView(text).left(length)) > maximumBytes)
        --length;
    // A cut inside a surrogate pair would leave half a character, so the whole pair is dropped.
    if (splitsPair(length))
        --length;
    return text.left(length);
}

// Each range includes its line terminator, so the ranges join without gaps: "a\r\nb" gives (0, 3)
// and (3, 1). An empty text has no ranges, and a terminator at the end starts no further empty
// line.
QList<QVTextRange> lineRanges(const QString &text)
{
    QList<QVTextRange> ranges;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t character = text[i].unicode();
        // Stepping over the "\n" makes the pair one terminator; otherwise it would end a second,
        // empty line.
        if (character == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        else if (character != u'\n' && character != u'\r' && character != 0x0085 && character != 0x2028 &&
                 character != 0x2029)
            continue;
        ranges.append(QVTextRange{start, i + 1 - start});
        start = i + 1;
    }
    if (start < text.size())
        ranges.append(QVTextRange{start, text.size() - start});
    return ranges;
}

QList<QVTextRange> lineRangesWithoutLineTerminators(const QString &text)
{
    QList<QVTextRange> ranges = lineRanges(text);
    for (QVTextRange &range : ranges) {
        const QStringView line = QStringView(text).mid(range.location, range.length);
        // The pair is tested first, as the single-character test would remove just the "\n". Only
        // lengths shrink, so "a\r\nb" gives (0, 1) and (3, 1), and locations still point into the
        // original text.
        if (line.endsWith(u"\r\n"))
            range.length -= 2;
        else if (!line.isEmpty() && QStringView(u"\n\r\u0085\u2028\u2029").contains(line.back()))
            range.length -= 1;
    }
    return ranges;
}

// Empty and unreadable parts are kept as 0, so each number's index is that of its part: "4,,x7"
// split at "," gives 4, 0, 0.
QList<int32_t> componentsAsIntegerNumbersSeparatedByString(const QString &text, const QString &separator)
{
    QList<int32_t> numbers;
    for (const QString &part : text.split(separator))
        numbers.append(QVLenientIntValue(part));
    return numbers;
}

QList<double> componentsAsDoubleNumbersSeparatedByString(const QString &text, const QString &separator)
{
    QList<double> numbers;
    for (const QString &part : text.split(separator))
        numbers.append(QVLenientDoubleValue(part));
    return numbers;
}

// Only the text before the first NUL character is hashed, so anything after it does not affect the
// digest. The result is the 20 raw bytes, not hexadecimal text.
QByteArray SHA1(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    const QByteArray bytes = (nul < 0 ? text : text.left(nul)).toUtf8();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

} // namespace QVComboBoxCellAdditions
