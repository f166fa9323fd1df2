// OFX statements of 10,000 and 100,000 transactions, written as OFX 1.02 SGML (leaf elements left
// open, as banks send them) and as OFX 2.x XML.
// Reading: the reader's whole work (decoding, the repair, the tree, the error statuses and the
// records) against the floor of a minimal tag scanner that pulls TRNTYPE, DTPOSTED, TRNAMT, FITID,
// NAME and MEMO of each transaction into plain structs and takes the SHA-1 of their joined texts.
// The whole import: the reader, the preview built from its records, duplicate marking and the
// commit, against the scanner and the same rows inserted by prepared statements in one transaction.
//
// The goal: at most 5x the floor for both, and 100,000 transactions at most 12x the time of 10,000.
#include "bench/support/BenchRatio.h"

#include "interchange/TLMImportPreview.h"
#include "interchange/ofx/TLMOFXImport.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>
#include <string_view>
#include <vector>

namespace {

// Measures the OFX reader alone and the whole import against a hand-written floor fed the same
// generated bytes. The text goes through plainScan, and for the import on into plainInsert, as the
// floor; the measured side goes through readFile into parse() or into a TLMImportPreview that
// commits to the document. The floor's rows name the account inserted here, creator 0 and number
// 10001, so the two statements must change together.
constexpr const char *accountSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');";

QByteArray makeFile(int64_t count, bool xml)
{
    QByteArray file;
    // An XML transaction near index 99,999 takes about 190 bytes, so 260 for each and 1024 for the
    // frame let the text grow without being moved.
    file.reserve(count * 260 + 1024);
    file += xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
                : "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n";
    // The frame closes its leaf elements in both formats; only the leaves inside the transactions
    // are left open for SGML.
    file += "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
            "</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE>"
            "</STATUS><STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>1234</ACCTID>"
            "</BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int64_t i = 0; i < count; ++i) {
        // Every third amount is a credit, matching TRNTYPE below: index 0 gives 100.25 and index 1
        // gives -2.25.
        const QByteArray amount = QByteArray::number(i % 3 == 0 ? 100 + i % 997 : -(1 + i % 4999)) + ".25";
        // The ranges keep every date valid and 14 digits long: years 2010 to 2024, months 01 to
        // 09, days 10 to 27. Index 0 gives 20100110120000.
        const QByteArray date = "20" + QByteArray::number(10 + i % 15) + "0" + QByteArray::number(1 + i % 9) +
                                QByteArray::number(10 + i % 18) + "120000";
        const auto element = [&](const char *name, const QByteArray &value) {
            file += '<';
            file += name;
            file += '>';
            file += value;
            if (xml) {
                file += "</";
                file += name;
                file += '>';
            }
            // In SGML this line end is all that ends a value, and valueOf stops at it.
            file += '\n';
        };
        file += "<STMTTRN>\n";
        element("TRNTYPE", i % 3 == 0 ? "CREDIT" : "DEBIT");
        element("DTPOSTED", date);
        element("TRNAMT", amount);
        element("FITID", "F" + QByteArray::number(i));
        element("NAME", "Payee " + QByteArray::number(i % 700));
        element("MEMO", "Memo of transaction " + QByteArray::number(i));
        file += "</STMTTRN>\n";
    }
    file += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
    return file;
}

// The views point into the scanned file's bytes, so that QByteArray must outlive these records
// unchanged; only the digest owns its data.
struct PlainTransaction
{
    std::string_view type, date, amount, fitID, name, memo;
    QByteArray digest;
};

// The value after `<tag>` up to the next "<" or line end, from `from`.
std::string_view valueOf(std::string_view text, std::string_view tag, size_t from, size_t to)
{
    const size_t found = text.find(tag, from);
    // The search is not stopped at the block's end, so a hit at or past `to` belongs to a later
    // transaction and counts as absent, which gives an empty view.
    if (found == std::string_view::npos || found >= to)
        return {};
    const size_t start = found + tag.size();
    const size_t end = text.find_first_of("<\r\n", start);
    return text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
}

