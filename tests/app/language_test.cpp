// The catalogues against the texts the code marks (gettext's own tools compare them), every text the
// level shows coming from its language's catalogue, and the settings kept between runs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/Languages.h"
#include "flow/Settings.h"
#include "flow/SettingsMenu.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "tests/support/Cli.h"

using namespace bb;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = BB_SOURCE_DIR;

int shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The catalogue file of a language, as built into the program.
fs::path poFile(std::string_view code) { return kSource / "content" / "po" / (std::string(code) + ".po"); }

// Letters of any script; a no-break space (a number's thousands mark or the space before its percent
// sign) is none.
bool hasLetters(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
      ++i;
      continue;
    }
    if (std::isalpha(c) || c >= 0x80) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(Catalogues, EachTranslatesEveryMarkedTextAndNothingElse) {
  const fs::path dir = test::scratch("catalogues");
  std::string files;
  for (const char* folder : {"app", "content", "flow", "launch", "course", "crowds", "ring", "platform"}) {
    for (const auto& f : fs::recursive_directory_iterator(kSource / folder)) {
      if (f.path().extension() == ".cpp" || f.path().extension() == ".h") {
        files += " '" + f.path().string() + "'";
      }
    }
  }
  const fs::path marked = dir / "marked.pot";
  ASSERT_EQ(shell("xgettext --keyword=N_ --language=C++ --from-code=UTF-8 --no-location -o '" + marked.string() + "'" +
                  files),
            0);
  // The desktop entry's and the metainfo's texts, which msgfmt merges into the installed copies.
  const fs::path dist = kSource / "dist";
  ASSERT_EQ(shell("xgettext -j --no-location -o '" + marked.string() + "' '" +
                  (dist / "org.bouncebrawl.bouncebrawl.desktop").string() + "' '" +
                  (dist / "org.bouncebrawl.bouncebrawl.metainfo.xml").string() + "'"),
            0);
  const fs::path pot = kSource / "content" / "po" / "bounce-brawl.pot";
  // The template holds exactly the marked texts: msgcmp reports what its first file lacks.
  EXPECT_EQ(shell("msgcmp --use-untranslated '" + pot.string() + "' '" + marked.string() + "'"), 0)
      << "a text marked with N_ is missing from content/po/bounce-brawl.pot";
  EXPECT_EQ(shell("msgcmp --use-untranslated '" + marked.string() + "' '" + pot.string() + "'"), 0)
      << "content/po/bounce-brawl.pot holds a text no code marks any more";
  for (const LanguageEntry& l : languages()) {
    if (l.po.empty()) {
      continue;  // English: the texts themselves
    }
    const std::string po = poFile(l.code).string();
    SCOPED_TRACE(po);
    EXPECT_EQ(shell("msgfmt --check -o /dev/null '" + po + "'"), 0);
    EXPECT_EQ(shell("msgcmp '" + po + "' '" + pot.string() + "'"), 0) << "a text is untranslated";
    EXPECT_EQ(shell("msgcmp --use-untranslated '" + pot.string() + "' '" + po + "'"), 0) << "a text no code uses";
    const Catalogue c = Catalogue::parse(l.po);
    EXPECT_EQ(c.header("Language"), l.code);
  }
  // msgfmt finds the catalogues for the desktop entry through LINGUAS: it must name them all.
  std::ifstream linguas(kSource / "content" / "po" / "LINGUAS");
  std::vector<std::string> listed;
  for (std::string line; std::getline(linguas, line);) {
    if (!line.empty() && line[0] != '#') {
      listed.push_back(line);
    }
  }
  std::vector<std::string> translated;
  for (const LanguageEntry& l : languages()) {
    if (!l.po.empty()) {
      translated.emplace_back(l.code);
    }
  }
  EXPECT_EQ(listed, translated);
}

