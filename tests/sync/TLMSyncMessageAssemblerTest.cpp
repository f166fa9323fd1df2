// Messages rebuilt from the chunks a connection delivers, and the bounds that refuse a hostile
// stream before anything of it is kept.

#include "sync/TLMSyncMessageAssembler.h"

#include "platform/QVKeyedArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds byte streams to an assembler that stores file messages in a temporary folder and hands
// finished messages out through a queue. receiveData answers Incomplete until the last announced
// byte, then Complete, after which the message is dequeued with its archive bytes or the path of
// its file. The refusal cases check that the queue, the assembly and the folder are empty
// afterwards. The payload tests at the end leave the assembler out and give archived values
// straight to the decoders.
QByteArray assembledHeader(quint32 length, qint32 type)
{
    return TLMSyncEncodeHeader({length, type});
}

// The announced length includes the 8 header bytes, so the contents "data" go out with a length of
// 12.
QByteArray fileMessage(qint32 type, const QByteArray &contents)
{
    return assembledHeader(quint32(contents.size() + 8), type) + contents;
}

// A file that can't be opened reads as empty, which makes a comparison with real contents fail
// instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SyncMessageAssembler : public testing::Test
{
protected:
    void SetUp() override
    {
        // A disk with a gibibyte free.
        assembler.setFreeSpace([](const QString &) { return qint64(1) << 30; });
        assembler.setAcceptedFileType(k_TLMSyncMessage_ActualData);
    }
    [[nodiscard]] QStringList leftFiles() const { return QDir(folder.path()).entryList(QDir::Files); }

    // Must stay declared before the assembler, which takes its path on construction. Destruction
    // runs the other way, so the assembler is gone before the folder is deleted.
    QTemporaryDir folder;
    TLMSyncMessageAssembler assembler{folder.path()};
};

TEST_F(SyncMessageAssembler, HeaderIsEightLittleEndianBytes)
{
    // The length is 8, the header alone, and the type is -1, whose four bytes are all ff in two's
    // complement.
    EXPECT_EQ(TLMSyncBareMessage(k_TLMSyncMessage_Cancel), QByteArray::fromHex("08000000ffffffff"));
    // 610 is 0x0262, so its low byte 62 comes first, then 02 and two zero bytes.
    EXPECT_EQ(assembledHeader(0x01020304, 610), QByteArray::fromHex("0403020162020000"));
}

TEST_F(SyncMessageAssembler, SplitHeaderAndChunkedArchiveCompleteOnTheLastByte)
{
    const QByteArray message = TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermissionRequest,
                                                     TLMSyncNamePayload(QStringLiteral("Kitchen Mac")));
    // The first 5 bytes end inside the header, after the length and one byte of the type. The rest
    // is halved, and an odd byte left over falls to the last piece.
    const qsizetype third = (message.size() - 5) / 2;
    EXPECT_EQ(assembler.receiveData(message.first(5)), TLMSyncMessageAssembler::Result::Incomplete);
    EXPECT_EQ(assembler.receiveData(message.sliced(5, third)), TLMSyncMessageAssembler::Result::Incomplete);
    EXPECT_FALSE(assembler.hasQueuedMessage());
    EXPECT_EQ(assembler.receiveData(message.sliced(5 + third)), TLMSyncMessageAssembler::Result::Complete);
    const auto received = assembler.dequeueNextMessage();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->type, k_TLMSyncMessage_SyncPermissionRequest);
    EXPECT_EQ(TLMSyncDecodeNamePayload(received->data), QStringLiteral("Kitchen Mac"));
    // A message leaves the queue once, so a second call finds nothing.
    EXPECT_FALSE(assembler.dequeueNextMessage());
}

