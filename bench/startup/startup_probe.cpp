/* Start-up probe: launches a command and reads its own window's pixels every few milliseconds
 * until the window shows more than 16 colours; prints the milliseconds from the launch.
 *
 *   startup-probe [--timeout MS] [--interval MS] [--trace 1] COMMAND [ARGS...]
 *
 * --trace 1 also prints, to stderr, each time the window's colour count changes.
 *
 * The window is the first mapped top-level window whose _NET_WM_PID is the child's (or, for
 * programs that do not set it, the first new mapped top-level window). Its pixels are read with
 * XGetImage from the window itself, not from the screen, so other windows do not count. The
 * child is ended with SIGTERM after the measurement. Exit 1 when no picture came in time. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kEnoughColours = 17, kMaxKnownWindows = 4096 };

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int IgnoreErrors(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e;
    return 0;   /* a window may vanish between the query and the read */
}

static long WindowPid(Display *d, Window w)
{
    static Atom pidAtom = None;
    if (pidAtom == None) pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = (long)*(unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

/* Distinct colours of the window's pixels, counted up to kEnoughColours. */
static int Colours(Display *d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0) return 0;
    XImage *img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long seen[kEnoughColours];
    int n = 0;
    for (int y = 0; y < a.height && n < kEnoughColours; y += 2)
        for (int x = 0; x < a.width && n < kEnoughColours; x += 2) {
            const unsigned long p = XGetPixel(img, x, y);
            int known = 0;
            for (int i = 0; i < n; ++i)
                if (seen[i] == p) { known = 1; break; }
            if (!known) seen[n++] = p;
        }
    XDestroyImage(img);
    return n;
}

int main(int argc, char **argv)
{
    double timeoutMs = 10000, intervalMs = 2;
    int trace = 0, lastColours = -1;
    int first = 1;
    while (first + 1 < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--timeout") == 0) timeoutMs = atof(argv[first + 1]);
        else if (strcmp(argv[first], "--interval") == 0) intervalMs = atof(argv[first + 1]);
        else if (strcmp(argv[first], "--trace") == 0) trace = atoi(argv[first + 1]);
        else break;
        first += 2;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: %s [--timeout MS] [--interval MS] [--trace 1] COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "startup-probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(d);
    /* Windows that were there before the launch are not the child's. */
    Window before[kMaxKnownWindows];
    unsigned nBefore = 0;
    {
        Window r, p, *kids = NULL;
        unsigned n = 0;
        if (XQueryTree(d, root, &r, &p, &kids, &n)) {
            for (unsigned i = 0; i < n && nBefore < kMaxKnownWindows; ++i) before[nBefore++] = kids[i];
            if (kids) XFree(kids);
        }
    }
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        perror("startup-probe: exec");
        _exit(127);
    }
    double mapped = -1, shown = -1;
    while (NowMs() - start < timeoutMs && shown < 0) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "startup-probe: the command ended before it showed a picture\n");
            return 1;
        }
        Window r, p, *kids = NULL;
        unsigned n = 0;
        if (XQueryTree(d, root, &r, &p, &kids, &n)) {
            for (unsigned i = n; i-- > 0 && shown < 0;) {   /* top of the stacking order first */
                int old = 0;
                for (unsigned k = 0; k < nBefore; ++k)
                    if (before[k] == kids[i]) { old = 1; break; }
                if (old) continue;
                const long pid = WindowPid(d, kids[i]);
                if (pid != -1 && pid != (long)child) continue;
                XWindowAttributes a;
                if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
                if (mapped < 0) mapped = NowMs() - start;
                const int colours = Colours(d, kids[i]);
                if (trace && colours != lastColours)
                    fprintf(stderr, "startup-probe: %.1f ms: %d colours\n", NowMs() - start, colours);
                lastColours = colours;
                if (colours >= kEnoughColours) shown = NowMs() - start;
            }
            if (kids) XFree(kids);
        }
        if (shown < 0) {
            struct timespec t = {0, (long)(intervalMs * 1e6)};
            nanosleep(&t, NULL);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(d);
    if (shown < 0) {
        fprintf(stderr, "startup-probe: no picture of more than 16 colours within %.0f ms\n", timeoutMs);
        return 1;
    }
    printf("%.1f ms to the first picture (window mapped at %.1f ms)\n", shown, mapped);
    return 0;
}