// Walks the text from one opening tag to its closing tag and collects the transactions in file
// order.
std::vector<PlainTransaction> plainScan(const QByteArray &file)
{
    const std::string_view text(file.constData(), size_t(file.size()));
    std::vector<PlainTransaction> found;
    size_t position = 0;
    for (;;) {
        const size_t start = text.find("<STMTTRN>", position);
        if (start == std::string_view::npos)
            break;
        // Without a closing tag this is npos: the values are then looked for up to the end of the
        // text, and the next search finds nothing and ends the loop.
        const size_t end = text.find("</STMTTRN>", start);
        PlainTransaction each{valueOf(text, "<TRNTYPE>", start, end),
                              valueOf(text, "<DTPOSTED>", start, end),
                              valueOf(text, "<TRNAMT>", start, end),
                              valueOf(text, "<FITID>", start, end),
                              valueOf(text, "<NAME>", start, end),
                              valueOf(text, "<MEMO>", start, end),
                              {}};
        std::string joined;
        // The order and the comma after each part fix the hashed text, which for index 0 is
        // "CREDIT,20100110120000,100.25,F0,Payee 0,Memo of transaction 0,".
        for (std::string_view part : {each.type, each.date, each.amount, each.fitID, each.name, each.memo}) {
            joined += part;
            joined += ',';
        }
        each.digest = QCryptographicHash::hash(QByteArrayView(joined.data(), qsizetype(joined.size())),
                                               QCryptographicHash::Sha1);
        found.push_back(std::move(each));
        position = end;
    }
    return found;
}

