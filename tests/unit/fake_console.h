// A console device made of strings: keys come from `input`, output collects in `output`.
//
// Keys can come in bursts, as a person types them: the bytes of one burst arrive at once, and
// between two bursts a timed wait finds nothing (a pause longer than any sequence wait). An ESC
// at the end of a burst is therefore a lone Escape key. Before the bursts named in
// `continuedBefore` the wait reports a continue after a stop (kContinuedSignal), before those in
// `resizedBefore` a resize. The first `typedAhead` bytes count as typed ahead: waiting in the
// terminal when raw mode began. Tab lists the folders in `folders` (any other cannot be listed)
// and completes in the way `completion` names.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

class FakeConsole final : public ConsoleDevice {
 public:
  explicit FakeConsole(std::string input, bool isTerminal = true)
      : FakeConsole(std::vector<std::string>{std::move(input)}, isTerminal) {}
  explicit FakeConsole(std::vector<std::string> bursts, bool isTerminal = true)
      : bursts_(std::move(bursts)), isTerminal_(isTerminal) {}

  // Bytes run out like a quiet keyboard for a timed wait, like a closed input for an endless one.
  int NextByte(int timeoutMs) override {
    while (burst_ < bursts_.size() && position_ == bursts_[burst_].size()) {
      if (burst_ + 1 == bursts_.size()) {
        break;
      }
      ++burst_;
      position_ = 0;
      if (timeoutMs != kWaitForever) {
        return kNoByte;  // the pause between two bursts
      }
    }
    if (burst_ < bursts_.size() && position_ < bursts_[burst_].size()) {
      if (position_ == 0 && continuedBefore.count(burst_) != 0) {
        continuedBefore.erase(burst_);
        return kContinuedSignal;
      }
      if (position_ == 0 && resizedBefore.count(burst_) != 0) {
        columns = resizedBefore[burst_];
        resizedBefore.erase(burst_);
        return kResizedSignal;
      }
      if (position_ == 0) {
        screenBeforeBurst.push_back(output.size());
        writesBeforeBurst.push_back(writes);
      }
      ++given_;
      return static_cast<unsigned char>(bursts_[burst_][position_++]);
    }
    return timeoutMs == kWaitForever ? kEndOfInput : kNoByte;
  }
  bool LastByteTypedAhead() const override { return given_ <= typedAhead; }
  void Write(std::string_view bytes) override {
    output.append(bytes);
    ++writes;
  }
  void DiscardInput() override {
    burst_ = bursts_.size();
    position_ = 0;
  }
  bool IsTerminal() const override { return isTerminal_; }
  int Columns() const override { return columns; }
  int Rows() const override { return rows; }
  TabCompletion NameCompletion() const override { return completion; }
  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) const override {
    const auto found = folders.find(folder);
    if (found == folders.end()) {
      return std::nullopt;
    }
    return found->second;
  }
  KillCharacters LineKillCharacters() const override { return killCharacters; }

  std::string output;
  // For each burst taken, how much of `output` had been written when its first byte was read.
  std::vector<std::size_t> screenBeforeBurst;
  // How many writes there were in all, and before each burst was taken.
  std::size_t writes = 0;
  std::vector<std::size_t> writesBeforeBurst;
  int columns = 80;
  int rows = 25;
  TabCompletion completion = TabCompletion::kShell;
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::set<std::size_t> continuedBefore;
  // Before each burst named here the wait reports a change of the terminal's size, to the width
  // given (kResizedSignal).
  std::map<std::size_t, int> resizedBefore;
  std::size_t typedAhead = 0;
  KillCharacters killCharacters;

 private:
  std::vector<std::string> bursts_;
  std::size_t burst_ = 0;
  std::size_t position_ = 0;
  std::size_t given_ = 0;  // bytes handed out so far
  bool isTerminal_;
};
