// Reads vCard files (versions 2.1, 3.0 and 4.0), which come from other programs and from anyone:
// folded lines, escaped characters, the CHARSET and quoted-printable values of 2.1, base64 and
// data-URI pictures and several cards per file. Only what the contacts picker shows is kept: the
// identifier, the name parts, the organisation, the postal addresses and the picture.
//
// A line that does not parse is skipped and named in the log; a card, a line and a picture have size
// limits, and whatever the bytes, the reader answers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct QVVCardPerson
{
    // The card's UID, else one made from the file name and the card's position in the file.
    QString uniqueIdentifier;
    QString firstName;
    QString middleName;
    QString lastName;
    QString organization;
    // Each postal address as its lines: the street lines, then locality, region and postal code
    // joined by single spaces, then the country; empty lines are left out.
    QList<QStringList> addresses;
    // The picture's file bytes (any image format); empty without one.
    QByteArray imageData;
};
// Only implicitly shared members: a list of people grows by moving bytes.
Q_DECLARE_TYPEINFO(QVVCardPerson, Q_RELOCATABLE_TYPE);

namespace QVVCardReader {

// A longer (unfolded) line is skipped.
constexpr qsizetype maximumLineBytes = 16 * 1024 * 1024;
// A card whose lines add up to more stops being read there; what was read of it is kept.
constexpr qsizetype maximumCardBytes = 32 * 1024 * 1024;
// A larger picture is dropped, the rest of its card kept.
constexpr qsizetype maximumPictureBytes = 10 * 1024 * 1024;
// A larger file is not read at all.
constexpr qsizetype maximumFileBytes = 256 * 1024 * 1024;

using LogSink = std::function<void(const QString &)>;

// The cards of a file's bytes, in file order. `fileName` names the file in log lines and in made-up
// identifiers. Every skipped line or dropped part is told to `log` (one line each).
QList<QVVCardPerson> readCards(const QByteArray &bytes, const QString &fileName, const LogSink &log);

// One address's lines from the components of an ADR value (post office box, extended address,
// street, locality, region, postal code, country).
QStringList formatAddress(const QStringList &components);

} // namespace QVVCardReader
