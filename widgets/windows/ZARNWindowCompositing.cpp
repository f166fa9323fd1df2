// On X11 a compositing manager owns the selection _NET_WM_CM_S0. libxcb is looked up at run time,
// so that the program builds without its headers; where it cannot be loaded nothing composites.

#include "widgets/windows/ZARNWindowCompositing.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// These four structs stand in for libxcb's own types. The order and width of their fields must
// match the library's binary layout, since cookies are passed by value and replies are read
// through pointers.
struct XcbInternAtomCookie
{
    unsigned int sequence;
};
struct XcbInternAtomReply
{
    uint8_t responseType, pad0;
    uint16_t sequence;
    uint32_t length, atom;
};
struct XcbSelectionOwnerCookie
{
    unsigned int sequence;
};
struct XcbSelectionOwnerReply
{
    uint8_t responseType, pad0;
    uint16_t sequence;
    uint32_t length, owner;
};

bool x11HasCompositingManager()
{
    // The interface is null when the application does not run on X11, which ends the check before
    // any library is loaded.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    void *connection = x11 ? static_cast<void *>(x11->connection()) : nullptr;
    if (!connection)
        return false;
    // Being static, the load is tried once; a failure is kept too, and the handle is never closed.
    static void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    using InternAtom = XcbInternAtomCookie (*)(void *, uint8_t, uint16_t, const char *);
    using InternAtomReply = XcbInternAtomReply *(*)(void *, XcbInternAtomCookie, void **);
    using GetSelectionOwner = XcbSelectionOwnerCookie (*)(void *, uint32_t);
    using GetSelectionOwnerReply = XcbSelectionOwnerReply *(*)(void *, XcbSelectionOwnerCookie, void **);
    // The casts hide any mismatch from the compiler, so the signatures must agree with libxcb's.
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(library, "xcb_intern_atom"));
    auto internAtomReply = reinterpret_cast<InternAtomReply>(dlsym(library, "xcb_intern_atom_reply"));
    auto getOwner = reinterpret_cast<GetSelectionOwner>(dlsym(library, "xcb_get_selection_owner"));
    auto getOwnerReply =
        reinterpret_cast<GetSelectionOwnerReply>(dlsym(library, "xcb_get_selection_owner_reply"));
    if (!internAtom || !internAtomReply || !getOwner || !getOwnerReply)
        return false;
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 asks only for an atom that already exists; if no client ever created the name, the
    // reply carries atom 0. Passing null for the error leaves a null reply as the sign of failure.
    XcbInternAtomReply *atom =
        internAtomReply(connection, internAtom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return false;
    const uint32_t selection = atom->atom;
    // The caller owns each reply and releases it with free, so the needed value is copied out
    // first.
    std::free(atom);
    if (!selection)
        return false;
    XcbSelectionOwnerReply *owner = getOwnerReply(connection, getOwner(connection, selection), nullptr);
    if (!owner)
        return false;
    // Owner 0 means that no window holds the selection.
    const bool owned = owner->owner != 0;
    std::free(owner);
    return owned;
}

} // namespace

// The answer is not cached: on X11 each call waits for the server's replies, and so notices a
// manager that started or stopped.
bool ZARNWindowServerIsCompositing()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return x11HasCompositingManager();
    return false;
}
