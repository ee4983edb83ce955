/*
 * Captures a monitor or a window of an X server into CPU frames through a shared-memory image.
 * build_capture_stream opens a connection and checks the target; start() then creates the change
 * watch, and next_frame() must come after it. Each round of next_frame() paces itself, waits for a
 * change or for the still-picture refresh, re-arms the watch and calls grab(), which copies the
 * server's pixels and blends in the cursor. The connection, the shared image and the spare buffer
 * are kept from frame to frame, and stop() undoes the watch, the image and the window's
 * redirection.
 */
#include "screen_capture/x11_capture_stream.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "screen_capture/grab_pacing.hpp"
#include "screen_capture/x11_change_watch.hpp"
#include "screen_capture/x11_connection.hpp"

namespace nuvik::x11 {

std::vector<MonitorArea> monitor_areas(Display* display) {
  std::vector<MonitorArea> areas;
  int event_base = 0;
  int error_base = 0;
  // Without RandR the list is empty, and both callers fall back to the root window.
  if (XRRQueryExtension(display, &event_base, &error_base) == False) return areas;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& monitor = monitors[i];
    MonitorArea area;
    // The first output's id is preferred, and the name atom stands in when a monitor has no
    // output. Listing and locating both come through here, so they agree on the id.
    area.id = static_cast<std::uint32_t>(monitor.noutput > 0 ? monitor.outputs[0] : monitor.name);
    if (char* name = XGetAtomName(display, monitor.name)) {
      area.name = name;
      XFree(name);
    }
    area.x = monitor.x;
    area.y = monitor.y;
    area.width = static_cast<unsigned>(monitor.width);
    area.height = static_cast<unsigned>(monitor.height);
    areas.push_back(std::move(area));
  }
  if (monitors != nullptr) XRRFreeMonitors(monitors);
  return areas;
}

namespace {

using Clock = GrabClock;

// An XImage whose pixels live in a shared-memory segment the server writes into.
class ShmImage {
 public:
  ShmImage() = default;
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;
  ~ShmImage() { release(); }

  [[nodiscard]] XImage* get() const { return image_; }
  // Width, height and depth must all match for the segment to be used again; a resized window
  // needs a new one.
  [[nodiscard]] bool fits(unsigned width, unsigned height, int depth) const {
    return image_ != nullptr && static_cast<unsigned>(image_->width) == width &&
           static_cast<unsigned>(image_->height) == height && image_->depth == depth;
  }

  // Works in a fixed order: image header, segment, mapping here, then attaching the server. Each
  // failure after the header goes through fail(), whose release() undoes just the steps that were
  // done.
  Result<Unit> create(Display* display, Visual* visual, int depth, unsigned width, unsigned height) {
    release();
    display_ = display;
    image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_, width, height);
    if (image_ == nullptr) return error("XShmCreateImage 失败");
    // The size comes from the row length Xlib computed, which may include padding: 7680 bytes a
    // row by 1080 rows is 8294400.
    const std::size_t size = static_cast<std::size_t>(image_->bytes_per_line) * height;
    segment_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return fail("shmget 失败");
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // The segment goes away with its last detach, also if this process dies.
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      // shmat reports failure as -1 and not null, so the pointer is cleared to keep release() from
      // detaching it.
      segment_.shmaddr = nullptr;
      return fail("shmat 失败");
    }
    image_->data = segment_.shmaddr;
    segment_.readOnly = False;
    const bool attached = XShmAttach(display, &segment_) != False;
    // The server attaches by the segment's id, so the request has to be handled before the id is
    // marked for removal below.
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) return fail("XShmAttach 失败");
    attached_ = true;
    return Unit{};
  }

  // May be called again at any time: without an image it does nothing, and it leaves the fields as
  // they were at the start.
  void release() {
    if (image_ == nullptr) return;
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    // The pixels live in the segment that was just unmapped, so the image must not keep a pointer
    // to them when it is destroyed.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    attached_ = false;
    segment_ = {};
  }

 private:
  Result<Unit> fail(const char* message) {
    release();
    return error(message);
  }

  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

