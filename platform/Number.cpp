#include "platform/Number.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace bb {

bool parseFloating(std::string_view text, double& out) {
  // Refuse what strtod takes and from_chars does not: leading space, '+', hex, and an empty text.
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') {
    body.remove_prefix(1);
  }
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.' ||
                        body.front() == 'i' || body.front() == 'I' || body.front() == 'n' || body.front() == 'N')) {
    return false;
  }
  if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    return false;
  }
  const std::string copy(text);  // strtod needs the terminator
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) {
    return false;
  }
  out = d;
  return true;
}

}  // namespace bb
