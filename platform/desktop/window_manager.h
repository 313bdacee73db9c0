#pragma once

class QWidget;

namespace platform {

// What the window manager of an X11 desktop (EWMH) says and does beyond what Qt asks of it. Off
// X11 (the offscreen platform, Wayland) the window manager is left alone. Main thread only.

// Whether the window that has the focus, as the window manager says, is a full-screen window of
// another application. The window manager stacks a focused full-screen window above every other,
// even above windows that are to stay on top.
bool AnotherApplicationsFullScreenWindowIsActive();

// Raises a shown top-level window and gives it the focus, asking the window manager as a pager or
// a task bar does, on the user's behalf: focus-stealing prevention lets such a request through,
// where it may refuse an application's own. Off X11 the window is raised and activated as Qt does.
void BringToTheFrontAsTheUserWould(QWidget& window);

}  // namespace platform
