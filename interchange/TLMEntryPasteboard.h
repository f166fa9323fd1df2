// Entries and split rows on the clipboard and in drags: the payloads this program writes
// (TLMPasteboardTypes.h) and the check every reader runs first.
//
// No payload carries a memory address: entries, types, categories and accounts leave the document
// as values and encoded identifiers (the creator's UUID and the number), which any document that
// knows the creator can translate back. Whatever the clipboard holds may come from another program,
// so a reader takes a payload only once the whole of it has passed its check: every private type
// parses as a property list, the version is the integer 1, the document identifier is a string,
// and each entry or row holds only values of the kinds its keys take, within bounds. A payload that
// fails is refused whole, before anything is created, written or asked.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class QMimeData;
class TLMAccountEntry;
class TLMAccountsDocument;

class TLMEntryPasteboard
{
public:
    // The form of every payload this program writes.
    static constexpr qint64 payloadVersion = 1;
    // What a reader takes at most: bytes of one private type, entries or rows in one payload, split
    // lines of one entry, characters of one text.
    static constexpr qsizetype maximumTypeBytes = qsizetype(256) * 1024 * 1024;
    static constexpr qsizetype maximumEntries = 1'000'000;
    static constexpr qsizetype maximumSplitLineItems = 100'000;
    static constexpr qsizetype maximumTextLength = 1024 * 1024;

    struct CopyOptions
    {
        // The writing run's identifier (the application object's).
        QString processIdentifier;
        // The preferences' date style of the lists: 0 short, anything else long.
        int dateFormat = 0;
        // Amounts and balances of foreign-currency accounts in the document's currency.
        bool baseCurrencyConversion = false;
    };

    // Writers. The entries come in the order they are to be pasted; none writes nothing and leaves
    // `pasteboard` as it was. Otherwise its old contents are cleared first.
    //
    // The copied entries: plain and tab-separated text, version, document, process, the account
    // when all entries share one, and the entries' dictionaries.
    static void addEntries(const QList<TLMAccountEntry *> &entries, TLMAccountsDocument &document,
                           const CopyOptions &options, QMimeData &pasteboard);
    // The same, and the entries' encoded identifiers as the dragged entries.
    static void addDraggedEntries(const QList<TLMAccountEntry *> &entries, TLMAccountsDocument &document,
                                  const CopyOptions &options, QMimeData &pasteboard);
    // Split rows of an entry sheet, without the sheet's completion caches; `text` (the table's
    // selection text) goes out as plain text unless it is null.
    static void addSplitLineItems(const QVariantList &rows, const QString &text, const QString &documentID,
                                  const QString &processIdentifier, QMimeData &pasteboard);

    // The copy's pieces. The text: each entry's line, then its split lines, each line ending in
    // "\n". The date pattern of the text follows the date style.
    static QString entriesText(const QList<TLMAccountEntry *> &entries, TLMAccountsDocument &document,
                               const CopyOptions &options);
    static QString copyDateFormat(int dateFormat);
    // One entry's dictionary as the clipboard carries it: the dictionary form, with its category,
    // type and split-line categories as values with encoded identifiers (dropped when the document
    // does not know them; the built-in Transfer type stays as identifier data), and its mirror's
    // whole dictionary beside the linked account's encoded identifier; a linked entry whose mirror
    // is gone goes as a plain entry.
    static QVariantMap entryDictionary(const TLMAccountEntry &entry, TLMAccountsDocument &document);

    // Readers. A payload that passed the whole check; nothing, and `error` (may be null) saying
    // what failed, for anything else.
    struct EntryPayload
    {
        QString documentID;
        // Empty when the writer named no process.
        QString sessionID;
        std::optional<QVEncodedUIID> account;
        QVariantList entries;
        // Present in drags only.
        QList<QVEncodedUIID> draggedEntries;
    };
    [[nodiscard]] static std::optional<EntryPayload> entryPayload(const QMimeData &pasteboard,
                                                                  QString *error = nullptr);
    // A drag as a move reads it, for a drop that has yet to learn whether the drag is this run's
    // from this document: the same check of everything but the entries' dictionaries, which only a
    // paste reads (`entries` stays empty), with the dragged identifiers required. A drag that is
    // not this run's from this document is pasted, and its paste reads entryPayload.
    [[nodiscard]] static std::optional<EntryPayload> draggedEntriesPayload(const QMimeData &pasteboard,
                                                                           QString *error = nullptr);
    // Whether the clipboard holds entries that could be pasted: a payload that passes the check.
    [[nodiscard]] static bool validatePasteboardData(const QMimeData *pasteboard);

    // What a paste of schedules reads: the copied schedules (".scheduledata"), or else copied
    // entries, of which it takes one at most. Both need the version, the document and the account;
    // each schedule is checked like an entry, with its linked entry as identifier data and its
    // repeat rule's integers.
    struct SchedulePayload
    {
        QString documentID;
        QString sessionID;
        QVEncodedUIID account{};
        QVariantList schedules;
    };
    [[nodiscard]] static std::optional<SchedulePayload> schedulePayload(const QMimeData &pasteboard,
                                                                        QString *error = nullptr);

    struct SplitLineItemPayload
    {
        QString documentID;
        QString sessionID;
        QVariantList rows;
    };
    [[nodiscard]] static std::optional<SplitLineItemPayload> splitLineItemPayload(const QMimeData &pasteboard,
                                                                                  QString *error = nullptr);
};
