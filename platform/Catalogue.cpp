// A line-by-line reader: a keyword line starts a field, string lines after it continue that field,
// and a blank line or the next msgid ends the entry.
#include "platform/Catalogue.h"

#include <cctype>

namespace bb {

namespace {

// Reads the quoted string at the start of `s` into `out`; false on a missing quote or a bad escape.
bool quoted(std::string_view s, std::string& out) {
  if (s.empty() || s.front() != '"') {
    return false;
  }
  // Characters are appended, never cleared first, which is how continuation lines join up; after a
  // failure, `out` keeps what was read before it.
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      // Only whitespace may follow the closing quote.
      for (size_t k = i + 1; k < s.size(); ++k) {
        if (!std::isspace(static_cast<unsigned char>(s[k]))) {
          return false;
        }
      }
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= s.size()) {
      return false;
    }
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
      case '\\':
        out += s[i];
        break;
      default:
        return false;
    }
  }
  return false;
}

// The result is a view into the caller's text. The casts matter because isspace is undefined for
// negative values, which UTF-8 bytes become where char is signed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
    s.remove_prefix(1);
  }
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

Catalogue Catalogue::parse(std::string_view po, std::vector<std::string>* problems) {
  Catalogue c;
  struct Entry {
    std::string context, id, str;
    bool hasId = false, hasStr = false, fuzzy = false, plural = false;
  } e;
  // Where continuation strings go: a member of `e`, or null when they are to be dropped.
  std::string* field = nullptr;
  auto finish = [&] {
    if (e.hasId && !e.fuzzy && !e.plural) {
      if (e.id.empty()) {
        c.header_ = e.str;
      } else if (!e.str.empty()) {
        // A context is joined to the id by byte 4, as gettext does, so "menu" and "Play" make one
        // key distinct from plain "Play". A repeated key keeps the last text.
        c.messages_[e.context.empty() ? e.id : e.context + '\x04' + e.id] = e.str;
      }
    }
    e = Entry{};
    field = nullptr;
  };
  auto problem = [&](int line, const char* what) {
    if (problems) {
      problems->push_back("line " + std::to_string(line) + ": " + what);
    }
  };
  int lineNo = 0;
  size_t pos = 0;
  // A last line without a newline ends at po.size(), which puts `pos` one past it and stops the
  // loop. Text ending in a newline gives one more, empty line.
  while (pos <= po.size()) {
    const size_t end = std::min(po.find('\n', pos), po.size());
    const std::string_view line = trim(po.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty()) {
      finish();
      continue;
    }
    if (line.starts_with("#,")) {
      // Flags stand above their msgid, so after a complete entry they belong to the next one.
      // Finishing first keeps a fuzzy mark off the entry just read.
      if (e.hasStr || e.plural) {
        finish();
      }
      e.fuzzy = e.fuzzy || line.find("fuzzy") != std::string_view::npos;
      continue;
    }
    if (line.front() == '#') {
      continue;
    }
    auto keyword = [&](std::string_view word, std::string* into) {
      // Whitespace must follow the word, so "msgid" does not match "msgid_plural". A malformed
      // string is reported but still counts as the keyword, and the lines after it continue that
      // field.
      if (!line.starts_with(word) || line.size() <= word.size() ||
          !std::isspace(static_cast<unsigned char>(line[word.size()]))) {
        return false;
      }
      field = into;
      if (into && !quoted(trim(line.substr(word.size())), *into)) {
        problem(lineNo, "a keyword is followed by a malformed string");
      }
      return true;
    };
    // A new msgctxt or msgid after a complete entry starts the next entry.
    if ((line.starts_with("msgctxt") || line.starts_with("msgid ")) && (e.hasStr || e.plural)) {
      finish();
    }
    if (keyword("msgctxt", &e.context)) {
      continue;
    }
    if (keyword("msgid", &e.id)) {
      e.hasId = true;
      continue;
    }
    if (keyword("msgstr", &e.str)) {
      e.hasStr = true;
      continue;
    }
    if (line.starts_with("msgid_plural") || line.starts_with("msgstr[")) {
      // The mark makes `finish` drop the whole entry, singular text included, and the null field
      // discards the plural strings' continuation lines.
      e.plural = true;
      field = nullptr;
      continue;
    }
    if (line.front() == '"') {
      // Read into a separate string so that a malformed line adds nothing to the field.
      std::string more;
      if (!quoted(line, more)) {
        problem(lineNo, "a malformed string");
      } else if (field) {
        *field += more;
      }
      continue;
    }
    problem(lineNo, "neither a keyword, a string nor a comment");
  }
  // The text may end without a blank line, leaving the last entry still open.
  finish();
  return c;
}

std::string_view Catalogue::translate(std::string_view msgid) const {
  // The view returned points into this catalogue or, on a miss, into the caller's own text, so it
  // lasts only as long as that does.
  auto it = messages_.find(msgid);
  return it == messages_.end() ? msgid : std::string_view(it->second);
}

std::string Catalogue::header(std::string_view field) const {
  size_t pos = 0;
  while (pos < header_.size()) {
    const size_t end = std::min(header_.find('\n', pos), header_.size());
    const std::string_view line = std::string_view(header_).substr(pos, end - pos);
    // The colon must come right after the name: "Language" finds "pt_BR" in "Language: pt_BR" but
    // passes over "Language-Team: x".
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::string(trim(line.substr(field.size() + 1)));
    }
    pos = end + 1;
  }
  return {};
}

}  // namespace bb
