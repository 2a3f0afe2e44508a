#pragma once
// Bad data handed to the renderer (a NaN matrix, a negative width, text the font lacks) is
// replaced by a safe default and reported here: once per kind of problem on stderr, so a bad
// value repeated every frame does not flood the log, and counted so tests can see it.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

namespace bb::render {

class Diagnostics {
 public:
  // `key` names the kind of problem; `message` says what was replaced by what.
  void report(std::string_view key, std::string_view message) {
    ++count_;
    last_ = std::string(message);
    if (seen_.emplace(key).second && echo_) {
      std::fprintf(stderr, "render: %.*s\n", static_cast<int>(message.size()), message.data());
    }
  }
  int count() const { return count_; }
  const std::string& last() const { return last_; }
  void setEcho(bool echo) { echo_ = echo; }

 private:
  std::set<std::string, std::less<>> seen_;
  std::string last_;
  int count_ = 0;
  bool echo_ = true;
};

}  // namespace bb::render
