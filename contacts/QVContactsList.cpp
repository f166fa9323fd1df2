/*
 * Turns the people of an address book into sorted rows under headings, and picks rows out of such
 * a list by a search text. The search depends on the order the build makes: a heading owns the
 * rows that follow it up to the next heading. Both compare folded text, which is made for each row
 * once at the build and for the typed text at each search.
 */
#include "contacts/QVContactsList.h"

#include "platform/QVAddressBook.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace QVContactsList {

namespace {

constexpr int maximumPictureWidth = 48;
// A picture that would decode to more pixels is not shown: its file may be small.
constexpr qint64 maximumPicturePixels = 4096 * 4096;

// Cuts only at the ends: "(Ann) Lee!" becomes "Ann) Lee". A text without any letter or digit
// becomes empty, which puts its row under the no-name heading.
QString trimmedOfNonAlphanumerics(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !text[start].isLetterOrNumber())
        ++start;
    while (end > start && !text[end - 1].isLetterOrNumber())
        --end;
    return text.mid(start, end - start);
}

QString joinedNonEmpty(const QStringList &parts)
{
    QStringList kept = parts;
    // A null QString equals an empty one, so this removes both kinds.
    kept.removeAll(QString());
    return kept.join(u' ');
}

// The display name with its bold part: the first non-empty of last, first, middle name and
// organisation, wherever it stands in the name.
QVContactName displayNameOf(const QVVCardPerson &person, qint64 nameOrdering)
{
    // The values are the indexes into texts, so the two must keep the same order.
    enum Part { last, first, middle };
    const QString *texts[] = {&person.lastName, &person.firstName, &person.middleName};
    int boldPart = -1;
    for (int part : {last, first, middle})
        if (boldPart < 0 && !texts[part]->isEmpty())
            boldPart = part;
    QVContactName name;
    // Without any part of a person's name the organisation is the whole name, all of it bold; if
    // that is empty too, the name is empty.
    if (boldPart < 0) {
        name.text = person.organization;
        name.boldLength = name.text.size();
        return name;
    }
    const bool firstNameFirst = nameOrdering == QVAddressBook::firstNameFirst;
    for (int part : firstNameFirst ? std::initializer_list<int>{first, middle, last}
                                   : std::initializer_list<int>{last, first, middle}) {
        if (texts[part]->isEmpty())
            continue;
        if (!name.text.isEmpty())
            name.text.append(u' ');
        // The separating space is already in, so the size is where this part begins. First "Ann",
        // middle "May" and last "Lee", first name first, give "Ann May Lee" with the bold part at
        // 8, 3 long.
        if (part == boldPart) {
            name.boldStart = name.text.size();
            name.boldLength = texts[part]->size();
        }
        name.text.append(*texts[part]);
    }
    return name;
}

QVContactEntry headerRow(const QString &heading)
{
    QVContactEntry header;
    header.setIsGroupHeader(true);
    header.setDisplayName({heading, 0, 0});
    return header;
}

} // namespace

QString noNameHeading()
{
    return QCoreApplication::translate("QVContactsController", "No Name");
}

QImage pictureForPerson(const QByteArray &imageData)
{
    if (imageData.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(imageData);
    QImageReader reader(&buffer);
    // The size is asked for before decoding, so a huge picture is turned down without the memory
    // for its pixels. A size the reader cannot tell is let through to read().
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maximumPicturePixels)
        return {};
    const QImage picture = reader.read();
    // Data that cannot be decoded gives a null picture. One at most 48 wide keeps its own size,
    // whatever its height.
    if (picture.isNull() || picture.width() <= maximumPictureWidth)
        return picture;
    // A wider picture fills a square of 48 by 48, whatever its proportions.
    QImage scaled(maximumPictureWidth, maximumPictureWidth, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are uninitialised until filled.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled.rect(), picture);
    return scaled;
}

QString foldedForSearch(const QString &text)
{
    // Most names and addresses are plain ASCII, whose folding is lower case alone.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    // Decomposing splits a letter from its accent: "É" becomes "E" and a combining mark, the loop
    // drops the mark, and case folding leaves "e".
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : std::as_const(decomposed))
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded.toCaseFolded();
}

bool narrows(const QString &text, const QString &prior)
{
    // Compared folded, as the search itself does, so "el" narrows "É". An empty prior text never
    // narrows.
    return !prior.isEmpty() && foldedForSearch(text).startsWith(foldedForSearch(prior));
}

