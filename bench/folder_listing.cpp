// Tab's work on a large folder: the host's listing of it, the shell's completion over all its
// entries (an empty last part: every name a candidate, sorted for the list) and the list's
// layout on an 80 by 25 screen. Each figure is the best of `runs` runs, in milliseconds.
//
//   folder_listing_bench FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "name_completion.h"
#include "terminal_device.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double BestMilliseconds(int runs, Work work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  const std::string folder = std::string(argv[1]) + "/";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::size_t entries = 0;
  const double listing = BestMilliseconds(runs, [&] {
    const std::optional<std::vector<FolderEntry>> listed = ListHostFolder(folder);
    entries = listed ? listed->size() : 0;
  });
  ShellCompletion completion;
  const double completing = BestMilliseconds(runs, [&] {
    completion = CompleteAsShell(folder, LineRoom{126, 255}, ListHostFolder);
  });
  std::size_t rows = 0;
  const double layout = BestMilliseconds(
      runs, [&] { rows = CandidateListRows(completion.Candidates, 80, 22).size(); });
  std::printf("entries listed: %zu, candidates: %zu, list rows: %zu\n", entries,
              completion.Candidates.size(), rows);
  std::printf("listing: %.1f ms\n", listing);
  std::printf("Tab (listing, candidates sorted): %.1f ms\n", completing);
  std::printf("second Tab's list laid out: %.1f ms\n", layout);
  const double total = completing + layout;
  std::printf("both Tabs: %.1f ms (goal under 250 ms): %s\n", total,
              total < 250 ? "met" : "NOT MET");
  return entries == 0 ? 1 : 0;
}
