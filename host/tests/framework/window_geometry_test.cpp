/*
 * Runs tables of logical sizes, positions and press points through the window geometry functions
 * and compares the results, or the exact refusal texts, with the expected ones. The checks refuse
 * values outside fixed limits without changing them, while the fitting functions take values
 * within those limits and reduce them to one screen's available area. The last two tests cover
 * decisions made on an open window: which sides a press resizes, and whether the window counts as
 * maximised. No window or display is created, so each row stands alone.
 */
#include "framework/window_geometry.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace nuvik::framework {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a check that only asks "below 1 or above 8192" would accept
// it. The table needs it as well as infinity.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

TEST(WindowGeometry, SizesFromOneTo8192LogicalPixels) {
  struct Case {
    double width;
    double height;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {340, 500, nullptr},
      {1, 1, nullptr},
      {8192, 8192, nullptr},
      {20000, 20000, "window width 20000 is outside 1 to 8192 logical pixels"},
      {1e5, 100, "window width 100000 is outside 1 to 8192 logical pixels"},
      {100, 1e9, "window height 1e+09 is outside 1 to 8192 logical pixels"},
      {1e308, 1e308, "window width 1e+308 is outside 1 to 8192 logical pixels"},
      {0, 100, "window width 0 is outside 1 to 8192 logical pixels"},
      {-5, 100, "window width -5 is outside 1 to 8192 logical pixels"},
      {INF, 100, "window width inf is outside 1 to 8192 logical pixels"},
      {100, NOT_A_NUMBER, "window height nan is outside 1 to 8192 logical pixels"},
  };
  for (const Case& c : cases) {
    const auto checked = check_window_size(c.width, c.height);
    if (c.error == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so the error is read only
      // from a refused size.
      EXPECT_TRUE(checked.ok()) << c.width << "x" << c.height << ": " << checked.error();
    } else {
      // An assertion rather than an expectation, so the test stops before it reads the error of a
      // size that was accepted.
      ASSERT_FALSE(checked.ok()) << c.width << "x" << c.height;
      EXPECT_EQ(checked.error(), c.error);
    }
  }
  // With the third argument true the sizes are checked as a minimum: 0 becomes acceptable, the
  // upper limit stays 8192, and the text says "minimum width".
  EXPECT_TRUE(check_window_size(0, 0, true).ok());
  EXPECT_EQ(check_window_size(1e9, 0, true).error(), "window minimum width 1e+09 is outside 0 to 8192 logical pixels");
}

TEST(WindowGeometry, OptionsOfANewWindowAreCheckedWhole) {
  WindowOptions options;
  EXPECT_TRUE(check_window_options(options).ok());
  // Positions may be negative, unlike sizes: -1920 is inside the range of -8192 to 8192.
  options.x = -1920;
  options.y = 0;
  EXPECT_TRUE(check_window_options(options).ok()) << "a screen left of the primary one";

  // Each change starts from fresh default options, so the changed fields alone can cause the
  // refusal. An accepted change gives an empty string, which matches none of the expected texts.
  const auto refused = [](auto change) {
    WindowOptions changed;
    change(changed);
    const auto checked = check_window_options(changed);
    return checked.ok() ? std::string() : checked.error();
  };
  // Both dimensions are too large, yet only the width is named: the check reports one error, and
  // width comes before height.
  EXPECT_EQ(refused([](WindowOptions& o) { o.width = o.height = 1e9; }),
            "window width 1e+09 is outside 1 to 8192 logical pixels");
  EXPECT_EQ(refused([](WindowOptions& o) { o.min_height = 1e5; }),
            "window minimum height 100000 is outside 0 to 8192 logical pixels");
  // A maximum must be at least 1, whereas a minimum may be 0.
  EXPECT_EQ(refused([](WindowOptions& o) { o.max_width = 0; }),
            "window maximum width 0 is outside 1 to 8192 logical pixels");
  EXPECT_EQ(refused([](WindowOptions& o) { o.x = 1e308; }), "window x 1e+308 is outside -8192 to 8192 logical pixels");
  EXPECT_EQ(refused([](WindowOptions& o) { o.y = -INF; }), "window y -inf is outside -8192 to 8192 logical pixels");
}

// The area of a 1920 by 1080 screen less a 30-pixel panel.
constexpr LogicalSize SCREEN{1920, 1050};

