/* window_probe PROGRAM [ARGS...]
   Starts the program and waits until a top-level window titled "Quorvane Deza" of that
   process is mapped on the X display; prints "<pid> <milliseconds>" and exits, leaving
   the program running. Exit status 1 when no such window appears within 20 s. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int is_ours(Display *d, Window w)
{
    char *name = NULL;
    int ok = 0;
    if (XFetchName(d, w, &name) && name) {
        ok = strcmp(name, "Quorvane Deza") == 0;
        XFree(name);
    }
    return ok;
}

static int ignore_errors(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e; /* a window that went away meanwhile */
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: window_probe PROGRAM [ARGS...]\n");
        return 64;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "window_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double t0 = now_ms();
    signal(SIGCHLD, SIG_IGN); /* the program is not waited for */
    pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(d));
        /* The program outlives the probe: keep the caller's pipes free of it. */
        freopen("/dev/null", "r", stdin);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    /* New top-level windows are created as children of the root: watch each for its
       own map (the window manager reparents it first) and its title. */
    struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    while (now_ms() - t0 < 20000) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            Window w = 0;
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                /* It may have been named and mapped before this selection took effect:
                   look at it once now as well. */
                XSelectInput(d, ev.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
                w = ev.xcreatewindow.window;
            } else if (ev.type == MapNotify) {
                w = ev.xmap.window;
            } else if (ev.type == PropertyNotify) {
                w = ev.xproperty.window;
            }
            XWindowAttributes wa;
            if (w && XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable && is_ours(d, w)) {
                printf("%d %.1f\n", (int)pid, now_ms() - t0);
                return 0;
            }
        }
        poll(&pfd, 1, 50);
    }
    fprintf(stderr, "window_probe: no window within 20 s\n");
    return 1;
}
