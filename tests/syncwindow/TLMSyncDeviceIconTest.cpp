// The device picture's message as it arrives in pieces: whole, split inside its header, with
// bytes that are not a picture, and with lengths out of bounds.

#include "syncwindow/TLMSyncDeviceIcon.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using State = TLMSyncDeviceIconAssembler::State;

// Sixteen bytes: the message's length in the first eight, little-endian, and zeros after it. The
// length counts these sixteen bytes too, so header(16) is a complete message without a picture.
QByteArray header(quint64 length)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint64>(length, bytes.data());
    return bytes;
}

TEST(TLMSyncDeviceIcon, messageInTwoChunksSplitInsideTheLengthCompletes)
{
    const QByteArray message = TLMSyncDeviceIconMessage(TLMSyncDeviceIconImage());
    ASSERT_GT(message.size(), 16);
    EXPECT_EQ(qFromLittleEndian<quint64>(message.constData()), quint64(message.size()));
    TLMSyncDeviceIconAssembler assembler;
    // Five bytes end inside the eight-byte length, so the assembler has to keep them and wait,
    // without reading a length from what it has so far.
    EXPECT_EQ(assembler.append(message.left(5)), State::Incomplete);
    EXPECT_EQ(assembler.append(message.mid(5)), State::Complete);
    EXPECT_EQ(assembler.image().size(), QSize(32, 32));
}

TEST(TLMSyncDeviceIcon, refusedOrEmptyMessages)
{
    const QByteArray notAPicture = "this is not a picture";
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks;
        State state;
        bool hasImage;
    };
    // The text is 21 bytes long, so the first message declares 37 and completes, but without an
    // image: bad picture data is not a refusal. The fourth declares 20 and brings 26, and in the
    // last the message is already complete at 16 when another byte comes.
    const Case cases[] = {
        {"undecodable image", {header(16 + notAPicture.size()) + notAPicture}, State::Complete, false},
        {"length below its header", {header(8)}, State::Refused, false},
        {"length over 256 KiB", {header(256 * 1024 + 1)}, State::Refused, false},
        {"more bytes than the length", {header(20) + QByteArray(10, 'x')}, State::Refused, false},
        {"a chunk after completion", {header(16), QByteArray("x")}, State::Refused, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMSyncDeviceIconAssembler assembler;
        State state = State::Incomplete;
        // The state after the last chunk is the one compared; for the case in two chunks, that is
        // the refusal after completion.
        for (const QByteArray &chunk : c.chunks)
            state = assembler.append(chunk);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(!assembler.image().isNull(), c.hasImage);
    }
}

TEST(TLMSyncDeviceIcon, hugeDeclaredPictureIsNotDecoded)
{
    // A PNG header claiming 60000 × 60000 pixels stays within the message bound but not the
    // decoder's allocation limit.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"
                                         "0000ea600000ea600806000000"
                                         "80d27542");
    TLMSyncDeviceIconAssembler assembler;
    EXPECT_EQ(assembler.append(header(16 + png.size()) + png), State::Complete);
    EXPECT_TRUE(assembler.image().isNull());
}

} // namespace
