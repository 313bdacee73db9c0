#pragma once

class QWidget;

namespace platform {

// What the window manager of an X11 desktop (EWMH) says and does beyond what Qt asks of it. Off
// X11 (the offscreen platform, Wayland) the window manager is left alone: nothing is found out of
// sight there and nothing is asked. Main thread only.

// Whether the window that has the focus, as the window manager says, is a full-screen window of
// another application. The window manager stacks a focused full-screen window above every other,
// even above windows that are to stay on top.
bool AnotherApplicationsFullScreenWindowIsActive();

// Raises a shown top-level window and gives it the focus, asking the window manager as a pager or
// a task bar does, on the user's behalf: focus-stealing prevention lets such a request through,
// where it may refuse an application's own. Off X11 the window is raised and activated as Qt does.
void BringToTheFrontAsTheUserWould(QWidget& window);

// Whether the window manager has rolled a shown top-level window up to its title bar (shaded).
bool IsRolledUp(const QWidget& window);
// Asks the window manager, as a pager does, to roll the window down again.
void RollDown(QWidget& window);

// Whether a shown top-level window is on a workspace other than the one shown (a window on every
// workspace is not). The window manager keeps such a window unmapped, and some (Openbox, Fluxbox)
// also mark it iconic, which Qt may take for minimised.
bool IsOnAnotherWorkspace(const QWidget& window);
// Asks the window manager, as a pager does, to move the window to the workspace shown.
void MoveToTheWorkspaceShown(QWidget& window);

}  // namespace platform
