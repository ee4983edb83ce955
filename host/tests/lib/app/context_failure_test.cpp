#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int exit_code = -1;
  std::string standard_error;
};

Outcome run_probe() {
  const std::string command = std::string(NUVIK_CONTEXT_FAILURE_PROBE) + " 2>&1 1>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Outcome outcome;
  if (pipe == nullptr) return outcome;
  std::array<char, 512> chunk{};
  while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) outcome.standard_error += chunk.data();
  const int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

TEST(StartUp, AFailingContextConstructionExits101WithOneLineBeforeAnyWindow) {
  const Outcome outcome = run_probe();
  EXPECT_EQ(outcome.exit_code, 101);
  // The only output is the one line: no toolkit, web engine or tray output, because
  // nothing after the context thread ran.
  EXPECT_EQ(outcome.standard_error, "the generated application context failed during its creation\n");
}

}  // namespace
