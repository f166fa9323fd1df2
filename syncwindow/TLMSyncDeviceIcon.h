// The machine's picture that an open Sync window offers the others, sent as PNG in the icon message
// (sync/TLMSyncIconMessage.h), whose bounds are checked before any byte is kept. The PNG is
// decoded with an allocation limit.
#pragma once

#include "sync/TLMSyncIconMessage.h"

#include <QByteArray>
#include <QImage>

constexpr qint64 TLMSyncDeviceIconHeaderLength = TLMSyncIconMessageHeaderLength;
constexpr qint64 TLMSyncDeviceIconMaximumLength = TLMSyncIconMessageMaximumLength;

// This machine's picture, a computer of 32 × 32 drawn by the program.
[[nodiscard]] QImage TLMSyncDeviceIconImage();
// The message carrying the picture as PNG.
[[nodiscard]] QByteArray TLMSyncDeviceIconMessage(const QImage &image);

// Gathers one icon message from its chunks and decodes its picture.
class TLMSyncDeviceIconAssembler
{
public:
    using State = TLMSyncIconMessageAssembler::State;

    // Takes the next chunk; Refused when the length is out of bounds or more bytes than it came.
    State append(const QByteArray &chunk);
    [[nodiscard]] State state() const { return m_message.state(); }
    // The decoded picture once complete; null when the bytes are not a picture.
    [[nodiscard]] QImage image() const { return m_image; }

private:
    TLMSyncIconMessageAssembler m_message;
    QImage m_image;
};
