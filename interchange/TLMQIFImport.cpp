// The file's structure: normalisation, the kept category list, the AutoSwitch block, account
// blocks and the lists inside them. Headers, list types, field codes and account names are found
// without regard to case. Each step makes one pass over the text or over a sorted list of header
// positions, so that a file of many accounts, lists and categories costs what its size costs.
#include "interchange/TLMQIFImport.h"

#include "interchange/TLMQIFTextSearch.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace {

const QString accountHeader = QStringLiteral("!Account\r");
const QString accountHeaderName = QStringLiteral("!Account");
const QString typeHeader = QStringLiteral("!Type:");
const QString categoryListHeader = QStringLiteral("!Type:Cat\r");
const QString autoSwitchStart = QStringLiteral("!Option:AutoSwitch");
const QString autoSwitchEnd = QStringLiteral("!Clear:AutoSwitch");

bool isBlank(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

// The list type (index into validListTypes) that the text starts with, or -1.
int listTypeAtStartOf(QStringView text)
{
    const QStringList &types = TLMQIFImport::validListTypes();
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (text.startsWith(types[i], Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

// Whether the line that the carriage return at `lineStart` begins is a name line ("N…").
bool isNameLine(QStringView text, qsizetype lineStart)
{
    return lineStart + 1 < text.size() &&
           (text[lineStart + 1] == QLatin1Char('N') || text[lineStart + 1] == QLatin1Char('n'));
}

} // namespace

TLMQIFImport::TLMQIFImport() = default;
TLMQIFImport::~TLMQIFImport() = default;

const QStringList &TLMQIFImport::validListTypes()
{
    // The order matters: within an account block all lists of the first type come first.
    static const QStringList types = {
        QStringLiteral("Bank"),
        QStringLiteral("CCard"),
        QStringLiteral("Cash"),
        QStringLiteral("Oth L"),
        QStringLiteral("Oth A"),
        QStringLiteral("Banque"),
        QStringLiteral("C. de cr\u00E9dit"),
        QStringLiteral("C. de credit"),
        QStringLiteral("Esp\u00E8ces"),
        QStringLiteral("Especes"),
    };
    return types;
}

void TLMQIFImport::initWithString(const QString &string)
{
    setDataString(string);
}

bool TLMQIFImport::initWithContentsOfFile(const QString &path, QVStringEncodingNumber encoding)
{
    m_refusal = {};
    if (path.isNull()) {
        setDataString(QString());
        return true;
    }
    const std::optional<QString> text = TLMReadImportFile(path, encoding, &m_refusal);
    setDataString(text.value_or(QString()));
    return text.has_value();
}

void TLMQIFImport::setDataString(const QString &string)
{
    m_dataString.clear();
    if (string.isNull()) {
        m_dataString = QStringLiteral("");
        m_error = NoText;
        findAccountHeaders();
        return;
    }
    // One carriage return first, so that a record line at the very start is found like any other,
    // and every line feed made a carriage return (CR LF becomes two).
    QString text(string.size() + 1, Qt::Uninitialized);
    QChar *out = text.data();
    *out++ = QLatin1Char('\r');
    for (const QChar character : string)
        *out++ = character == QLatin1Char('\n') ? QLatin1Char('\r') : character;
    m_dataString = std::move(text);

    saveEntryCategoriesListString();
    removeAutoSwitchBlock();
    removeInvalidAccounts();
}

void TLMQIFImport::saveEntryCategoriesListString()
{
    m_entryCategoriesListString.clear();
    const qsizetype header = TLMQIFIndexOfHeader(m_dataString, categoryListHeader, 0);
    if (header < 0)
        return;
    const qsizetype start = header + categoryListHeader.size() - 1;
    qsizetype end = m_dataString.indexOf(u"\r!", start);
    if (end < 0)
        end = m_dataString.size();
    m_entryCategoriesListString = m_dataString.mid(start, end - start);
}

void TLMQIFImport::removeAutoSwitchBlock()
{
    const qsizetype start = TLMQIFIndexOfHeader(m_dataString, autoSwitchStart, 0);
    if (start < 0)
        return;
    const qsizetype end = TLMQIFIndexOfHeader(m_dataString, autoSwitchEnd, start + autoSwitchStart.size());
    if (end < 0) {
        QVLog(QStringLiteral(
            "No end to !Option:AutoSwitch tag in [TLMQIFImport setDataString:].  Importing anyway."));
        m_error = AutoSwitchWithoutEnd;
        return;
    }
    qsizetype after = end + autoSwitchEnd.size();
    if (after < m_dataString.size() && m_dataString[after] == QLatin1Char('\r'))
        ++after;
    m_dataString.remove(start, after - start);
}

// Finds the headers of the current text: account headers with their header records and names,
// list headers with their types, and where lists end.
void TLMQIFImport::findAccountHeaders()
{
    const QStringView text(m_dataString);
    m_headers.clear();
    m_typeHeaders.clear();
    m_listEnds.clear();
    // Every header starts with "!", which is rare elsewhere: one pass over them finds them all.
    std::vector<qsizetype> starts;
    std::vector<qsizetype> accountNamesAt;
    for (qsizetype at = text.indexOf(u'!'); at >= 0; at = text.indexOf(u'!', at + 1)) {
        if (at > 0 && text[at - 1] == QLatin1Char('\r'))
            m_listEnds.push_back(at - 1);
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(typeHeader, Qt::CaseInsensitive)) {
            m_typeHeaders.emplace_back(at, listTypeAtStartOf(rest.sliced(typeHeader.size())));
        } else if (rest.startsWith(accountHeaderName, Qt::CaseInsensitive)) {
            accountNamesAt.push_back(at);
            if (rest.startsWith(accountHeader, Qt::CaseInsensitive))
                starts.push_back(at);
        }
    }

    TLMQIFForwardSearch caret(text, u"^", Qt::CaseSensitive);
    TLMQIFForwardSearch nameLine(text, u"\rN", Qt::CaseInsensitive);
    TLMQIFForwardSearch lineEnd(text, u"\r", Qt::CaseSensitive);
    for (size_t i = 0; i < starts.size(); ++i) {
        AccountHeader header;
        header.start = starts[i];
        const qsizetype next = i + 1 < starts.size() ? starts[i + 1] : text.size();
        // A header record ends at its "^"; one without ends where the next block begins, so that
        // no two header records overlap.
        const qsizetype record = caret.indexFrom(header.start);
        header.recordEnd = record < 0 ? next : std::min(record, next);
        const auto block = std::upper_bound(accountNamesAt.cbegin(), accountNamesAt.cend(), header.start);
        header.blockEnd = block == accountNamesAt.cend() ? text.size() : *block;
        const qsizetype name = nameLine.indexFrom(header.start);
        if (name >= 0 && name < header.recordEnd) {
            const qsizetype end = lineEnd.indexFrom(name + 2);
            if (end >= 0 && end < header.recordEnd)
                header.name = text.sliced(name + 2, end - name - 2).toString();
        }
        m_headers.push_back(header);
    }
    m_blockEntries.assign(m_headers.size(), std::nullopt);

    // Each block belongs to every name that a name line of its header record gives, by folded name.
    m_blocksByName.clear();
    TLMQIFForwardSearch nextLine(text, u"\r", Qt::CaseSensitive);
    for (size_t i = 0; i < m_headers.size(); ++i) {
        const AccountHeader &header = m_headers[i];
        for (qsizetype line = nextLine.indexFrom(header.start); line >= 0 && line < header.recordEnd;) {
            const qsizetype end = nextLine.indexFrom(line + 1);
            if (end < 0 || end >= header.recordEnd)
                break;
            if (isNameLine(text, line)) {
                QList<qsizetype> &blocks =
                    m_blocksByName[text.sliced(line + 2, end - line - 2).toString().toCaseFolded()];
                if (blocks.isEmpty() || blocks.back() != qsizetype(i))
                    blocks.append(qsizetype(i));
            }
            line = end;
        }
    }
}

void TLMQIFImport::removeInvalidAccounts()
{
    findAccountHeaders();
    std::vector<bool> invalid(m_headers.size(), false);
    bool anyInvalid = false;
    auto typeHeader = m_typeHeaders.cbegin();
    for (size_t i = 0; i < m_headers.size(); ++i) {
        const qsizetype start = m_headers[i].start;
        const qsizetype end = i + 1 < m_headers.size() ? m_headers[i + 1].start : m_dataString.size();
        // A header with nothing after it, or directly followed by another, stops the removal.
        if (start + accountHeader.size() == end)
            return;
        while (typeHeader != m_typeHeaders.cend() && typeHeader->first < start)
            ++typeHeader;
        bool readable = false;
        for (auto at = typeHeader; at != m_typeHeaders.cend() && at->first < end; ++at)
            readable = readable || at->second >= 0;
        invalid[i] = !readable;
        anyInvalid = anyInvalid || !readable;
    }
    if (!anyInvalid)
        return;

    QString kept;
    kept.reserve(m_dataString.size());
    qsizetype copied = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        if (!invalid[i])
            continue;
        const qsizetype start = m_headers[i].start;
        const qsizetype end = i + 1 < m_headers.size() ? m_headers[i + 1].start : m_dataString.size();
        kept += QStringView(m_dataString).sliced(copied, start - copied);
        copied = end;
    }
    kept += QStringView(m_dataString).sliced(copied);
    m_dataString = std::move(kept);
    findAccountHeaders();
}

QStringList TLMQIFImport::accountNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const AccountHeader &header : m_headers) {
        if (!header.name.isNull() && !seen.contains(header.name)) {
            seen.insert(header.name);
            names.append(header.name);
        }
    }
    return names;
}