// The masks come from the visual: XShmGetImage clears the image's own masks when it
// reads a pixmap, which has no visual.
bool is_bgra(const XImage& image, const Visual& visual) {
  // With the low byte first, a blue mask of 0xFF puts blue at byte 0, green at 1 and red at 2,
  // which is BGRA order. Any other layout is reported as FramePixelFormat::other.
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && visual.red_mask == 0xFF0000 &&
         visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF;
}

// Composites the cursor image (premultiplied ARGB) onto the frame, whose top-left
// corner is at (origin_x, origin_y) on the root.
void draw_cursor(Display* display, CapturedFrame& frame, int origin_x, int origin_y) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return;
  // Rows may be padded, so the stride is derived from the buffer and not from the width. The
  // frame's height must not be 0.
  const std::size_t stride = frame.pixels.size() / frame.height;
  // The reported position is that of the hotspot: x 500 with a hotspot of 4 and an origin of 100
  // puts the image's left edge at 396.
  const int left = cursor->x - cursor->xhot - origin_x;
  const int top = cursor->y - cursor->yhot - origin_y;
  for (int cy = 0; cy < cursor->height; ++cy) {
    const int y = top + cy;
    // The cursor may hang over an edge or be elsewhere on the root, so each row and column is
    // clipped to the frame.
    if (y < 0 || y >= static_cast<int>(frame.height)) continue;
    for (int cx = 0; cx < cursor->width; ++cx) {
      const int x = left + cx;
      if (x < 0 || x >= static_cast<int>(frame.width)) continue;
      // XFixes gives one pixel per unsigned long, which may be 64 bits wide; the ARGB value is in
      // the low 32.
      const auto argb = static_cast<std::uint32_t>(cursor->pixels[cy * cursor->width + cx]);
      const std::uint32_t alpha = argb >> 24;
      if (alpha == 0) continue;
      std::uint8_t* pixel = frame.pixels.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t source = (argb >> (8 * channel)) & 0xFF;
        // The source is already multiplied by alpha, so only the frame's part is scaled: source
        // 64, alpha 128 and pixel 200 give 64 + 200 * 127 / 255 = 163. The cap keeps rounding or
        // odd cursor data from wrapping the byte.
        pixel[channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, source + pixel[channel] * (255 - alpha) / 255));
      }
    }
  }
  XFree(cursor);
}

class X11CaptureStream final : public CaptureStream {
 public:
  // The interval is a whole number of microseconds, 33333 at 30 frames a second; a rate of 0
  // counts as 1, which avoids a division by zero.
  X11CaptureStream(DisplayPtr display, const CaptureTarget& target, const CaptureSettings& settings)
      : display_(std::move(display)),
        kind_(target.kind),
        window_(static_cast<Window>(target.native_handle)),
        interval_(std::chrono::microseconds(1'000'000 / std::max<std::uint32_t>(1, settings.frames_per_second))),
        draw_cursor_(settings.draw_cursor) {
    Display* d = display_.get();
    int event_base = 0;
    int error_base = 0;
    has_cursor_image_ = draw_cursor_ && XFixesQueryExtension(d, &event_base, &error_base) != False;
    if (kind_ == TargetKind::window) {
      int major = 0;
      int minor = 0;
      // Redirection gives the window's own pixels even where other windows cover it.
      composited_ = XCompositeQueryExtension(d, &event_base, &error_base) != False &&
                    XCompositeQueryVersion(d, &major, &minor) != 0 && (major > 0 || minor >= 2);
      // Automatic redirection gives the window an off-screen pixmap while the server keeps drawing
      // it on the screen. stop() takes it back.
      if (composited_) XCompositeRedirectWindow(d, window_, CompositeRedirectAutomatic);
    }
  }

  // Needed for display targets before start(): it replaces the handle in window_ with the root and
  // sets the area that grab() reads.
  Result<Unit> locate_display(std::uint32_t id) {
    Display* d = display_.get();
    window_ = DefaultRootWindow(d);
    for (const MonitorArea& area : monitor_areas(d)) {
      if (area.id != id) continue;
      area_ = area;
      return Unit{};
    }
    // An id that matches no monitor is accepted only if it is the root's own, the fallback target
    // that covers the whole screen; otherwise the monitor has gone since the listing.
    if (id != static_cast<std::uint32_t>(window_)) return error("显示器已断开");
    area_.width = static_cast<unsigned>(DisplayWidth(d, DefaultScreen(d)));
    area_.height = static_cast<unsigned>(DisplayHeight(d, DefaultScreen(d)));
    return Unit{};
  }