TEST(WindowGeometry, ASizeLargerThanTheScreenGetsTheScreensAvailableArea) {
  struct Case {
    LogicalSize requested;
    LogicalSize fitted;
  };
  // Width and height are limited separately and the proportions are not kept: 3000 by 500 becomes
  // 1920 by 500, and 500 by 1080 loses only its last 30 pixels of height. Fitting never raises a
  // value here, so 0 by 0 stays as it is.
  const Case cases[] = {
      {{340, 500}, {340, 500}},
      {{1920, 1050}, {1920, 1050}},
      {{4096, 4096}, {1920, 1050}},
      {{8192, 8192}, {1920, 1050}},
      {{3000, 500}, {1920, 500}},
      {{500, 1080}, {500, 1050}},
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_to_screen(c.requested, SCREEN), c.fitted) << c.requested.width << "x" << c.requested.height;
  }
  EXPECT_EQ(fit_to_screen({4096, 4096}, {1280, 720}), (LogicalSize{1280, 720})) << "a smaller screen";
}

TEST(WindowGeometry, ANewWindowsSizeAndLimitsAreFittedToTheScreen) {
  WindowOptions options;
  options.width = 4096;
  options.height = 600;
  // Larger than the screen's 1920. If only the width were fitted, the window would keep a minimum
  // above its own size.
  options.min_width = 2000;
  options.min_height = 400;
  options.max_width = 8192;
  options.x = 100;
  const WindowOptions fitted = fit_window_options(options, SCREEN);
  EXPECT_EQ(fitted.width, 1920);
  EXPECT_EQ(fitted.height, 600);
  EXPECT_EQ(fitted.min_width, 1920);
  EXPECT_EQ(fitted.min_height, 400);
  EXPECT_EQ(fitted.max_width, 1920);
  EXPECT_EQ(fitted.max_height, std::nullopt) << "no limit stays no limit";
  EXPECT_EQ(fitted.x, 100) << "the position is the window's own";
}

TEST(WindowGeometry, APressResizesFromTheSidesWithinFivePixelsOfItInTheWindowsOwnCoordinates) {
  constexpr LogicalSize WINDOW{1000, 700};
  constexpr ResizeEdges NONE{};
  constexpr ResizeEdges LEFT{.left = true};
  constexpr ResizeEdges RIGHT{.right = true};
  constexpr ResizeEdges TOP{.top = true};
  constexpr ResizeEdges BOTTOM{.bottom = true};
  struct Case {
    LogicalPoint point;
    ResizeEdges edges;
  };
  // A side counts when the point is less than 5 pixels from the left or top, or at most 5 from the
  // right or bottom. In a 1000 by 700 window x = 4.9 is left and x = 5 is not; x = 995 is right
  // and 994.5 is not. Near a corner both sides are set.
  const Case cases[] = {
      {{500, 350}, NONE},
      // A title bar and the window's left part, wherever the window is on the screen.
      {{300, 20}, NONE},
      {{20, 300}, NONE},
      {{5, 5}, NONE},
      {{994.5, 694.5}, NONE},
      {{0, 350}, LEFT},
      {{4.9, 350}, LEFT},
      {{995, 350}, RIGHT},
      {{999, 350}, RIGHT},
      {{500, 0}, TOP},
      {{500, 4}, TOP},
      {{500, 695}, BOTTOM},
      {{500, 699.5}, BOTTOM},
      {{0, 0}, {.left = true, .top = true}},
      {{999, 0}, {.right = true, .top = true}},
      {{2, 698}, {.left = true, .bottom = true}},
      {{997, 696}, {.right = true, .bottom = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resize_edges_at(c.point, WINDOW), c.edges) << c.point.x << "," << c.point.y;
    EXPECT_EQ(resize_edges_at(c.point, WINDOW).any(), c.edges != NONE) << c.point.x << "," << c.point.y;
  }
}

TEST(WindowGeometry, AWindowIsShownMaximisedOnlyWhenTheWindowSystemSaysSoOfItsOwnOrResizedIt) {
  constexpr LogicalSize NORMAL{1000, 700};
  constexpr LogicalSize FILLING{1920, 1057};
  struct Case {
    bool reported;
    // The window's size when it asked to be maximised, or empty when it made no request.
    std::optional<LogicalSize> asked_at;
    LogicalSize size;
    bool shown;
    const char* what;
  };
  // The report is necessary but not always enough. Without a request of the window's own it is
  // believed at once; after a request it is believed only when the size differs from the one asked
  // at, as 1920 by 1057 does from 1000 by 700. A changed size without the report counts for
  // nothing.
  const Case cases[] = {
      {false, std::nullopt, NORMAL, false, "never maximised"},
      {true, std::nullopt, FILLING, true, "maximised by the window system itself (tiled, a double click on its frame)"},
      {true, NORMAL, NORMAL, false, "a request only echoed: the size it asked at"},
      {true, NORMAL, FILLING, true, "a request applied"},
      {false, NORMAL, NORMAL, false, "a request refused"},
      {false, NORMAL, FILLING, false, "restored by the window system before the size followed"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_maximized(c.reported, c.asked_at, c.size), c.shown) << c.what;
}

}  // namespace
}  // namespace nuvik::framework