TEST_F(SyncMessageAssembler, FileInPiecesIsWrittenByteForByte)
{
    // The values i * 7, cut to a byte, run through all 256 values before they repeat. A piece that
    // is lost, or written 50000 bytes off, breaks the pattern, since 50000 is no multiple of 256.
    QByteArray contents(120000, '\0');
    for (qsizetype i = 0; i < contents.size(); ++i)
        contents[i] = char(i * 7);
    const QByteArray message = fileMessage(k_TLMSyncMessage_ActualData, contents);
    // The message has 120008 bytes, and these two rounds deliver the first 100000. The file count
    // leaves the header out, giving 49992 and then 99992.
    for (const qsizetype end : {qsizetype(50000), qsizetype(100000)}) {
        EXPECT_EQ(assembler.receiveData(message.sliced(end - 50000, 50000)),
                  TLMSyncMessageAssembler::Result::Incomplete);
        EXPECT_EQ(assembler.receivedFileBytes(), end - 8);
    }
    // Asked while the file is still under way: 120008 announced bytes less the 8 of the header.
    EXPECT_EQ(assembler.announcedFileBytes(), 120000);
    EXPECT_EQ(assembler.receiveData(message.sliced(100000)), TLMSyncMessageAssembler::Result::Complete);
    const auto received = assembler.dequeueNextMessage();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->type, k_TLMSyncMessage_ActualData);
    EXPECT_EQ(readFile(received->filePath), contents);
    // The file has to lie directly in the folder given to the assembler. Both sides are made
    // absolute so that the spelling of the path doesn't matter.
    EXPECT_EQ(QFileInfo(received->filePath).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

TEST_F(SyncMessageAssembler, BareMessagesCompleteWithTheirHeader)
{
    // No payload follows, so the 8 header bytes are the whole message and there is no Incomplete
    // step in between.
    EXPECT_EQ(assembler.receiveData(TLMSyncBareMessage(k_TLMSyncMessage_Refusal)),
              TLMSyncMessageAssembler::Result::Complete);
    EXPECT_EQ(assembler.dequeueNextMessage()->type, k_TLMSyncMessage_Refusal);
}

// One stream that has to be refused. The name becomes part of the test's name, where GoogleTest
// allows only letters, digits and underscores.
struct HostileCase
{
    const char *name;
    QByteArray stream;
};

class SyncMessageAssemblerRefuses : public SyncMessageAssembler,
                                    public testing::WithParamInterface<HostileCase>
{
};

TEST_P(SyncMessageAssemblerRefuses, AndKeepsNothing)
{
    TLMSyncMessageAssembler::Result result = TLMSyncMessageAssembler::Result::Incomplete;
    const QByteArray &stream = GetParam().stream;
    // Feeding stops at the first refusal, so the checks below see the state it left behind. A
    // stream over 50000 bytes, such as the one-mebibyte archive, is cut, with its header in the
    // first piece.
    for (qsizetype at = 0; at < stream.size() && result != TLMSyncMessageAssembler::Result::Refused;
         at += 50000)
        result = assembler.receiveData(stream.sliced(at, std::min<qsizetype>(50000, stream.size() - at)));
    // A refusal must give its reason and also drop what came before it. In FileFollowedByMore the
    // file "data" is complete, yet neither a queued message nor a file may remain.
    EXPECT_EQ(result, TLMSyncMessageAssembler::Result::Refused);
    EXPECT_FALSE(assembler.refusal().isEmpty());
    EXPECT_FALSE(assembler.hasQueuedMessage());
    EXPECT_FALSE(assembler.isAssembling());
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(u',').toStdString();
}

// A valid message, so that in TwoMessagesInOneWrite the sole reason for refusal is the second one
// arriving in the same chunk.
const QByteArray permission =
    TLMSyncArchiveMessage(k_TLMSyncMessage_SyncPermission, TLMSyncPermissionPayload());

// Length 7 is one below the header. 0xFFFFFFFF announces nearly 4 GiB of file against the single
// gibibyte the fixture reports free. The archive's payload is exactly 1024 * 1024 bytes and
// already too large. FinalData is a known type, but the fixture awaits ActualData. A Cancel of
// length 9 announces one byte of payload that its type doesn't take.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncMessageAssemblerRefuses,
    testing::Values(
        HostileCase{"LengthBelowTheHeader", assembledHeader(7, k_TLMSyncMessage_SyncPermission)},
        HostileCase{"LengthZero", assembledHeader(0, k_TLMSyncMessage_ActualData)},
        HostileCase{"HugeFile", assembledHeader(0xFFFFFFFF, k_TLMSyncMessage_ActualData)},
        HostileCase{"ArchiveOfOneMebibyte",
                    assembledHeader(1024 * 1024 + 8, k_TLMSyncMessage_SyncPermission) +
                        QByteArray(1024 * 1024, 'x')},
        HostileCase{"UnknownType", assembledHeader(8, 42)},
        HostileCase{"FileThatIsNotAwaited", fileMessage(k_TLMSyncMessage_FinalData, "SQLite format 3")},
        HostileCase{"PayloadOnACancel", assembledHeader(9, k_TLMSyncMessage_Cancel) + "x"},
        HostileCase{"TwoMessagesInOneWrite", permission + permission},
        HostileCase{"BareMessageWithMoreBytes", TLMSyncBareMessage(k_TLMSyncMessage_Refusal) + "x"},
        HostileCase{"FileFollowedByMore", fileMessage(k_TLMSyncMessage_ActualData, "data") + "more"}),
    [](const auto &info) { return info.param.name; });

