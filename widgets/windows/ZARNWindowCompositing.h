// Whether the window system composites windows, so that a window may be partly transparent (a
// rounded shape over what lies behind it). Without a compositing manager the transparent parts of
// an X11 window show black, so such windows draw an opaque background instead. Wayland always
// composites; the offscreen platform and others answer no.
#pragma once

bool ZARNWindowServerIsCompositing();
