// The real start-up with a context builder that fails, as a test of the fatal path.
#include "lib/app/run.hpp"

#include <stdexcept>

int main() {
  nuvik::app::run_with([](nuvik::assets::EmbeddedAssets) -> nuvik::app::AppContext {
    throw std::runtime_error("context construction failed on purpose");
  });
}
