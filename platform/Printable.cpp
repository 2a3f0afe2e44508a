#include "platform/Printable.h"

#include <cstdio>
#include <string>

namespace bb {

namespace {

void hexByte(std::string& out, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when it is not one.
size_t decode(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  // Bytes from 0xF5 up fall into the 3-byte case here and are turned away by the next test; 0x80
  // to 0xC1 cannot start a sequence and give 0.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (c >= 0xF5 || n == 0 || i + n > s.size()) {
    return 0;
  }
  cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      return 0;
    }
    cp = cp << 6 | (b(i + k) & 0x3F);
  }
  // Smallest code point that needs n bytes, indexed by n, so overlong forms fail: E0 80 80 gives
  // 0, below 0x800.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

bool invisible(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

std::string printable(std::string_view s) {
  // A message shows the start of a long text and says how long it was: a 15 MB token stays a line.
  constexpr size_t kMaxShown = 512;
  const size_t total = s.size();
  if (total > kMaxShown) {
    size_t cut = kMaxShown;
    while (cut > kMaxShown - 3 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
      --cut;  // not inside a character
    }
    s = s.substr(0, cut);
  }
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '\t') {
        out += "\\t";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c < 0x20 || c == 0x7F) {
        hexByte(out, c);
      } else {
        out += char(c);
      }
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t n = decode(s, i, cp);
    if (n == 0) {
      hexByte(out, c);
      ++i;
    } else if (invisible(cp)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%04X}", unsigned(cp));
      out += buf;
      i += n;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  if (total > s.size()) {
    out += "... (" + std::to_string(total) + " bytes)";
  }
  return out;
}

}  // namespace bb
