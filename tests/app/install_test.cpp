// The installed game: `cmake --install` puts every file in its freedesktop place and the installed
// binary plays; the .deb holds the same tree, declares what it needs, keeps its debug symbols in a
// -dbgsym package and passes lintian without an error or a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>

#include "tests/support/Cli.h"
#include "tests/support/Process.h"

namespace bb::test {
namespace {

namespace fs = std::filesystem;

// Installs the build into a scratch prefix and plays the installed binary, then packs the .deb and
// reads back its file list and dependencies; both tests check against kInstalled. Commands go
// through run(), whose returned text is printed when a check fails. buildDir() takes the build
// root to be two directories above the tested binary, and both the install and the packaging start
// from there.
fs::path buildDir() { return fs::path(binary()).parent_path().parent_path(); }

// Runs a shell command; its standard output, and its exit code in `code`.
std::string run(const std::string& cmd, int& code) {
  const fs::path out = scratch("install") / "cmd.out";
  // Error output goes into the same file, so a failing tool's messages are in the returned text.
  // The redirection is appended to the command, so in a chain of commands it would cover only the
  // last one.
  code = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
  // std::system returns a wait status, not an exit code: on Linux an exit code of 3 arrives as 768
  // and is unpacked to 3 here. A shell that did not exit normally gives -1.
  code = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  std::ifstream in(out);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string slurpText(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool have(const char* tool) {
  int code = 0;
  run(std::string("command -v ") + tool, code);
  return code == 0;
}

// Paths below the prefix (or the package's /usr).
const char* const kInstalled[] = {
    "games/bounce-brawl",
    "share/applications/org.bouncebrawl.bouncebrawl.desktop",
    "share/metainfo/org.bouncebrawl.bouncebrawl.metainfo.xml",
    "share/icons/hicolor/16x16/apps/bounce-brawl.png",
    "share/icons/hicolor/48x48/apps/bounce-brawl.png",
    "share/icons/hicolor/256x256/apps/bounce-brawl.png",
    "share/icons/hicolor/512x512/apps/bounce-brawl.png",
    "share/icons/hicolor/scalable/apps/bounce-brawl.svg",
    "share/man/man6/bounce-brawl.6.gz",
    "share/doc/bounce-brawl/copyright",
    "share/doc/bounce-brawl/changelog.gz",
};

TEST(Install, EveryFileInItsPlaceAndTheInstalledGamePlays) {
  const fs::path prefix = scratch("install") / "prefix";
  fs::remove_all(prefix);
  int code = 0;
  const std::string log = run("cmake --install '" + buildDir().string() + "' --prefix '" + prefix.string() + "'", code);
  ASSERT_EQ(code, 0) << log;
  for (const char* p : kInstalled) {
    EXPECT_TRUE(fs::is_regular_file(prefix / p)) << p << "\n" << log;
  }
  if (have("desktop-file-validate")) {
    const std::string v = run("desktop-file-validate '" + (prefix / kInstalled[1]).string() + "'", code);
    EXPECT_EQ(code, 0) << v;
  }
  if (have("appstreamcli")) {
    // Pedantic and without a single note: a store shows whatever it finds wanting.
    const std::string v =
        run("appstreamcli validate --pedantic --no-net '" + (prefix / kInstalled[2]).string() + "'", code);
    EXPECT_EQ(code, 0) << v;
    EXPECT_FALSE(std::regex_search(v, std::regex("(^|\n)[EWIP]: "))) << v;
  }
  // Both carry the catalogues' names and summaries.
  const std::string desktop = slurp(prefix / kInstalled[1]), metainfo = slurp(prefix / kInstalled[2]);
  for (const char* line :
       {"Name[ja]=バウンスブロール", "Comment[de]=Schleudere deine Truppe", "GenericName[pt_BR]=", "Keywords[ru]="}) {
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  }
  for (const char* line : {"<name xml:lang=\"ja\">", "<summary xml:lang=\"fr\">", "<summary xml:lang=\"tr\">",
                           "<caption xml:lang=\"de\">", "<lang>ja</lang>", "<lang>pt_BR</lang>"}) {
    EXPECT_NE(metainfo.find(line), std::string::npos) << line;
  }
  const std::string played =
      run("'" + (prefix / kInstalled[0]).string() + "' --headless --seed 3 --autoplay --until 4 --prefs '" +
              (prefix / "prefs.json").string() + "'",
          code);
  EXPECT_EQ(code, 0) << played;
  EXPECT_NE(played.find("outcome:"), std::string::npos) << played;
  fs::remove_all(prefix);
}

// A PNG's size, from its header; 0 x 0 when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') {
    return {0, 0};
  }
  auto be32 = [&](int at) { return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]); };
  return {be32(16), be32(20)};
}

