#pragma once

// Qt finds the window under the pointer (when a modal window closes, for one) by walking the window tree with
// TranslateCoords requests from the root down, through other clients' windows. The window manager's frame of a
// window that has just closed can vanish between two of those steps: Qt copes with the missing answer, but the
// server's BadWindow error still reaches Qt's connection, which prints it as a fault. While a scope lives, such
// errors of the requests sent on Qt's connection in its lifetime are taken off the connection, and only those.
// The errors come back after their requests, so what takes them stays until the connection has moved past the
// last request of the scope. Without an X11 platform a scope does nothing. GUI thread.

class X11LostWindowScope
{
public:
    X11LostWindowScope();
    ~X11LostWindowScope();
    X11LostWindowScope(const X11LostWindowScope &) = delete;
    X11LostWindowScope &operator=(const X11LostWindowScope &) = delete;

    // Scopes whose errors may still be on their way (for tests).
    static int pendingScopes();

private:
    class Filter;
    Filter *m_filter = nullptr;
};

// A modal window run inside a scope: as it closes, Qt looks for the window under the pointer through the window
// manager's frame of it, which goes at the same time.
template <typename Modal>
int execInLostWindowScope(Modal &modal)
{
    X11LostWindowScope scope;
    return modal.exec();
}
