// Waiting for a state in tests that run real processes and files: the condition is asked again
// and again until it holds, so a busy machine only makes the test slower, never makes it fail.
#pragma once

#include <chrono>
#include <thread>

namespace krt::testing {

// Long enough for a machine under heavy load; a wait ends as soon as its condition holds, so
// this is only a net against a hang.
inline constexpr std::chrono::seconds kPatience{120};

// Asks `holds` every few milliseconds until it returns true or kPatience has passed; returns
// its last answer.
template <typename Condition>
bool Eventually(Condition holds) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace krt::testing
