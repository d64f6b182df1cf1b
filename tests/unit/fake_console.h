// A console device made of strings: keys come from `input`, output collects in `output`.
#pragma once

#include <string>
#include <string_view>

#include "console.h"

class FakeConsole final : public ConsoleDevice {
 public:
  explicit FakeConsole(std::string input, bool isTerminal = true)
      : input_(std::move(input)), isTerminal_(isTerminal) {}

  // Bytes run out like a quiet keyboard for a timed wait, like a closed input for an endless one.
  int NextByte(int timeoutMs) override {
    if (position_ < input_.size()) {
      return static_cast<unsigned char>(input_[position_++]);
    }
    return timeoutMs == kWaitForever ? kEndOfInput : kNoByte;
  }
  void Write(std::string_view bytes) override { output.append(bytes); }
  void DiscardInput() override { position_ = input_.size(); }
  bool IsTerminal() const override { return isTerminal_; }

  std::string output;

 private:
  std::string input_;
  std::size_t position_ = 0;
  bool isTerminal_;
};
