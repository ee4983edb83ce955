// A window of known colours for the browser checks of screen sharing through the real binary:
//   x11_paint_window WIDTH HEIGHT X Y TITLE
// prints "ready WINDOW-ID" once the window is on the screen, then reads commands from
// standard input, answering each with one line: "halves RRGGBB RRGGBB" paints the left and
// the right half ("painted"), "close" destroys the window ("closed"). The end of input
// closes it too.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "x11_test_window.hpp"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: x11_paint_window WIDTH HEIGHT X Y TITLE\n");
    return 2;
  }
  nuvik::testing::X11TestWindow window(std::stoi(argv[1]), std::stoi(argv[2]), argv[5], std::stoi(argv[3]),
                                       std::stoi(argv[4]));
  if (!window.open()) {
    std::fprintf(stderr, "x11_paint_window: no X display\n");
    return 1;
  }
  std::cout << "ready " << window.id() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "halves") {
      std::string left;
      std::string right;
      words >> left >> right;
      window.paint_halves(std::stoul(left, nullptr, 16), std::stoul(right, nullptr, 16));
      std::cout << "painted" << std::endl;
    } else if (command == "close") {
      window.destroy();
      std::cout << "closed" << std::endl;
    } else {
      std::cout << "unknown " << command << std::endl;
    }
  }
  return 0;
}