// Every screenshot the metainfo names is in dist/screenshots/ at the size it declares, one of them
// the default, so a store's page never shows a broken or stretched picture.
TEST(Install, TheMetainfoScreenshotsAreInTheTreeAtTheirSizes) {
  const fs::path dist = fs::path(BB_SOURCE_DIR) / "dist";
  const std::string meta = slurpText(dist / "org.bouncebrawl.bouncebrawl.metainfo.xml");
  const std::regex image(R"re(<image type="source" width="(\d+)" height="(\d+)">[^<]*/([^/<]+\.png)</image>)re");
  int shots = 0;
  for (auto m = std::sregex_iterator(meta.begin(), meta.end(), image); m != std::sregex_iterator(); ++m) {
    const fs::path png = dist / "screenshots" / (*m)[3].str();
    EXPECT_EQ(pngSize(png), std::make_pair(std::stoi((*m)[1]), std::stoi((*m)[2]))) << png;
    ++shots;
  }
  EXPECT_GE(shots, 3) << meta;
  EXPECT_NE(meta.find("<screenshot type=\"default\">"), std::string::npos);
}

// The man page and the README give each exit code the same causes.
TEST(Install, TheManPageAndTheReadmeAgreeOnTheExitCodes) {
  const fs::path source(BB_SOURCE_DIR);
  std::string readme = slurpText(source / "README.md"), man = slurpText(source / "dist" / "bounce-brawl.6");
  readme = std::regex_replace(readme.substr(readme.find("Exit codes:")), std::regex("\\s+"), " ");
  man = std::regex_replace(man.substr(man.find(".SH EXIT STATUS")), std::regex("\\s+"), " ");
  struct Code {
    const char* readme;  // where the README's entry for the code starts
    const char* man;     // and the man page's
    std::vector<const char*> causes;
  };
  for (const Code& c : {Code{"0 the run", ".B 0", {"ended as asked"}},
                        Code{"; 1 a", ".B 1", {"scenario step", "screenshot", "written", "pause", "OpenGL", "font"}},
                        Code{"; 2 a", ".B 2", {"bad command line or scenario", "no display"}},
                        Code{"; 128 + N", ".BI 128+", {"signal", "SIGINT and SIGTERM"}}}) {
    const size_t r = readme.find(c.readme), m = man.find(c.man);
    ASSERT_NE(r, std::string::npos) << c.readme;
    ASSERT_NE(m, std::string::npos) << c.man;
    // An entry runs to the next code's.
    const std::string inReadme = readme.substr(r + 3, readme.find("; ", r + 3) - r - 3);
    const std::string inMan = man.substr(m + 3, man.find(".B", m + 3) - m - 3);
    for (const char* cause : c.causes) {
      EXPECT_NE(inReadme.find(cause), std::string::npos) << cause << " in the README's " << inReadme;
      EXPECT_NE(inMan.find(cause), std::string::npos) << cause << " in the man page's " << inMan;
    }
  }
}

TEST(Install, TheDebHoldsTheTreeAndDeclaresItsDependencies) {
  if (!have("cpack") || !have("dpkg-deb") || !have("dpkg-shlibdeps")) {
    GTEST_SKIP() << "needs cpack and dpkg-dev";
  }
  const fs::path out = scratch("install") / "deb";
  fs::remove_all(out);
  int code = 0;
  const std::string log = run(
      "cpack -G DEB --config '" + (buildDir() / "CPackConfig.cmake").string() + "' -B '" + out.string() + "'", code);
  ASSERT_EQ(code, 0) << log;
  fs::path deb, ddeb;
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().extension() == ".deb") {
      deb = e.path();
    } else if (e.path().extension() == ".ddeb") {
      ddeb = e.path();
    }
  }
  ASSERT_FALSE(deb.empty()) << log;
  EXPECT_FALSE(ddeb.empty()) << "no -dbgsym package beside the .deb\n" << log;
  const std::string contents = run("dpkg-deb -c '" + deb.string() + "'", code);
  ASSERT_EQ(code, 0) << contents;
  for (const char* p : kInstalled) {
    EXPECT_NE(contents.find(std::string("./usr/") + p), std::string::npos) << p;
  }
  const std::string depends = run("dpkg-deb -f '" + deb.string() + "' Depends", code);
  for (const char* lib : {"libsdl2", "libbullet", "libepoxy", "libfontconfig", "fonts-dejavu-core"}) {
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in: " << depends;
  }
  // The binary is stripped and its symbols are in the .ddeb: one symbol file, named by build id.
  EXPECT_EQ(run("dpkg-deb -c '" + ddeb.string() + "' | grep -c 'usr/lib/debug/.build-id/.*\\.debug$'", code), "1\n");
  if (have("lintian")) {
    const std::string lint = run("lintian -EvIL +pedantic --tag-display-limit 0 '" + deb.string() + "'", code);
    EXPECT_EQ(lint.find("\nE: "), std::string::npos) << lint;
    EXPECT_EQ(lint.find("\nW: "), std::string::npos) << lint;
    EXPECT_FALSE(lint.starts_with("E: ") || lint.starts_with("W: ")) << lint;
  }
  fs::remove_all(out);
}

}  // namespace
}  // namespace bb::test
