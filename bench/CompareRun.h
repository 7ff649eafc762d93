#pragma once

// The part of a comparison benchmark that bench/compare drives. Run as
//   BENCH --side=NAME [--case=VALUE] --steps=N
// a benchmark builds one side, warms it, then runs exactly N steps (or frames) and prints one line
// of key=value figures, e.g. "compare: side=engine case=51 steps=100 allocations=0 ...". The
// script runs each side under callgrind for N and for 1 step and takes the difference, so what
// set-up and warming cost cancels out. Without --side the program is an ordinary Google
// Benchmark program.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/AllocCounter.h"

namespace benchcompare {

struct Request {
  std::string side;
  std::string caseName;  // which variant (a speed, a quality level); empty for the default
  int steps = 1;
};

// The request on the command line, if there is one; removes nothing (Google Benchmark's own
// arguments are not mixed with these).
inline std::optional<Request> ParseRequest(int argc, char** argv) {
  Request request;
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
      if (arg.substr(0, key.size()) == key) return arg.substr(key.size());
      return std::nullopt;
    };
    if (auto v = value("--side=")) {
      request.side = *v;
      any = true;
    } else if (auto c = value("--case=")) {
      request.caseName = *c;
    } else if (auto n = value("--steps=")) {
      request.steps = std::atoi(std::string(*n).c_str());
    }
  }
  if (!any) return std::nullopt;
  if (request.steps < 1) request.steps = 1;
  return request;
}

// Counts the allocations of the measured steps.
class Measure {
 public:
  Measure() = default;
  std::uint64_t Allocations() const { return m_scope.Count(); }
  std::uint64_t OwnAllocations() const { return m_scope.OwnCount(); }

 private:
  testsupport::AllocationScope m_scope;
};

// "compare: side=... case=... steps=... allocations=... own_allocations=..." and any extra
// figures (already formatted as " key=value" pairs).
inline void Report(const Request& request, const Measure& measure, const std::string& extra = {}) {
  std::printf("compare: side=%s case=%s steps=%d allocations=%llu own_allocations=%llu c_counted=%d%s\n",
              request.side.c_str(), request.caseName.empty() ? "-" : request.caseName.c_str(), request.steps,
              static_cast<unsigned long long>(measure.Allocations()),
              static_cast<unsigned long long>(measure.OwnAllocations()),
              testsupport::CountsCAllocations() ? 1 : 0, extra.c_str());
  std::fflush(stdout);
}

}  // namespace benchcompare
