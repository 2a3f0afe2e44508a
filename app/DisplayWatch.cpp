/*
 * Replaces Xlib's two process-wide error handlers with ones that print the reason, close the
 * session and end the process. The constructor puts the session in gWatched, where the handlers
 * find it, and keeps the previous handlers in the object for the destructor to put back. The
 * session must therefore outlive the watch, and watches must not overlap, since they would share
 * that one pointer.
 */
#include "app/DisplayWatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Session.h"

#ifdef BB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace bb {

#ifdef BB_HAVE_X11
namespace {

// Xlib's handlers are per process and take no context.
Session* gWatched = nullptr;

[[noreturn]] void endForDisplay(const std::string& why) {
  std::fprintf(stderr, "bounce-brawl: %s; the run stops here\n", why.c_str());
  if (gWatched) {
    gWatched->close();
  }
  // Null flushes every open output stream. This has to come first because _Exit runs no
  // destructors or atexit handlers and need not flush buffers.
  std::fflush(nullptr);
  std::_Exit(1);
}

int displayLost(Display*) { endForDisplay("lost the connection to the display"); }

int displayRefused(Display* d, XErrorEvent* e) {
  char text[160] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  char request[64];
  std::snprintf(request, sizeof request, "request %d.%d", int(e->request_code), int(e->minor_code));
  endForDisplay(std::string("the display or its OpenGL driver refused a request (") + text + ", " + request + ")");
}

}  // namespace
#endif

DisplayWatch::DisplayWatch(Session& session, const char* driver) {
#ifdef BB_HAVE_X11
  if (!driver || std::strcmp(driver, "x11") != 0) {
    return;
  }
  gWatched = &session;
  oldIo_ = reinterpret_cast<void*>(XSetIOErrorHandler(displayLost));
  oldError_ = reinterpret_cast<void*>(XSetErrorHandler(displayRefused));
  active_ = true;
#else
  (void)session;
  (void)driver;
#endif
}

DisplayWatch::~DisplayWatch() {
#ifdef BB_HAVE_X11
  if (!active_) {
    return;
  }
  XSetIOErrorHandler(reinterpret_cast<XIOErrorHandler>(oldIo_));
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(oldError_));
  gWatched = nullptr;
#endif
}

bool hasWindowManager(SDL_Window* window) {
#ifdef BB_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* d = info.info.x11.display;
    // True means look up only: if the name was never interned on this display, nothing can have
    // set the property.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
      return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A property that does not exist still returns Success, with a count of 0, so the count
    // decides.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) {
      XFree(data);
    }
    return found;
  }
#else
  (void)window;
#endif
  return true;
}

}  // namespace bb