// One statement prepared once and one transaction around all rows keep parsing and commits out of
// the cost per row.
void plainInsert(sqlite3 *database, const std::vector<PlainTransaction> &transactions)
{
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *entry = nullptr;
    sqlite3_prepare_v2(database,
                       "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                       "checkNumber,entryFlags,description,notes,modifiedDate,createdDate,"
                       "importIdentificationDataVersion,importIdentificationDataOriginalDataHash) "
                       "VALUES (0,10001,7,?,?,?,0,?,?,?,1,1,3001,?)",
                       -1, &entry, nullptr);
    int number = 500000;
    for (const PlainTransaction &each : transactions) {
        const double amount = std::stod(std::string(each.amount));
        sqlite3_bind_int(entry, 1, ++number);
        // The first eight characters are the date number: 20100110120000 becomes 20100110.
        sqlite3_bind_int(entry, 2, std::stoi(std::string(each.date.substr(0, 8))));
        sqlite3_bind_double(entry, 3, amount);
        // The low bits follow the sign: -2.25 is stored with 0x2001 and 100.25 with 0x2002.
        sqlite3_bind_int(entry, 4, 0x2000 | (amount < 0 ? 1 : 2));
        // SQLITE_STATIC makes SQLite use the bytes in place; they stay valid through the step
        // because the file and the records outlive the loop.
        sqlite3_bind_text(entry, 5, each.name.data(), int(each.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(entry, 6, each.memo.data(), int(each.memo.size()), SQLITE_STATIC);
        sqlite3_bind_blob(entry, 7, each.digest.constData(), int(each.digest.size()), SQLITE_STATIC);
        if (sqlite3_step(entry) != SQLITE_DONE)
            qFatal("the plain insert failed");
        // A stepped statement must be reset before it can be bound again; all seven parameters are
        // then overwritten for the next row.
        sqlite3_reset(entry);
    }
    sqlite3_finalize(entry);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
}

// The reader comes back with its options set but not yet parsed, so the caller decides when that
// work runs.
std::unique_ptr<TLMOFXImport> readFile(const QByteArray &file)
{
    auto reader = std::make_unique<TLMOFXImport>();
    if (!reader->initWithData(file))
        qFatal("the benchmark's file is refused: %s", qPrintable(reader->refusal().message()));
    reader->setSwapOptions_Name(2);
    reader->setSwapOptions_Payee(1);
    reader->setSwapOptions_Memo(4);
    reader->setSwapOptions_TransactionType(3);
    reader->setSwapOptions_ReferenceNumber(5);
    reader->setImportAccount(0);
    return reader;
}

void application()
{
    int argc = 0;
    static QCoreApplication *shared = new QCoreApplication(argc, nullptr);
    Q_UNUSED(shared);
    // As the QIF import's benchmark does: freed trees stay with the process between rounds.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // Blocks under 32 MiB now come from the heap rather than from mappings of their own, which
    // would go back to the system at each free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

// The floor stores its count in `scanned` and the reader's result is checked against it, so the
// floor has to run first.
void BM_ReadOFX(benchmark::State &state)
{
    application();
    const QByteArray file = makeFile(state.range(0), state.range(1) != 0);
    qsizetype scanned = 0;
    BenchRatio::compare(
        state, [] {}, [&] { scanned = qsizetype(plainScan(file).size()); },
        [&] {
            const QVariantMap result = readFile(file)->parse();
            // A missing key or an empty list falls through to a size of 0 and ends in the mismatch
            // below.
            if (result.value(TLMImportAccountsKey)
                    .toList()
                    .value(0)
                    .toMap()
                    .value(TLMImportEntriesKey)
                    .toList()
                    .size() != scanned)
                qFatal("the reader and the scanner disagree");
        });
}

// An empty account list is refused because the import takes the first account.
std::unique_ptr<TLMAccountsDocument> openDocument(const QString &path)
{
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(path);
    if (!document->loadAccountsData() || document->accounts().isEmpty())
        qFatal("cannot load the benchmark's document");
    return document;
}

void BM_ImportOFX(benchmark::State &state)
{
    application();
    const QByteArray file = makeFile(state.range(0), state.range(1) != 0);
    QTemporaryDir folder;
    const QString base = QDir(folder.path()).filePath(QStringLiteral("Base.db"));
    const QString work = QDir(folder.path()).filePath(QStringLiteral("Work.db"));
    if (!TLMCopyTemplateDatabaseToPath(base))
        qFatal("cannot make the benchmark's database");
    {
        // The account is added once to the base file, and the connection is closed before any copy
        // is taken.
        sqlite3 *raw = nullptr;
        if (QVsqlite3_open_v2(base, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot open the benchmark's database");
        sqlite3_exec(raw, accountSQL, nullptr, nullptr, nullptr);
        std::ignore = QVsqlite3_close(raw);
    }
    std::unique_ptr<TLMAccountsDocument> document;
    sqlite3 *plain = nullptr;
    // The order matters: the document and the raw connection let go of the old working file before
    // it is replaced, then both open the new copy.
    const auto prepare = [&] {
        document.reset();
        if (plain)
            std::ignore = QVsqlite3_close(plain);
        plain = nullptr;
        QFile::remove(work);
        if (!QFile::copy(base, work))
            qFatal("cannot copy the benchmark's database");
        if (QVsqlite3_open_v2(work, &plain, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot open the copy");
        document = openDocument(work);
    };
    BenchRatio::compare(
        state, prepare, [&] { plainInsert(plain, plainScan(file)); },
        [&] {
            // Declared before the preview, the reader is destroyed after it.
            const std::unique_ptr<TLMOFXImport> reader = readFile(file);
            TLMImportPreview preview(*document, *document->accounts().first(), *reader);
            preview.Import_Run_Parse();
            // Every FITID and memo is distinct, so a transaction left unticked means the import
            // would write fewer rows than the floor.
            if (preview.entriesToImport().size() != state.range(0))
                qFatal("the preview does not tick every transaction");
            if (!preview.Import_OK(nullptr))
                qFatal("the commit failed");
        });
    // Both users of the working file are closed before the temporary folder is deleted; the raw
    // connection has no owner to do it.
    document.reset();
    if (plain)
        std::ignore = QVsqlite3_close(plain);
}

} // namespace

// The arguments: the number of transactions, and 0 for SGML or 1 for XML.
BENCHMARK(BM_ReadOFX)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The product gives four runs, each size in both formats.
BENCHMARK(BM_ImportOFX)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