TEST_F(SyncMessageAssembler, FileLargerThanTheFreeSpaceLessTheReserveIsRefusedUnwritten)
{
    // Free space less the reserve is 1000 bytes here: a file of exactly 1000 is accepted and one
    // of 1001 is not. The header's 8 bytes don't count towards the file.
    assembler.setFreeSpace([](const QString &) { return k_TLMSyncFreeSpaceReserve + 1000; });
    EXPECT_EQ(assembler.receiveData(assembledHeader(1000 + 8, k_TLMSyncMessage_ActualData)),
              TLMSyncMessageAssembler::Result::Incomplete);
    // Without the reset the assembler would still await 1000 bytes of file and take the next
    // header for its contents.
    assembler.resetReceivedData();
    EXPECT_EQ(assembler.receiveData(assembledHeader(1001 + 8, k_TLMSyncMessage_ActualData)),
              TLMSyncMessageAssembler::Result::Refused);
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(SyncMessageAssembler, ResetRemovesAFileCutShort)
{
    // The first 500 of 1008 bytes are the header and 492 bytes of the file, so the message stays
    // open.
    EXPECT_EQ(
        assembler.receiveData(fileMessage(k_TLMSyncMessage_ActualData, QByteArray(1000, 'd')).first(500)),
        TLMSyncMessageAssembler::Result::Incomplete);
    // The file is on disk while it is still arriving, so dropping the message has to delete it as
    // well.
    EXPECT_EQ(leftFiles().size(), 1);
    assembler.resetReceivedData();
    EXPECT_TRUE(leftFiles().isEmpty());
}

// A root value to archive and what the port and name decoders should make of it, with nullopt for
// a refusal.
struct PayloadCase
{
    const char *name;
    QVariant root;
    std::optional<int> port;
    std::optional<QString> name_;
};

class SyncPayloads : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(SyncPayloads, DecodeOnlyTheExpectedTypes)
{
    // Both decoders read the same archive, so a case with a good port also checks that the name
    // decoder finds no name in it, and the reverse.
    const QByteArray archive = QVKeyedArchiveDataWithRootObject(GetParam().root);
    EXPECT_EQ(TLMSyncDecodePortPayload(archive), GetParam().port);
    EXPECT_EQ(TLMSyncDecodeNamePayload(archive), GetParam().name_);
}

// Ports are accepted up to 65535, while 0 and 65536 are refused. The value isn't converted: the
// text "5001" isn't parsed and 5001.5 isn't cut to 5001. A name may have 255 characters but not
// 256, and a list as root yields nothing even though it holds a usable number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncPayloads,
    testing::Values(
        PayloadCase{"Port", QVariantMap{{"portNumber", 5001}}, 5001, std::nullopt},
        PayloadCase{"HighestPort", QVariantMap{{"portNumber", 65535}}, 65535, std::nullopt},
        PayloadCase{"PortZero", QVariantMap{{"portNumber", 0}}, std::nullopt, std::nullopt},
        PayloadCase{"PortTooHigh", QVariantMap{{"portNumber", 65536}}, std::nullopt, std::nullopt},
        PayloadCase{"PortAsText", QVariantMap{{"portNumber", "5001"}}, std::nullopt, std::nullopt},
        PayloadCase{"PortAsReal", QVariantMap{{"portNumber", 5001.5}}, std::nullopt, std::nullopt},
        PayloadCase{"Name", QVariantMap{{"name", "Den"}}, std::nullopt, QStringLiteral("Den")},
        PayloadCase{"LongestName", QVariantMap{{"name", QString(255, u'n')}}, std::nullopt,
                    QString(255, u'n')},
        PayloadCase{"NameTooLong", QVariantMap{{"name", QString(256, u'n')}}, std::nullopt, std::nullopt},
        PayloadCase{"NameAsNumber", QVariantMap{{"name", 3}}, std::nullopt, std::nullopt},
        PayloadCase{"RootNotADictionary", QVariantList{5001}, std::nullopt, std::nullopt}),
    [](const auto &info) { return info.param.name; });

// After a round trip with both values, one thing is broken at a time: a proof of 31 bytes, then a
// pair secret of 5 bytes, which refuses the whole payload although its proof is good. The
// challenge has the right count of 32 but is text instead of bytes.
TEST(SyncPayloadsOfProof, NeedThirtyTwoBytes)
{
    const QByteArray proof(32, 'p'), secret(32, 's');
    const auto decoded = TLMSyncDecodeProofPayload(
        QVKeyedArchiveDataWithRootObject(TLMSyncEncodeProofPayload({proof, secret})));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->proof, proof);
    EXPECT_EQ(decoded->pairSecret, secret);
    EXPECT_FALSE(TLMSyncDecodeProofPayload(
        QVKeyedArchiveDataWithRootObject(QVariantMap{{"proof", QByteArray(31, 'p')}})));
    EXPECT_FALSE(TLMSyncDecodeProofPayload(
        QVKeyedArchiveDataWithRootObject(QVariantMap{{"proof", proof}, {"pairSecret", QByteArray(5, 's')}})));
    EXPECT_FALSE(TLMSyncDecodeChallengePayload(
        QVKeyedArchiveDataWithRootObject(QVariantMap{{"challenge", QString(32, u'c')}})));
}

} // namespace
