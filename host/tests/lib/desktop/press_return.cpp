// For the end-to-end save test (web/e2e/host/save-file.spec.ts): waits for a mapped window
// titled argv[1], gives it the keyboard focus and presses Return in it, as a user accepting
// a dialog does. Exits 0 once pressed, 1 when no such window appeared within 10 s.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Windows may vanish while the tree is walked; such errors are not fatal here.
int ignore_error(Display*, XErrorEvent*) { return 0; }

Window find_mapped(Display* display, Window parent, const char* title) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &name) != 0 && std::strcmp(name, title) == 0 &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
      found = children[i];
    }
    if (name != nullptr) XFree(name);
    if (found == 0) found = find_mapped(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

void send_key(Display* display, Window window, int type, long mask) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
  XSendEvent(display, window, True, mask, &event);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  XSetErrorHandler(ignore_error);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Window window = 0;
  while ((window = find_mapped(display, DefaultRootWindow(display), argv[1])) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  send_key(display, window, KeyPress, KeyPressMask);
  send_key(display, window, KeyRelease, KeyReleaseMask);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
