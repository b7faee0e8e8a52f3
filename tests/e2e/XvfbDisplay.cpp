/*
 * Runs Xvfb, and openbox on request, as child processes and talks to the server over one Xlib
 * connection. Start comes first: it learns the display number through a pipe, then sets the name
 * and the connection that the window calls use without checking. StartWindowManager needs that
 * connection too, since it polls the root window for openbox's announcement. Searches walk the
 * window tree down from the root, whereas FrameRect climbs from a window up to it. Calls that
 * change something end with XSync, so the server has processed the request when they return.
 */
#include "tests/e2e/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>


namespace {

// One colour component of pixel (0-255), given the visual's mask for it.
int Component(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest bit, so the loop below would never find one.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  // Scales the field to the full range whatever its width: with mask 0xF800 the shift is 11 and
  // max is 31, so a field of 31 gives 255 and one of 16 gives 131.
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

XvfbDisplay::~XvfbDisplay() {
  // Clients go before the server: Xlib ends the whole process by default when it finds its
  // connection broken, so ours is closed while Xvfb still runs.
  mWindowManager.Stop();
  if (mDisplay) XCloseDisplay(mDisplay);
  mServer.Stop();
}

std::string XvfbDisplay::FindOpenbox() {
  for (const char* path : {"/usr/bin/openbox", "/usr/local/bin/openbox"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

bool XvfbDisplay::StartWindowManager(const std::string& logPath, std::string* why) {
  const std::string openbox = FindOpenbox();
  if (openbox.empty() || !mDisplay) {
    *why = openbox.empty() ? "openbox is not installed" : "no X server";
    return false;
  }
  if (!mWindowManager.Start({openbox, "--sm-disable"}, {{"DISPLAY", mName}}, logPath)) {
    *why = "cannot run openbox";
    return false;
  }
  // A window manager that runs announces itself on the root window.
  const Atom check = XInternAtom(mDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  // At most 1200 tries 50 ms apart, about a minute of sleeping; the loop ends early once the
  // openbox process has gone.
  for (int attempt = 0; attempt < 1200; ++attempt) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data) == Success &&
                       items > 0;
    if (data) XFree(data);
    if (found) return true;
    if (!mWindowManager.Running()) break;
    usleep(50000);
  }
  *why = "openbox did not start (see " + logPath + ")";
  mWindowManager.Stop();
  return false;
}

std::string XvfbDisplay::FindXvfb() {
  for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

bool XvfbDisplay::Start(const std::string& logPath, std::string* why, QSize screen) {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) {
    *why = "Xvfb is not installed";
    return false;
  }
  // The server writes the display number it found free into the pipe once it
  // accepts connections, so there is neither a guess nor a race.
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return false;
  }
  const bool started = mServer.Start(
      {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
       std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24", "-nolisten", "tcp"}, {},
      logPath, fds[1]);
  // The parent's copy of the write end must go, or a server that dies without writing would never
  // produce an end of file on the pipe and the read below would sit out its whole timeout.
  close(fds[1]);
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  // The 20 seconds apply to each byte, not to the whole number. The digits "1", "2" and a newline
  // make the name ":12"; an end of file or a timeout also stops the loop.
  char c = 0;
  while (started && poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    *why = started ? "Xvfb did not start (see " + logPath + ")" : "cannot run Xvfb";
    mServer.Stop();
    return false;
  }
  mName = ":" + number;
  mDisplay = XOpenDisplay(mName.c_str());
  if (!mDisplay) {
    *why = "cannot connect to Xvfb on " + mName;
    mServer.Stop();
    return false;
  }
  return true;
}

XvfbDisplay::Window XvfbDisplay::FindWindow(const std::string& title) {
  // Depth 3 covers the root's children and two levels below them, enough to reach a program's
  // window inside a frame.
  return FindWindowBelow(DefaultRootWindow(mDisplay), title, 3);
}

std::string XvfbDisplay::TitleOf(Window window) {
  // The UTF-8 title first (a title beyond Latin-1 is only there), else WM_NAME.
  const Atom netName = XInternAtom(mDisplay, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read. A property of another
  // type is not used, and WM_NAME is tried instead.
  if (XGetWindowProperty(mDisplay, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
          Success &&
      data && type == utf8 && format == 8)
    title.assign(reinterpret_cast<const char*>(data), items);
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(mDisplay, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Depth-first search in the server's order, bottom window first, so the lowest match wins among
// equal titles. Each child is compared before its own children, and a branch that is not viewable
// is skipped whole.
XvfbDisplay::Window XvfbDisplay::FindWindowBelow(Window parentWindow, const std::string& title, int depth) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(mDisplay, parentWindow, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(mDisplay, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (TitleOf(children[i]) == title) found = children[i];
    // A window manager's frame holds the program's window.
    if (!found && depth > 1) found = FindWindowBelow(children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

void XvfbDisplay::Move(Window window, int x, int y) {
  XMoveWindow(mDisplay, window, x, y);
  XSync(mDisplay, False);
}

void XvfbDisplay::Raise(Window window) {
  XRaiseWindow(mDisplay, window);
  XSync(mDisplay, False);
}

QImage XvfbDisplay::Grab(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(mDisplay, window, &attributes)) return {};
  // XGetImage needs a viewable window that lies within the screen; the server answers anything
  // else with an error.
  XImage* image = XGetImage(mDisplay, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out.setPixel(x, y, qRgb(Component(pixel, image->red_mask), Component(pixel, image->green_mask),
                              Component(pixel, image->blue_mask)));
    }
  XDestroyImage(image);
  return out;
}

bool XvfbDisplay::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. Success means
  // only that the message was sent: the program may close later or not at all.
  const bool sent = XSendEvent(mDisplay, window, False, NoEventMask, &event) != 0;
  XSync(mDisplay, False);
  return sent;
}

std::vector<XvfbDisplay::Window> XvfbDisplay::StackedWindows() {
  const Atom stacking = XInternAtom(mDisplay, "_NET_CLIENT_LIST_STACKING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  // Without the property the call still succeeds, but with no type and no data, which leaves the
  // list empty.
  if (XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), stacking, 0, 4096, False, XA_WINDOW, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    // Format 32 comes as longs, whatever their size.
    if (type == XA_WINDOW && format == 32) {
      const auto* list = reinterpret_cast<const ::Window*>(data);
      windows.assign(list, list + items);
    }
    XFree(data);
  }
  return windows;
}

QRect XvfbDisplay::FrameRect(Window window) {
  // The frame is the window's ancestor just below the root.
  ::Window top = window;
  // For a program's window inside a frame, the first pass moves top to the frame and the second
  // finds the root above it and stops. An unframed window stops at once, and the root itself has
  // no parent.
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(mDisplay, top, &root, &parent, &children, &count)) return {};
    // The child list is allocated by Xlib on each pass although only the parent is wanted.
    if (children) XFree(children);
    if (!parent || parent == root) break;
    top = parent;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(mDisplay, top, &attributes)) return {};
  // A window manager maps the frame once it has placed it: until then the
  // frame can still stand where it was made.
  if (attributes.map_state != IsViewable) return {};
  // x and y are the outer corner, border included.
  const int border = attributes.border_width;
  // X leaves the border out of width and height: 400 wide with a border of 1 takes up 402 pixels.
  // The position is relative to the parent, which is the root here, so it is a screen position.
  return QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}