  Result<Unit> check_window() {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_.get(), window_, &attributes) == 0) return error("窗口已关闭");
    return Unit{};
  }

  // Creates the watch that next_frame() uses without a null check. Setting the due time to now
  // lets the first grab go without a pause.
  void start() override {
    next_frame_at_ = Clock::now();
    watch_ = std::make_unique<ChangeWatch>(display_.get(), window_, has_cursor_image_);
  }

  // At most one frame of a changed picture per interval, and of a picture that has not changed
  // one every kStillRefresh; a change is grabbed at once.
  Result<DeliveredFrame> next_frame(const std::atomic<bool>& cancel) override {
    while (true) {
      if (!sleep_until(next_frame_at_, cancel)) return error("捕获已取消");
      bool changed = false;
      // Each wait lasts at most one interval, 33 ms at 30 frames a second, so the cancel flag and
      // the refresh time are looked at between waits.
      while (!(changed = watch_->wait_for_change(std::chrono::duration_cast<std::chrono::milliseconds>(interval_)))) {
        if (cancel.load()) return error("捕获已取消");
        if (Clock::now() - last_grab_at_ >= kStillRefresh) break;
      }
      // Re-armed before the grab and not after, so a change that comes while the pixels are being
      // copied counts for the next round.
      watch_->rearm();
      const auto now = Clock::now();
      last_grab_at_ = now;
      next_frame_at_ = next_grab_allowed(next_frame_at_, now, interval_, changed);
      auto grabbed = grab();
      if (!grabbed) return error(grabbed.error());
      // An empty result means the window is not viewable, so the loop goes on: the call blocks
      // until there is a frame, an error or a cancel.
      if (grabbed.value()) {
        // Marks a frame that was due for the refresh although no change had been reported.
        grabbed.value()->frame.still = !changed;
        return std::move(*grabbed.value());
      }
    }
  }

  // Takes back a consumed frame's buffer; the next grab fills it and needs no new allocation if it
  // is large enough.
  void reuse(std::vector<std::uint8_t> pixels) override { spare_ = std::move(pixels); }

  // The watch and the image go first, while the connection is open. Clearing composited_ keeps a
  // second stop() from undoing the redirection twice, and XSync makes sure the server has handled
  // it all on return.
  void stop() override {
    watch_.reset();
    image_.release();
    if (composited_) XCompositeUnredirectWindow(display_.get(), window_, CompositeRedirectAutomatic);
    composited_ = false;
    XSync(display_.get(), False);
  }

  ~X11CaptureStream() override { image_.release(); }
  X11CaptureStream(const X11CaptureStream&) = delete;
  X11CaptureStream& operator=(const X11CaptureStream&) = delete;

 private:
  // Sleeps in slices of at most 10 ms, so a cancel is noticed soon even with a long interval. The
  // flag is read before the clock, so a cancel wins over a due frame.
  static bool sleep_until(Clock::time_point when, const std::atomic<bool>& cancel) {
    constexpr auto kSlice = std::chrono::milliseconds(10);
    while (true) {
      if (cancel.load()) return false;
      const auto now = Clock::now();
      if (now >= when) return true;
      std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, when - now));
    }
  }

  // A frame, none while a window is not viewable (it delivers no frames then), or an
  // error once the window is gone.
  Result<std::optional<DeliveredFrame>> grab() {
    Display* d = display_.get();
    // These defaults serve a display: the root window is read at the monitor's offset. The window
    // branch below replaces them.
    Drawable source = window_;
    int source_x = area_.x;
    int source_y = area_.y;
    unsigned width = area_.width;
    unsigned height = area_.height;
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    int depth = DefaultDepth(d, DefaultScreen(d));
    Pixmap pixmap = None;
    int origin_x = area_.x;
    int origin_y = area_.y;
    if (kind_ == TargetKind::window) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(d, window_, &attributes) == 0) return error("窗口已关闭");
      if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) {
        return std::optional<DeliveredFrame>();
      }
      width = static_cast<unsigned>(attributes.width);
      height = static_cast<unsigned>(attributes.height);
      if (attributes.visual != nullptr) visual = attributes.visual;
      depth = attributes.depth;
      source_x = 0;
      source_y = 0;
      if (composited_) {
        // Named afresh for each grab, because a window gets a new pixmap when it is resized or
        // mapped again. It is freed right after the copy, also on the failure paths.
        pixmap = XCompositeNameWindowPixmap(d, window_);
        source = pixmap;
        // The pixmap includes the window's border, so the content starts one border width in from
        // the top and the left.
        source_x = attributes.border_width;
        source_y = attributes.border_width;
      }
      Window child = None;
      // The cursor's position is relative to the root, so draw_cursor needs to know where the
      // window's content starts there.
      XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &origin_x, &origin_y, &child);
    }
    // Usually the image still fits; a new segment is made only for the first frame or after the
    // size or depth changed.
    if (!image_.fits(width, height, depth)) {
      if (auto created = image_.create(d, visual, depth, width, height); !created) {
        if (pixmap != None) XFreePixmap(d, pixmap);
        return error(created.error());
      }
    }
    const bool got = XShmGetImage(d, source, image_.get(), source_x, source_y, AllPlanes) != False;
    if (pixmap != None) XFreePixmap(d, pixmap);
    if (!got) {
      // Unmapped or closed between the two requests: the next round tells which.
      if (kind_ == TargetKind::window) {
        // A window that is gone ends the capture with an error, while one that still exists is
        // just skipped for this round.
        if (auto alive = check_window(); !alive) return error(alive.error());
        return std::optional<DeliveredFrame>();
      }
      return error("XShmGetImage 失败");
    }

    const XImage& image = *image_.get();
    DeliveredFrame delivered;
    delivered.format = is_bgra(image, *visual) ? FramePixelFormat::bgra8 : FramePixelFormat::other;
    delivered.frame.width = width;
    delivered.frame.height = height;
    const std::size_t size = static_cast<std::size_t>(image.bytes_per_line) * height;
    delivered.frame.pixels = std::move(spare_);
    // The rows are copied with their padding, so the buffer can be longer than width * 4 * height.
    // assign() keeps the spare buffer's capacity where that is enough.
    delivered.frame.pixels.assign(image.data, image.data + size);
    // The blend works on BGRA bytes, so a frame in another format goes out without the cursor.
    if (has_cursor_image_ && delivered.format == FramePixelFormat::bgra8) {
      draw_cursor(d, delivered.frame, origin_x, origin_y);
    }
    return std::optional<DeliveredFrame>(std::move(delivered));
  }

  // Declared first and so destroyed last: the watch and the image below use this connection, which
  // must still be open when they go.
  DisplayPtr display_;
  TargetKind kind_;
  Window window_;
  MonitorArea area_;
  Clock::duration interval_;
  bool draw_cursor_;
  bool has_cursor_image_ = false;
  bool composited_ = false;
  Clock::time_point next_frame_at_{};
  Clock::time_point last_grab_at_{};
  std::unique_ptr<ChangeWatch> watch_;
  ShmImage image_;
  std::vector<std::uint8_t> spare_;
};

}  // namespace

Result<std::unique_ptr<CaptureStream>> build_capture_stream(const CaptureTarget& target,
                                                            const CaptureSettings& settings) {
  auto display = open_display();
  if (!display) return error(display.error());
  if (XShmQueryExtension(display.value().get()) == False) return error("X 服务器不支持 MIT-SHM");
  if (target.kind == TargetKind::window) {
    XWindowAttributes attributes{};
    // Checked before the stream is built, because its constructor already sends a redirect request
    // for the window.
    if (XGetWindowAttributes(display.value().get(), static_cast<Window>(target.native_handle), &attributes) == 0) {
      return error("窗口已关闭");
    }
  }
  auto stream = std::make_unique<X11CaptureStream>(std::move(display).value(), target, settings);
  if (target.kind == TargetKind::display) {
    // The stream's area is empty until this succeeds; on failure the stream goes away and its
    // connection closes with it.
    if (auto located = stream->locate_display(target.id); !located) return error(located.error());
  }
  return std::unique_ptr<CaptureStream>(std::move(stream));
}

}  // namespace nuvik::x11
