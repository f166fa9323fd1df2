// A text control placed in a row of a kit table (an index widget) that edits the cell under it.
// When its editing ends it tells the table (ZARNTableView::textControlDidEndEditing) with how it
// ended; the table decides where editing goes and ends the control's own editing through
// `tellSuperTextDidEndEditing`, with the movement the control is to follow (0: none).
#pragma once

class ZARNTableRowTextControl
{
public:
    virtual ~ZARNTableRowTextControl() = default;
    virtual void tellSuperTextDidEndEditing(int movement) = 0;
    // Whether a list of the control is open (a combo box); Return then keeps editing in place.
    virtual bool isListShowing() const { return false; }
};
