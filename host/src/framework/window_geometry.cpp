/*
 * Checks and fits window geometry by plain arithmetic on logical pixels, keeping no state.
 * Checking comes before fitting: check_window_options refuses values out of range, NaN included,
 * while fit_window_options only shrinks what passed and reports no error.
 */
#include "framework/window_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace nuvik::framework {
namespace {

std::string number_text(double value) {
  std::ostringstream text;
  // Default formatting keeps six significant digits, so 1e9 reads "1e+09".
  text << value;
  return text.str();
}

// NaN fails both comparisons, infinities the bounds.
Result<Unit> check(const char* name, double value, double least, double most) {
  if (value >= least && value <= most) return Unit{};
  return error(std::string(name) + " " + number_text(value) + " is outside " + number_text(least) + " to " +
               number_text(most) + " logical pixels");
}

Result<Unit> check_optional(const char* name, const std::optional<double>& value, double least, double most) {
  return value ? check(name, *value, least, most) : Result<Unit>(Unit{});
}

}  // namespace

Result<Unit> check_window_size(double width, double height, bool minimum) {
  const double least = minimum ? 0 : 1;
  auto checked = check(minimum ? "window minimum width" : "window width", width, least, MAX_WINDOW_EXTENT);
  if (!checked) return checked;
  return check(minimum ? "window minimum height" : "window height", height, least, MAX_WINDOW_EXTENT);
}

LogicalSize fit_to_screen(LogicalSize requested, LogicalSize available) {
  return {std::min(requested.width, available.width), std::min(requested.height, available.height)};
}

WindowOptions fit_window_options(WindowOptions options, LogicalSize available) {
  const LogicalSize size = fit_to_screen({options.width, options.height}, available);
  options.width = size.width;
  options.height = size.height;
  const auto fit = [](std::optional<double>& side, double most) {
    if (side) side = std::min(*side, most);
  };
  // Capping both limits at one value keeps their order: on a screen 1920 wide, a minimum of 2000
  // and a maximum of 3000 both become 1920. An absent limit stays absent.
  fit(options.min_width, available.width);
  fit(options.min_height, available.height);
  fit(options.max_width, available.width);
  fit(options.max_height, available.height);
  return options;
}

ResizeEdges resize_edges_at(LogicalPoint point, LogicalSize size) {
  // In a window 800 wide, x below 5 is left and x from 795 is right; "<" here and "<=" there give
  // each side five whole pixels.
  return {
      .left = point.x < RESIZE_BORDER,
      .right = size.width - point.x <= RESIZE_BORDER,
      .top = point.y < RESIZE_BORDER,
      .bottom = size.height - point.y <= RESIZE_BORDER,
  };
}

bool shown_maximized(bool reported, const std::optional<LogicalSize>& asked_at, LogicalSize size) {
  // An empty asked_at differs from every size, so the report then decides alone.
  return reported && asked_at != size;
}

Result<Unit> check_window_options(const WindowOptions& options) {
  const Result<Unit> checks[] = {
      check_window_size(options.width, options.height),
      check_window_size(options.min_width.value_or(0), options.min_height.value_or(0), true),
      check_optional("window maximum width", options.max_width, 1, MAX_WINDOW_EXTENT),
      check_optional("window maximum height", options.max_height, 1, MAX_WINDOW_EXTENT),
      check_optional("window x", options.x, -MAX_WINDOW_EXTENT, MAX_WINDOW_EXTENT),
      check_optional("window y", options.y, -MAX_WINDOW_EXTENT, MAX_WINDOW_EXTENT),
  };
  // The checks have all run by now; the first failure in array order is the one returned.
  for (const auto& checked : checks) {
    if (!checked) return checked;
  }
  return Unit{};
}

}  // namespace nuvik::framework
