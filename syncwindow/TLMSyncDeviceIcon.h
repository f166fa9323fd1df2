// The machine's picture that an open Sync window offers the others: one message per connection,
// a 16-byte header (the whole message's length as an unsigned 64-bit little-endian number, then
// eight zero bytes) followed by a PNG. What arrives is bounded: a message claiming less than its
// header or more than 256 KiB closes the connection, and the PNG is decoded with an allocation limit.
#pragma once

#include <QByteArray>
#include <QImage>

constexpr qint64 TLMSyncDeviceIconHeaderLength = 16;
constexpr qint64 TLMSyncDeviceIconMaximumLength = 256 * 1024;

// This machine's picture, a computer of 32 × 32 drawn by the program.
[[nodiscard]] QImage TLMSyncDeviceIconImage();
// The message carrying the picture as PNG.
[[nodiscard]] QByteArray TLMSyncDeviceIconMessage(const QImage &image);

// Gathers one icon message from its chunks.
class TLMSyncDeviceIconAssembler
{
public:
    enum class State { Incomplete, Complete, Refused };

    // Takes the next chunk; Refused when the length is out of bounds or more bytes than it came.
    State append(const QByteArray &chunk);
    [[nodiscard]] State state() const { return m_state; }
    // The decoded picture once complete; null when the bytes are not a picture.
    [[nodiscard]] QImage image() const { return m_image; }

private:
    QByteArray m_bytes;
    qint64 m_totalLength = 0;
    State m_state = State::Incomplete;
    QImage m_image;
};