QList<QStringView> TLMQIFImport::accountsWithName(const QString &name)
{
    QList<QStringView> blocks;
    for (const qsizetype index : m_blocksByName.value(name.toCaseFolded())) {
        const AccountHeader &header = m_headers[size_t(index)];
        blocks.append(QStringView(m_dataString).sliced(header.start + 1, header.blockEnd - header.start - 1));
    }
    return blocks;
}

QVariantList TLMQIFImport::entriesForAccountWithName(const QString &name)
{
    QVariantList entries;
    for (const qsizetype index : m_blocksByName.value(name.toCaseFolded()))
        entries += entriesOfBlock(index);
    return entries;
}

const QVariantList &TLMQIFImport::entriesOfBlock(qsizetype index)
{
    std::optional<QVariantList> &entries = m_blockEntries[size_t(index)];
    if (!entries)
        entries =
            entriesOfListSections(m_headers[size_t(index)].start + 1, m_headers[size_t(index)].blockEnd);
    return *entries;
}

// The lists of one block, those of the first list type first, each type's in file order.
QVariantList TLMQIFImport::entriesOfListSections(qsizetype from, qsizetype to) const
{
    const auto first =
        std::lower_bound(m_typeHeaders.cbegin(), m_typeHeaders.cend(), std::pair<qsizetype, int>(from, -1));
    auto last = first;
    while (last != m_typeHeaders.cend() && last->first < to)
        ++last;
    QVariantList entries;
    const QStringList &types = validListTypes();
    for (int type = 0; type < int(types.size()); ++type) {
        for (auto header = first; header != last; ++header) {
            if (header->second != type)
                continue;
            const qsizetype start = header->first + typeHeader.size() + types[type].size();
            const auto end = std::lower_bound(m_listEnds.cbegin(), m_listEnds.cend(), start);
            const qsizetype stop = end == m_listEnds.cend() ? to : std::min(*end, to);
            entries += entryListStringToEntries(QStringView(m_dataString).sliced(start, stop - start));
        }
    }
    return entries;
}

