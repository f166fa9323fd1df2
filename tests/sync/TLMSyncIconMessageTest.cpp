// The icon message as it arrives from another machine, in any cutting of its bytes: completed
// exactly at its announced length, refused outside its bounds or with bytes beyond it.

#include "sync/TLMSyncIconMessage.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using State = TLMSyncIconMessageAssembler::State;

// Checks an assembler that takes a message in chunks and reports after each append whether it is
// incomplete, complete or refused. The announced length is written as 8 little-endian bytes at the
// start of a zeroed 16-byte header and counts that header, so 16 stands for an empty image. One
// test cuts an encoder's message at regular intervals, while the other builds headers by hand so
// that their length can disagree with the bytes that follow. A new assembler serves each run,
// because state carries over from one append to the next.
QByteArray iconHeader(quint64 length)
{
    QByteArray bytes(TLMSyncIconMessageHeaderLength, '\0');
    qToLittleEndian<quint64>(length, bytes.data());
    return bytes;
}

TEST(TLMSyncIconMessage, everyCuttingOfAMessageGivesItsImageBytes)
{
    const QByteArray image = "\x89PNG not really, but bytes all the same";
    const QByteArray message = TLMSyncIconMessageWithImageData(image);
    ASSERT_EQ(message.size(), TLMSyncIconMessageHeaderLength + image.size());
    // With a chunk of 1 even the length field arrives byte by byte, a chunk of 16 parts header and
    // image exactly, and the last round delivers the message whole.
    for (qsizetype chunk = 1; chunk <= message.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        TLMSyncIconMessageAssembler assembler;
        State state = State::Incomplete;
        for (qsizetype at = 0; at < message.size(); at += chunk) {
            // Checked before the next slice goes in, so completion on an earlier slice than the
            // last fails here.
            ASSERT_EQ(state, State::Incomplete);
            state =
                assembler.append(QByteArrayView(message).sliced(at, std::min(chunk, message.size() - at)));
        }
        EXPECT_EQ(state, State::Complete);
        EXPECT_EQ(assembler.imageData(), image);
    }
}

TEST(TLMSyncIconMessage, bounds)
{
    // The maximum includes the header, which leaves 262144 - 16 = 262128 bytes for the image.
    const QByteArray largest(TLMSyncIconMessageMaximumLength - TLMSyncIconMessageHeaderLength, 'p');
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks;
        State state;
        qsizetype imageBytes;
    };
    // In the cut-field case 5 bytes are too few for the 8-byte length, so the refusal can come
    // only with the second chunk, and the value must not turn negative in a signed type.
    const Case cases[] = {
        {"only a header", {iconHeader(16)}, State::Complete, 0},
        {"exactly 256 KiB", {iconHeader(256 * 1024) + largest}, State::Complete, largest.size()},
        {"length below its header", {iconHeader(15)}, State::Refused, 0},
        {"length over 256 KiB", {iconHeader(256 * 1024 + 1)}, State::Refused, 0},
        {"length of 2^64 - 1 cut inside the field",
         {QByteArray(5, '\xff'), QByteArray(11, '\xff')},
         State::Refused,
         0},
        {"more bytes than the length in its first chunk", {iconHeader(20) + "12345"}, State::Refused, 0},
        {"more bytes than the length later", {iconHeader(20), "12345"}, State::Refused, 0},
        {"a chunk after completion", {iconHeader(16), "x"}, State::Refused, 0},
        {"an empty chunk after completion", {iconHeader(16), ""}, State::Refused, 0},
        {"a first chunk over 256 KiB before its length is read",
         {QByteArray(256 * 1024 + 1, '\0')},
         State::Refused,
         0},
        {"still waiting", {iconHeader(40), "abc"}, State::Incomplete, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMSyncIconMessageAssembler assembler;
        State state = State::Incomplete;
        // Only the last append counts: a Complete from the header must turn into Refused when
        // another chunk follows, even an empty one.
        for (const QByteArray &chunk : c.chunks)
            state = assembler.append(chunk);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(assembler.state(), c.state);
        // Image bytes are given out only on completion: the waiting case has taken in 3 of its 24
        // and still shows 0.
        EXPECT_EQ(assembler.imageData().size(), c.imageBytes);
    }
}

} // namespace
