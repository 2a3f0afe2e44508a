#pragma once
// Translated texts read from a gettext .po file: each msgid (the English text) maps to its msgstr.
// The reader takes what msgfmt takes for plain messages: comments, flags, msgctxt, strings split
// over several lines and C escapes. Untranslated (empty) and fuzzy entries are left out, so they fall
// back to the English text; plural forms are not used by the game and are skipped.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

// Marks an English text as a catalogue message where it is written (xgettext looks for N_); the
// text itself is the message's key, translated where it is shown.
constexpr const char* N_(const char* text) { return text; }

class Catalogue;

// One language the game is translated into: its code ("pt_BR"), its name as its speakers write it,
// and its catalogue's .po text (empty for English, the texts' own language).
struct LanguageEntry {
  std::string_view code;
  std::string_view name;
  std::string_view po;
};

class Catalogue {
 public:
  Catalogue() = default;
  // Parses .po text; problems (a line that is neither a keyword nor a string, a bad escape) are
  // collected with their line numbers and the rest is still read.
  static Catalogue parse(std::string_view po, std::vector<std::string>* problems = nullptr);

  // The translation of `msgid`, or `msgid` itself when the catalogue has none.
  std::string_view translate(std::string_view msgid) const;
  bool has(std::string_view msgid) const { return messages_.find(msgid) != messages_.end(); }
  const std::map<std::string, std::string, std::less<>>& messages() const { return messages_; }
  // Header fields ("Language", ...), from the entry with the empty msgid.
  std::string header(std::string_view field) const;

 private:
  std::map<std::string, std::string, std::less<>> messages_;
  std::string header_;
};

// The language a run shows its texts in, kept as the engine's state.
struct Translation {
  std::string code = "en";
  Catalogue catalogue;
  std::string_view tr(std::string_view msgid) const { return catalogue.translate(msgid); }
};

}  // namespace bb
