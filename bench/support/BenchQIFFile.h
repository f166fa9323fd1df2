// The QIF file of the import benchmarks and the least any reader does with it. The file: three
// accounts, a list of 1,000 two-level categories, 2,000 payees, one record in ten split into two to
// four lines, the first half with CR LF line ends. The floor reader cuts the bytes into lines,
// switches on the first letter into plain structs (dates as integers, amounts through
// std::from_chars, texts as strings) and takes the SHA-1 of each record's text.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace BenchQIFFile {

// Derives each field from the record number, so the same `recordCount` gives the same bytes on
// every run. The category list comes first, then for each account a header, a list type and its
// share of the records.
inline QByteArray makeFile(qsizetype recordCount)
{
    QByteArray file;
    file.reserve(recordCount * 90 + 60000);
    const auto line = [&](qsizetype record, const QByteArray &text) {
        file += text;
        // The record number passed in decides the line end, so headers pass the record they
        // precede. With 3,000 records the change falls at record 1,500, inside the second
        // account's list.
        file += record < recordCount / 2 ? "\r\n" : "\n";
    };
    line(0, "!Type:Cat");
    for (int i = 0; i < 1000; ++i) {
        line(0, "NGroup " + QByteArray::number(i / 20) + ":Item " + QByteArray::number(i));
        line(0, "E");
        line(0, "^");
    }
    const char *accounts[] = {"Checking", "Savings", "Visa"};
    for (int account = 0; account < 3; ++account) {
        // Multiplying before dividing leaves no gap or overlap when the count is not a multiple of
        // three: ten records split into 0–2, 3–5 and 6–9.
        const qsizetype first = recordCount * account / 3;
        const qsizetype last = recordCount * (account + 1) / 3;
        line(first, "!Account");
        line(first, QByteArray("N") + accounts[account]);
        line(first, account == 2 ? "TCCard" : "TBank");
        line(first, "^");
        line(first, account == 2 ? "!Type:CCard" : "!Type:Bank");
        for (qsizetype r = first; r < last; ++r) {
            // Between 1 and 250,000, so no record has a zero amount.
            const qsizetype cents = (r * 7919) % 250000 + 1;
            // Adding 100 and keeping the last two digits pads the cents: 5 becomes 105, then "05".
            const QByteArray amount = (r % 4 == 0 ? "" : "-") + QByteArray::number(cents / 100) + '.' +
                                      QByteArray::number(cents % 100 + 100).right(2);
            // The day stops at 28, so it is valid in any month. Record 13 gives "2/14/23".
            line(r, "D" + QByteArray::number(r % 12 + 1) + '/' + QByteArray::number(r % 28 + 1) + "/2" +
                        QByteArray::number(r % 10));
            line(r, "T" + amount);
            line(r, "PPayee " + QByteArray::number(r % 2000));
            line(r, "MMemo of record " + QByteArray::number(r));
            // The same pairing as in the category list, so record 1234 names "Group 11:Item 234",
            // which is listed there.
            line(r, "LGroup " + QByteArray::number(r % 1000 / 20) + ":Item " + QByteArray::number(r % 1000));
            if (r % 3 == 0)
                line(r, "CX");
            if (r % 5 == 0)
                line(r, "N" + QByteArray::number(1000 + r));
            if (r % 10 == 0) {
                // Two to four lines that add up to the amount.
                const int lines = int(r % 3) + 2;
                // Each line takes half of what is left and the last takes the remainder, so no
                // cent is lost to rounding. Record 10 has 79,191 cents in three lines: 39,595,
                // 19,798 and 19,798.
                qsizetype rest = cents;
                for (int s = 0; s < lines; ++s) {
                    const qsizetype part = s + 1 == lines ? rest : rest / 2;
                    rest -= part;
                    line(r, "SGroup " + QByteArray::number(s) + ":Item " + QByteArray::number(s));
                    line(r, "ESplit " + QByteArray::number(s));
                    line(r, "$" + QByteArray(r % 4 == 0 ? "" : "-") + QByteArray::number(part / 100) + '.' +
                                QByteArray::number(part % 100 + 100).right(2));
                }
            }
            line(r, "^");
        }
    }
    return file;
}

