/*
 * Keeps the program's one maker of filter editors and announces an editor's size changes.
 */
#include "mainwindow/services/TLMFilterEditorServices.h"

namespace {

TLMFilterEditorView::Maker &installedMaker()
{
    static TLMFilterEditorView::Maker maker;
    return maker;
}

} // namespace

void TLMFilterEditorView::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}

const TLMFilterEditorView::Maker &TLMFilterEditorView::maker()
{
    return installedMaker();
}

void TLMFilterEditorView::resizeAnnounced(const QSize &newSize)
{
    // During this call the editor still has its old size to compare with.
    if (willResize)
        willResize(newSize);
    resize(newSize);
}