TEST(Catalogues, EveryTextTheLevelShowsIsItsLanguagesTranslation) {
  for (size_t i = 0; i < languages().size(); ++i) {
    const LanguageEntry& l = languages()[i];
    SCOPED_TRACE(std::string(l.code));
    Engine e(3);
    useLanguage(e, languages(), int(i));
    registerContent(e);
    e.startScene(kLevelScene);
    e.frame(1.0 / 60);
    const Catalogue& c = e.state<Translation>().catalogue;
    int checked = 0;
    auto check = [&](const std::string& text, const std::string& key, const std::string& where) {
      if (!hasLetters(text)) {
        return;
      }
      for (const LanguageEntry& name : languages()) {
        if (text == name.name) {
          return;  // the language row shows each language in its own words
        }
      }
      ++checked;
      EXPECT_FALSE(key.empty()) << where << " shows \"" << text << "\" from no catalogue";
      EXPECT_TRUE(l.po.empty() || c.has(key)) << where << ": \"" << key << "\" is not translated";
      EXPECT_EQ(text, c.translate(key)) << where;
    };
    for (Text* t : e.scene().componentsOf<Text>(false)) {
      check(t->text, t->key, t->entity().name());
    }
    for (WorldLabel* w : e.scene().componentsOf<WorldLabel>(false)) {
      check(w->text, w->key, w->entity().name());
    }
    EXPECT_GT(checked, 30);
  }
}

TEST(Settings, KeptInThePreferencesAndReadBackNextRun) {
  const fs::path prefs = test::scratch("settings-kept") / "prefs.json";
  const std::string args = "--seed 2 --prefs '" + prefs.string() + "'";
  const auto first = test::runCli(
      "at 4 click Settings\nat 4.1 click Colours\nat 4.2 click Motion\nat 4.3 click TextSize\nat 4.4 click MusicDown\n"
      "at 4.5 click EffectsUp\nat 4.6 click Language\nat 4.7 click Language\nat 5 quit\n",
      args, "settings-kept-1");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto second = test::runCli("at 1 dump\nat 1.1 quit\n", args, "settings-kept-2");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto dumps = second.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const auto& s = dumps[0]["settings"];
  EXPECT_EQ(s["language"], "de");  // two steps on from English
  EXPECT_EQ(s["colourSafe"], true);
  EXPECT_EQ(s["reducedMotion"], true);
  EXPECT_EQ(s["textScale"], 125);
  EXPECT_EQ(s["musicVolume"], 60);
  EXPECT_EQ(s["effectsVolume"], 100);
  EXPECT_EQ(dumps[0]["ui"]["Subtitle"], "WIRF DEIN TEAM IN DEN RING!");
  // --lang shows another language for one run and leaves the kept choice alone.
  const auto third = test::runCli("at 1 dump\nat 1.1 quit\n", args + " --lang ja", "settings-kept-3");
  ASSERT_EQ(third.dumps().size(), 1u);
  EXPECT_EQ(third.dumps()[0]["settings"]["language"], "ja");
  const auto fourth = test::runCli("at 1 dump\nat 1.1 quit\n", args, "settings-kept-4");
  ASSERT_EQ(fourth.dumps().size(), 1u);
  EXPECT_EQ(fourth.dumps()[0]["settings"]["language"], "de");
}

TEST(Settings, OutOfRangeValuesReadAsTheNearestAllowed) {
  const fs::path prefs = test::scratch("settings-range") / "prefs.json";
  std::ofstream(prefs) << R"({"Language": 99, "ColourSafe": 7, "ReducedMotion": -3, "MusicVolume": 400,)"
                       << R"( "EffectsVolume": -20, "TextScale": 999})";
  const auto r = test::runCli("at 1 dump\nat 1.1 quit\n", "--prefs '" + prefs.string() + "'", "settings-range");
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 1u) << r.err;
  const auto& s = dumps[0]["settings"];
  EXPECT_EQ(s["language"], "en");  // not a language: the system's (English under the tests' C locale)
  EXPECT_EQ(s["colourSafe"], true);
  EXPECT_EQ(s["reducedMotion"], false);
  EXPECT_EQ(s["musicVolume"], 100);
  EXPECT_EQ(s["effectsVolume"], 0);
  EXPECT_EQ(s["textScale"], 150);
}

TEST(Settings, LanguageOnTheCommandLineMustBeOneTheGameHas) {
  const auto r = test::runCli("at 1 quit\n", "--lang xx", "settings-lang-bad");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--lang expects one of en, fr, de, es, it, pt_BR, ru, pl, tr, ja, got 'xx'"), std::string::npos)
      << r.err;
}