const QVariantList &TLMQIFImport::accounts()
{
    if (m_accounts)
        return *m_accounts;
    QVariantList accounts;
    for (const QString &name : accountNames()) {
        accounts.append(QVariantMap{{TLMImportAccountNameKey, name},
                                    {TLMImportEntriesKey, entriesForAccountWithName(name)}});
    }
    m_accounts = std::move(accounts);
    return *m_accounts;
}

const QVariantList &TLMQIFImport::entries()
{
    if (m_entries)
        return *m_entries;
    QVariantList entries;
    for (const QVariant &account : accounts())
        entries += account.toMap().value(TLMImportEntriesKey).toList();
    if (entries.isEmpty()) {
        // Lists outside any account: a "!Type:" line naming a list type exactly.
        const QStringView text(m_dataString);
        const QStringList &types = validListTypes();
        TLMQIFForwardSearch lineEnd(text, u"\r", Qt::CaseSensitive);
        for (const auto &header : m_typeHeaders) {
            const qsizetype at = header.first;
            qsizetype end = lineEnd.indexFrom(at);
            if (end < 0)
                end = text.size();
            qsizetype nameStart = at + typeHeader.size();
            while (nameStart < end && isBlank(text[nameStart]))
                ++nameStart;
            const int type = listTypeAtStartOf(text.sliced(nameStart, end - nameStart));
            if (type < 0)
                continue;
            qsizetype rest = nameStart + types[type].size();
            while (rest < end && isBlank(text[rest]))
                ++rest;
            if (rest != end)
                continue;
            const auto listStop = std::lower_bound(m_listEnds.cbegin(), m_listEnds.cend(), end);
            const qsizetype stop = listStop == m_listEnds.cend() ? text.size() : *listStop;
            entries += entryListStringToEntries(text.sliced(end, stop - end));
        }
        if (entries.isEmpty() && m_typeHeaders.empty())
            entries = entryListStringToEntries(text);
    }
    m_entries = std::move(entries);
    return *m_entries;
}

