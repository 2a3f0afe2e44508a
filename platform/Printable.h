#pragma once
// Text from files and the command line goes into messages on a terminal; these keep it from
// carrying control sequences or hiding characters.
#include <string>
#include <string_view>

namespace bb {

// `s` with every byte or character that does not print as itself escaped: C0 and C1 controls and DEL
// as \xNN (\t, \n, \r by name), invisible format characters (zero-width spaces, bidirectional
// overrides, the byte order mark) as \u{XXXX}, bytes of broken UTF-8 as \xNN. Past 512 bytes only
// the start is shown, followed by the whole length ("... (N bytes)").
std::string printable(std::string_view s);

}  // namespace bb
