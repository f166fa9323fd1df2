// The message that carries a machine's picture from one open Sync window to another: a 16-byte
// header (the whole message's length as an unsigned 64-bit little-endian number, then eight zero
// bytes) followed by the picture's bytes. What arrives is bounded: a message claiming less than its
// header or more than 256 KiB, or bringing more bytes than it claimed, is refused before its bytes
// are kept.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

constexpr qint64 TLMSyncIconMessageHeaderLength = 16;
constexpr qint64 TLMSyncIconMessageMaximumLength = 256 * 1024;

// The message around a picture's bytes.
[[nodiscard]] QByteArray TLMSyncIconMessageWithImageData(const QByteArray &imageData);

// Gathers one icon message from its chunks.
class TLMSyncIconMessageAssembler
{
public:
    enum class State { Incomplete, Complete, Refused };

    // Takes the next chunk; Refused when the length is out of bounds, more bytes come than it
    // claimed, or anything comes after the message was complete.
    State append(QByteArrayView chunk);
    [[nodiscard]] State state() const { return m_state; }
    // The picture's bytes once complete; empty before.
    [[nodiscard]] QByteArray imageData() const
    {
        return m_state == State::Complete ? m_imageData : QByteArray();
    }

private:
    State refuse();

    QByteArray m_bytes;
    qint64 m_totalLength = 0; // 0 until the first 8 bytes are in
    State m_state = State::Incomplete;
    QByteArray m_imageData;
};