QList<QVContactEntry> buildContactsList(const QList<QVVCardPerson> &people, qint64 nameOrdering)
{
    QList<QVContactEntry> rows;
    rows.reserve(people.size());
    qint64 serialNumber = 0;
    for (const QVVCardPerson &person : people) {
        const QVContactName name = displayNameOf(person, nameOrdering);
        const QString sortString = trimmedOfNonAlphanumerics(
            joinedNonEmpty({person.lastName, person.firstName, person.middleName, person.organization}));
        const auto row = [&](const QString &address, bool withPicture) {
            QVContactEntry entry;
            entry.setUID(person.uniqueIdentifier);
            entry.setSerialNumber(serialNumber);
            entry.setSortString(sortString);
            entry.setDisplayName(name);
            entry.setDisplayAddress(address);
            // The line break keeps a match from running over the join: for "Ann" at "1 Main St"
            // the text "ann1" finds nothing.
            entry.setSearchText(foldedForSearch(name.text) + u'\n' + foldedForSearch(address));
            if (withPicture)
                entry.setPersonPicture(pictureForPerson(person.imageData));
            rows.append(std::move(entry));
        };
        if (!person.addresses.isEmpty()) {
            // Counted per person, not per row: all rows of one person share the number, and the
            // sort below uses it to keep people with equal sort strings apart.
            ++serialNumber;
            bool first = true;
            for (const QStringList &lines : person.addresses) {
                QString address = lines.join(u'\n').trimmed();
                // The left-to-right mark is invisible but is not a nonspacing mark, so folding
                // would keep it and a search across it would fail.
                address.remove(QChar(0x200E));
                // Only the first address's row carries the picture.
                row(address, first);
                first = false;
            }
        } else if (!name.text.isEmpty()) {
            // Someone with a name but no address still gets one row; with neither, none.
            ++serialNumber;
            row(QString(), true);
        }
    }

    // Stable, so that the rows of one person keep the order of their addresses.
    std::stable_sort(rows.begin(), rows.end(), [](const QVContactEntry &a, const QVContactEntry &b) {
        const bool aEmpty = a.sortString().isEmpty();
        const bool bEmpty = b.sortString().isEmpty();
        // Rows without a sort string go last, so the no-name heading comes at the end.
        if (aEmpty != bEmpty)
            return bEmpty;
        if (!aEmpty) {
            // Ignoring case keeps "lee" next to "Lee", which the headings need: one is added
            // whenever the upper-case first letter changes, so scattered letters would repeat
            // theirs.
            const int order = QString::compare(a.sortString(), b.sortString(), Qt::CaseInsensitive);
            if (order != 0)
                return order < 0;
        }
        return a.serialNumber() < b.serialNumber();
    });

    QList<QVContactEntry> withHeadings;
    withHeadings.reserve(rows.size() + 40);
    QString previousHeading;
    for (QVContactEntry &entry : rows) {
        const QString heading =
            entry.sortString().isEmpty() ? noNameHeading() : entry.sortString().left(1).toUpper();
        if (heading != previousHeading) {
            withHeadings.append(headerRow(heading));
            previousHeading = heading;
        }
        withHeadings.append(std::move(entry));
    }
    return withHeadings;
}

SearchResult search(const QList<QVContactEntry> &base, const QString &text)
{
    const QString folded = foldedForSearch(text);
    SearchResult result;
    // Points into base, which must stay unchanged until the search is done.
    const QVContactEntry *groupHeader = nullptr;
    qsizetype groupStart = 0;
    qint64 groupMatches = 0;
    const auto closeGroup = [&] {
        // The heading is put in only once its group is known to have matches. With 3 rows found
        // before and 2 in this group, it goes in at index 3, ahead of those two.
        if (groupMatches > 0 && groupHeader)
            result.rows.insert(groupStart, *groupHeader);
        result.count += groupMatches;
    };
    for (const QVContactEntry &entry : base) {
        if (entry.isGroupHeader()) {
            closeGroup();
            groupHeader = &entry;
            groupStart = result.rows.size();
            groupMatches = 0;
        } else if (entry.searchText().contains(folded)) {
            result.rows.append(entry);
            ++groupMatches;
        }
    }
    // No heading follows the last group, so it is closed here.
    closeGroup();
    return result;
}

qint64 countOfPeopleRows(const QList<QVContactEntry> &rows)
{
    return std::count_if(rows.begin(), rows.end(),
                         [](const QVContactEntry &e) { return !e.isGroupHeader(); });
}

} // namespace QVContactsList