struct PlainSplit
{
    std::string category, description;
    double amount = 0;
};

// One record as read; a field whose line is absent keeps its default. `date` is year, month and
// day as one integer, and `digest` holds the raw SHA-1 bytes.
struct PlainEntry
{
    int date = 0;
    double amount = 0;
    int number = 0;
    bool cleared = false;
    std::string toFrom, description, category;
    std::vector<PlainSplit> splits;
    QByteArray digest;
};

// Reads month, day and two-digit year, stepping over one separator after each: "2/14/23" gives
// 20230214. A part that is missing stays 0.
inline int plainDate(const char *begin, const char *end)
{
    int parts[3] = {};
    for (int &part : parts) {
        const auto [next, error] = std::from_chars(begin, end, part);
        begin = next < end ? next + 1 : end;
    }
    return (parts[2] + 2000) * 10000 + parts[0] * 100 + parts[1];
}

// Text that does not start with a number gives 0, as the account header's "TBank" does.
inline double plainAmount(const char *begin, const char *end)
{
    double value = 0;
    std::from_chars(begin, end, value);
    return value;
}

// The floor: lines, a switch on the first letter, plain structs, a digest per record.
inline std::vector<PlainEntry> plainRead(const QByteArray &file)
{
    std::vector<PlainEntry> entries;
    PlainEntry entry;
    const char *data = file.constData();
    const char *const end = data + file.size();
    const char *recordStart = data;
    bool inList = false;
    for (const char *line = data; line < end;) {
        const char *lineEnd = static_cast<const char *>(memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        // Drops the CR of a CR LF end, so that texts compare equal in both halves of the file.
        const char *textEnd = lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const char *value = line + 1;
        switch (line < textEnd ? *line : '\0') {
        case '!':
            // True for "!Type:Bank" and "!Type:CCard", false for "!Type:Cat" and "!Account". The
            // two letters after the colon tell "Cat" from "CCard".
            inList = textEnd - line > 6 && line[1] == 'T' && !(line[6] == 'C' && line[7] == 'a');
            break;
        case 'D':
            entry.date = plainDate(value, textEnd);
            break;
        case 'T':
            entry.amount = plainAmount(value, textEnd);
            break;
        case 'P':
            entry.toFrom.assign(value, textEnd);
            break;
        case 'M':
            entry.description.assign(value, textEnd);
            break;
        case 'L':
            entry.category.assign(value, textEnd);
            break;
        case 'C':
            entry.cleared = value < textEnd;
            break;
        case 'N':
            // A value that is not a number, such as a category's name, leaves `number` unchanged.
            std::from_chars(value, textEnd, entry.number);
            break;
        case 'S':
            entry.splits.push_back({std::string(value, textEnd), {}, 0});
            break;
        case 'E':
            // The category list has "E" lines too, with no split to describe.
            if (!entry.splits.empty())
                entry.splits.back().description.assign(value, textEnd);
            break;
        case '$':
            if (!entry.splits.empty())
                entry.splits.back().amount = plainAmount(value, textEnd);
            break;
        case '^':
            if (inList) {
                // The hashed bytes run up to this "^" and keep their CRs. The first record of a
                // list also covers its "!Type" line, since `recordStart` moves only at a "^".
                entry.digest = QCryptographicHash::hash(QByteArrayView(recordStart, line - recordStart),
                                                        QCryptographicHash::Sha1);
                entries.push_back(std::move(entry));
            }
            // Also clears what a category or account header left behind. Without it, a record with
            // no "N" or "C" line would inherit the previous record's values.
            entry = PlainEntry();
            recordStart = lineEnd;
            break;
        default:
            break;
        }
        line = lineEnd + 1;
    }
    return entries;
}

} // namespace BenchQIFFile
