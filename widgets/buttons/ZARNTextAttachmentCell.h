// The kit's attachment cell: a settable baseline offset, and a flag that centres the image on the
// line instead, whatever offset is set.
#pragma once

#include "widgets/buttons/TLMTextAttachmentCell.h"

class ZARNTextAttachmentCell : public TLMTextAttachmentCell
{
    Q_OBJECT
public:
    explicit ZARNTextAttachmentCell(QObject *parent = nullptr) : TLMTextAttachmentCell(parent) {}

    void zarnSetCellBaselineOffset(const QPointF &offset) { setCellBaselineOffset(offset); }
    void zarnSetCenterCellBaselineOffset(bool center) { centered = center; }
    bool zarnCenterCellBaselineOffset() const { return centered; }

    // (0, 0) while centred; the set offset otherwise.
    QPointF cellBaselineOffset() const override
    {
        return centered ? QPointF() : TLMTextAttachmentCell::cellBaselineOffset();
    }

private:
    bool centered = false;
};
