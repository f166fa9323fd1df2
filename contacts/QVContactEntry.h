// One row of the contacts picker: a person's name and one postal address, or a group heading.
#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

// A name as shown: plain text with one bold part (the first of last, first and middle name and
// organisation that is not empty). Shown as text, never read as markup.
struct QVContactName
{
    QString text;
    qsizetype boldStart = 0;
    qsizetype boldLength = 0;
    bool operator==(const QVContactName &) const = default;
};

class QVContactEntry
{
public:
    QString UID() const { return uid; }
    void setUID(const QString &value) { uid = value; }
    bool isGroupHeader() const { return groupHeader; }
    void setIsGroupHeader(bool value) { groupHeader = value; }
    qint64 serialNumber() const { return serial; }
    void setSerialNumber(qint64 value) { serial = value; }
    QString sortString() const { return sort; }
    void setSortString(const QString &value) { sort = value.isNull() ? QStringLiteral("") : value; }
    const QVContactName &displayName() const { return name; }
    void setDisplayName(const QVContactName &value) { name = value; }
    QString displayAddress() const { return address; }
    void setDisplayAddress(const QString &value) { address = value.isNull() ? QStringLiteral("") : value; }
    QImage personPicture() const { return picture; }
    void setPersonPicture(const QImage &value) { picture = value; }

    // The name and address folded for searching (no case, no diacritics), set by the list's build.
    QString searchText() const { return folded; }
    void setSearchText(const QString &value) { folded = value; }

    // "Header=%s, Serial=%ld, Sort=<%@>, Display=<%@>, Address=<%@>".
    QString description() const;
    // "displayNameString", "displayAddress" (plain texts) and "isGroupHeader" (a number); any other
    // key answers nothing.
    QVariant valueForKey(const QString &key) const;

private:
    QString uid;
    bool groupHeader = false;
    qint64 serial = 0;
    QString sort = QStringLiteral("");
    QVContactName name;
    QString address = QStringLiteral("");
    QImage picture;
    QString folded;
};
// Only implicitly shared members and plain values: a list of rows grows by moving bytes.
Q_DECLARE_TYPEINFO(QVContactEntry, Q_RELOCATABLE_TYPE);
