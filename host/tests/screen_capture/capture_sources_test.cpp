/*
 * Exercises the step that turns raw capture targets into the sources a user may pick, the lookup
 * of a picked id, and the listing call that joins support check, enumeration and conversion. The
 * first three tests pass hand-made target lists straight to the pure functions, so they need no
 * facility. The last drives the listing through a fake facility whose fields are changed between
 * calls, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include "capture_fakes.hpp"
#include "screen_capture/capture_commands.hpp"
#include "screen_capture/capture_sources.hpp"

namespace nuvik {
namespace {

TEST(CaptureSources, NamesAndFiltersTargetsInEnumerationOrder) {
  const std::vector<CaptureTarget> targets = {
      {TargetKind::display, 65537, "DP-1", 1},
      {TargetKind::display, 65538, "DP-1", 2},
      {TargetKind::display, 7, "", 3},
      {TargetKind::display, 8, " \t\u3000", 4},
      {TargetKind::window, 100, "  ", 5},
      {TargetKind::window, 101, " 记事本 ", 6},
      {TargetKind::window, 102, "\u3000", 7},
      {TargetKind::window, 103, "Editor", 8},
      {TargetKind::window, 104, "", 9},
  };
  const std::vector<CaptureSource> sources = capture_sources_from_targets(targets);
  // Ids keep equal names apart, as with the two DP-1 displays. A display with a blank name stays
  // listed under its number, while a window with a blank title is dropped. A title that is not
  // blank keeps its own spaces, so " 记事本 " is not trimmed.
  const std::vector<std::vector<std::string>> expected = {
      {"display:65537", "整个屏幕 · DP-1", "monitor"},
      {"display:65538", "整个屏幕 · DP-1", "monitor"},
      {"display:7", "整个屏幕 · 显示器 7", "monitor"},
      {"display:8", "整个屏幕 · 显示器 8", "monitor"},
      {"window:101", "窗口 ·  记事本 ", "window"},
      {"window:103", "窗口 · Editor", "window"},
  };
  ASSERT_EQ(sources.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sources[i].id, expected[i][0]);
    EXPECT_EQ(sources[i].name, expected[i][1]);
    EXPECT_EQ(sources[i].kind, expected[i][2]);
  }
}

TEST(CaptureSources, BlankTitlesAreUnicodeWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank_title(""));
  EXPECT_TRUE(is_blank_title(" \t\n\u00A0\u2003\u3000"));
  EXPECT_FALSE(is_blank_title(" a "));
  EXPECT_FALSE(is_blank_title("\u200B"));  // zero-width space is not white space
  // A lone 0xFF byte is not valid UTF-8, and such a title counts as text.
  EXPECT_FALSE(is_blank_title("\xFF"));
}

TEST(CaptureSources, FindComparesSourceIdsAsText) {
  const std::vector<CaptureTarget> targets = {
      {TargetKind::display, 65537, "DP-1", 1},
      {TargetKind::window, 65537, "", 2},
      {TargetKind::window, 65537, "again", 3},
  };
  // The number is not parsed: leading zeros or a trailing space make a different id, though the
  // value would be equal.
  EXPECT_FALSE(find_capture_target(targets, "display:0065537"));
  EXPECT_FALSE(find_capture_target(targets, "display:65537 "));
  EXPECT_FALSE(find_capture_target(targets, "monitor:65537"));
  EXPECT_EQ(find_capture_target(targets, "display:65537")->native_handle, 1u);
  // The blank-titled window is never listed but is found, and the first match wins.
  EXPECT_EQ(find_capture_target(targets, "window:65537")->native_handle, 2u);
}

TEST(CaptureSources, ListRefusesWithoutCaptureSupportOrOnEnumerationFailure) {
  testing::FakeFacility facility;
  facility.is_supported = false;
  auto unsupported = list_capture_sources(facility);
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error(), "此系统不支持原生屏幕捕获");

  facility.is_supported = true;
  facility.enumeration_error = "display gone";
  auto failed = list_capture_sources(facility);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "display gone");

  // An empty list is a success, distinct from the two refusals above.
  facility.enumeration_error.clear();
  auto empty = list_capture_sources(facility);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty());
}

}  // namespace
}  // namespace nuvik
