// What the smart-folder sheet holds: an editor of one filter's name and conditions. It edits the
// filter itself as the user works, and it announces each new size before it takes it, so that the
// sheet can grow and shrink with it at its bottom edge. The conditions editor installs its maker;
// until one is installed the sheet gets the least editor, the name row alone.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class TLMFilter;

class TLMFilterEditorView : public QWidget
{
    Q_OBJECT
public:
    using WillResize = std::function<void(const QSize &newSize)>;
    using Maker =
        std::function<TLMFilterEditorView *(const QRect &frame, TLMFilter &filter, QWidget *parent)>;
    // Null goes back to the least editor.
    static void setMaker(Maker maker);
    // The installed maker; null while none is.
    static const Maker &maker();

    explicit TLMFilterEditorView(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual TLMFilter &filter() const = 0;
    // The field that takes the keyboard when the sheet opens.
    virtual QWidget *initialFirstResponder() const = 0;
    // Who hears of a new size, before the editor takes it; the sheet's owner.
    void setWillResize(WillResize handler) { willResize = std::move(handler); }

protected:
    // Tells the owner, then takes the size.
    void resizeAnnounced(const QSize &newSize);

private:
    WillResize willResize;
};
