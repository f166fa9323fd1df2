/*
 * Wraps a picture in a length-prefixed message and gathers such a message again from chunks of any
 * size. The assembler stays Incomplete until the claimed length is reached, then holds the
 * picture; a refusal drops what was gathered and is final.
 */
#include "sync/TLMSyncIconMessage.h"

#include <QtEndian>

namespace {

// The bytes that tell the message's length.
constexpr qsizetype lengthFieldLength = 8;

} // namespace

QByteArray TLMSyncIconMessageWithImageData(const QByteArray &imageData)
{
    // The length counts the header too: a picture of 100 bytes gives 116. The last eight header
    // bytes keep their zeros.
    QByteArray message(TLMSyncIconMessageHeaderLength, '\0');
    qToLittleEndian<quint64>(static_cast<quint64>(imageData.size() + TLMSyncIconMessageHeaderLength),
                             message.data());
    return message + imageData;
}

TLMSyncIconMessageAssembler::State TLMSyncIconMessageAssembler::refuse()
{
    m_bytes.clear();
    m_imageData.clear();
    return m_state = State::Refused;
}

TLMSyncIconMessageAssembler::State TLMSyncIconMessageAssembler::append(QByteArrayView chunk)
{
    if (m_state != State::Incomplete)
        return refuse();
    // Checked before the chunk is kept, so a peer never makes this hold more than the bound.
    const qint64 bound = m_totalLength != 0 ? m_totalLength : TLMSyncIconMessageMaximumLength;
    if (chunk.size() > bound - m_bytes.size())
        return refuse();
    m_bytes.append(chunk);
    if (m_totalLength == 0 && m_bytes.size() >= lengthFieldLength) {
        const quint64 length = qFromLittleEndian<quint64>(m_bytes.constData());
        if (length < quint64(TLMSyncIconMessageHeaderLength) ||
            length > quint64(TLMSyncIconMessageMaximumLength))
            return refuse();
        m_totalLength = static_cast<qint64>(length);
        // The chunk that completes the length field was measured only against the maximum, so it
        // is checked again against the claimed length.
        if (m_bytes.size() > m_totalLength)
            return refuse();
    }
    if (m_totalLength == 0 || m_bytes.size() < m_totalLength)
        return m_state;
    m_imageData = m_bytes.mid(TLMSyncIconMessageHeaderLength);
    m_bytes.clear();
    return m_state = State::Complete;
}