QStringList TLMQIFImport::entryCategories()
{
    QStringList categories = entryCategoryListStringToEntryCategories(m_entryCategoriesListString);
    QSet<QString> listed;
    for (const QString &category : std::as_const(categories))
        listed.insert(category.toCaseFolded());
    // Most entries repeat a category met before: those are passed over without folding.
    QSet<QString> met;
    for (const QVariant &entry : entries()) {
        // The reader's own entries are maps: read in place rather than copied.
        const auto *map = static_cast<const QVariantMap *>(entry.constData());
        const auto found = map->constFind(TLMImportCategoryKey);
        if (found == map->cend())
            continue;
        const QString category = found->toString();
        if (category.isEmpty() || met.contains(category))
            continue;
        met.insert(category);
        const QString folded = category.toCaseFolded();
        if (!listed.contains(folded)) {
            listed.insert(folded);
            categories.append(category);
        }
    }
    return categories;
}

QStringList TLMQIFImport::entryCategoryListStringToEntryCategories(QStringView list)
{
    QStringList categories;
    // Only a piece followed by "^" is a category record.
    qsizetype start = 0;
    for (qsizetype caret = list.indexOf(u'^'); caret >= 0; caret = list.indexOf(u'^', start)) {
        const QString name = entryCategoryStringToEntryCategory(list.sliced(start, caret - start));
        if (!name.isEmpty())
            categories.append(name);
        start = caret + 1;
    }
    return categories;
}

QString TLMQIFImport::entryCategoryStringToEntryCategory(QStringView record)
{
    const qsizetype line = record.indexOf(u"\rN", 0, Qt::CaseInsensitive);
    if (line < 0)
        return {};
    qsizetype end = record.indexOf(u'\r', line + 2);
    if (end < 0)
        end = record.size();
    return record.sliced(line + 2, end - line - 2).toString();
}

QVariantMap TLMQIFImport::parse()
{
    QElapsedTimer timer;
    timer.start();
    m_accounts.reset();
    m_entries.reset();
    m_blockEntries.assign(m_headers.size(), std::nullopt);
    QVariantMap result;
    result.insert(TLMImportAccountsKey, accounts());
    result.insert(TLMImportEntriesKey, entries());
    result.insert(TLMImportCategoriesKey, entryCategories());
    if (TLMLoggingLevel.load() > 0)
        QVLog(QStringLiteral("Time to parse:  %.5f"), double(timer.nsecsElapsed()) / 1e9);
    return result;
}
