// scripts/deps against fake package tools: a PATH holding only bash, grep and stand-ins for id,
// sudo, dpkg-query, apt-get and the probed tools, each logging how it was called.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Fake {
  bool root = true;
  bool sudo = true;
  bool apt = true;            // apt-get and dpkg-query are there
  bool tools = true;          // cmake, g++, make, pkg-config, fc-match run
  bool libsInstalled = true;  // dpkg-query reports every library package installed
  std::string noModules;      // pkg-config modules that pkg-config --exists says are not there
  // Exceptions to libsInstalled: dpkg-query exits 1 for a package named here even while it reports
  // all others installed. With libsInstalled false the list changes nothing.
  std::string notInstalled;   // ... except these (space separated)
  int updateRc = 0, installRc = 0;
  std::string env;  // extra variables for the script
  std::string args;
};

struct Result {
  int code = -1;
  std::string out;  // stdout and stderr together
  std::string log;  // one line per fake call
};

// The temporary stream closes at the end of its statement, so the text is on disk before the file
// is made executable and run.
void script(const fs::path& p, const std::string& body) {
  std::ofstream(p) << "#!/bin/bash\n" << body << "\n";
  fs::permissions(p, fs::perms::owner_all);
}

// Builds a PATH folder from the flags, runs scripts/deps against it through the shell and returns
// exit code, output and log. The process id and the name keep runs apart; a folder left under the
// same name is removed first, so no old log can leak in.
Result runDeps(const Fake& f, const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("bb-deps-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  const fs::path bin = dir / "bin", log = dir / "log";
  fs::create_directories(bin);
  for (const char* real : {"bash", "grep"}) {
    fs::create_symlink(fs::path("/bin") / real, bin / real);
  }
  script(bin / "id", std::string("echo ") + (f.root ? "0" : "1000"));
  if (f.sudo) {
    script(bin / "sudo", "echo \"sudo $*\" >> '" + log.string() + "'; exec \"$@\"");
  }
  if (f.apt) {
    // The package asked about is the last argument. The list is pasted in unquoted so that bash
    // splits it at the spaces; when it is empty the loop runs zero times and libsInstalled alone
    // decides.
    script(bin / "dpkg-query", std::string("pkg=${@: -1}; for n in ") + f.notInstalled +
                                   "; do [ \"$n\" = \"$pkg\" ] && exit 1; done; " +
                                   (f.libsInstalled ? "echo 'install ok installed'" : "exit 1"));
    // An update exits with updateRc, any other subcommand with installRc, so the two steps can
    // fail separately.
    script(bin / "apt-get", "echo \"apt-get $*\" >> '" + log.string() + "'; [ \"$1\" = update ] && exit " +
                                std::to_string(f.updateRc) + "; exit " + std::to_string(f.installRc));
  }
  if (f.tools) {
    for (const char* t : {"cmake", "g++", "make", "fc-match", "msgfmt"}) {
      script(bin / t, "exit 0");
    }
    // The module is the second argument, after --exists. Any module not listed counts as present.
    script(bin / "pkg-config", "for m in " + f.noModules + "; do [ \"$2\" = \"$m\" ] && exit 1; done; exit 0");
  }
  const fs::path out = dir / "out";
  // env -i drops the caller's variables, so a BB_NO_DEPS set outside cannot change a result, and
  // PATH holds nothing but the folder above. f.env lands where env reads assignments; f.args is
  // unquoted and may hold several words.
  const std::string cmd = "env -i PATH='" + bin.string() + "' " + f.env + " /bin/bash '" + std::string(BB_SOURCE_DIR) +
                          "/scripts/deps' " + f.args + " > '" + out.string() + "' 2>&1";
  Result r;
  const int status = std::system(cmd.c_str());
  // A shell ended by a signal has no exit status and gives -1, which no test expects.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A file that was never created reads as an empty string, which is how a run without logged
  // calls gets its empty log.
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.out = slurp(out);
  r.log = slurp(log);
  fs::remove_all(dir);
  return r;
}

bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

TEST(Deps, NothingMissingInstallsNothing) {
  const Result r = runDeps(Fake{}, "none");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.log, "");
}

TEST(Deps, AsRootInstallsOnlyWhatIsMissing) {
  Fake f;
  f.notInstalled = "libbullet-dev libsdl2-dev";
  const Result r = runDeps(f, "root");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r.log, "apt-get update")) << r.log;
  // The newline at the end of the expected text proves that no further package follows these two.
  EXPECT_TRUE(has(r.log, "apt-get install -y -qq --no-install-recommends libbullet-dev libsdl2-dev\n")) << r.log;
  EXPECT_FALSE(has(r.log, "sudo")) << r.log;
}

TEST(Deps, WithoutRootGoesThroughSudo) {
  Fake f;
  f.root = false;
  f.notInstalled = "libepoxy-dev";
  const Result r = runDeps(f, "sudo");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r.log, "sudo apt-get install -y -qq --no-install-recommends libepoxy-dev")) << r.log;
}

TEST(Deps, AToolThatRunsNeedsNoPackage) {
  Fake f;
  f.libsInstalled = true;
  f.notInstalled = "cmake g++";  // dpkg does not know them, but they run (built by hand, say)
  const Result r = runDeps(f, "tool");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.log, "");
  // Now none of the tools run. make and pkg-config are expected too although dpkg-query still
  // reports them installed: for a tool, running is what counts.
  f.tools = false;
  const Result missing = runDeps(f, "tool2");
  EXPECT_TRUE(has(missing.log, "install -y -qq --no-install-recommends cmake g++ make pkg-config")) << missing.log;
}

TEST(Deps, TheTestGroupAddsTheTestTools) {
  Fake f;
  f.args = "test";
  const Result r = runDeps(f, "group");
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* p : {"xvfb", "xdotool", "clang", "desktop-file-utils", "appstream"}) {
    EXPECT_TRUE(has(r.log, p)) << p;
  }
  EXPECT_FALSE(has(r.log, "libbullet-dev")) << "installed already";
}

// One case of the parameterized test. The name becomes both the test's suffix and part of the
// scratch folder, so it must be unique and made of characters googletest accepts in test names.
struct Refusal {
  const char* name;
  Fake fake;
  int code;
  std::vector<std::string> says;
};

// googletest finds this by argument-dependent lookup, so it has to stay in Refusal's namespace;
// otherwise a case would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class DepsRefusal : public ::testing::TestWithParam<Refusal> {};

// Where it cannot install it says what is missing and how to go on, and stops the build.
TEST_P(DepsRefusal, SaysWhatToDo) {
  const Refusal& c = GetParam();
  const Result r = runDeps(c.fake, c.name);
  EXPECT_EQ(r.code, c.code) << r.out;
  for (const std::string& s : c.says) {
    EXPECT_TRUE(has(r.out, s)) << s << " in:\n" << r.out;
  }
}

Fake noSudo() {
  Fake f;
  f.root = false;
  f.sudo = false;
  f.notInstalled = "libbullet-dev";
  return f;
}
// With no dpkg-query to ask, missing libraries show only through pkg-config: the modules bullet
// and sdl2 must come out as libbullet-dev and libsdl2-dev in the message.
Fake noApt() {
  Fake f;
  f.apt = false;
  f.noModules = "bullet sdl2";
  return f;
}
// Both steps fail with 100, but the case expects exit code 1: apt-get's own code is not passed on.
Fake offline() {
  Fake f;
  f.notInstalled = "libglm-dev";
  f.updateRc = 100;
  f.installRc = 100;
  return f;
}
Fake badGroup() {
  Fake f;
  f.args = "desktop";
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepsRefusal,
    ::testing::Values(
        Refusal{"NoSudo", noSudo(), 1, {"libbullet-dev", "as root", "BB_NO_DEPS=1"}},
        Refusal{"NoApt", noApt(), 1, {"not a Debian-like system", "libbullet-dev libsdl2-dev", "BB_NO_DEPS=1"}},
        Refusal{"Offline", offline(), 1, {"apt-get update failed", "could not install libglm-dev", "BB_NO_DEPS=1"}},
        Refusal{"UnknownGroup", badGroup(), 2, {"unknown group 'desktop'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without dpkg the libraries count as there when pkg-config (or their headers) shows them.
TEST(Deps, WithoutAptLibrariesThatAreThereAreEnough) {
  Fake f = noApt();
  f.noModules = "";
  const Result r = runDeps(f, "noapt-ok");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(Deps, NoDepsSkipsEverything) {
  Fake f = noApt();
  // Neither tools nor apt-get exist here, so only the variable can make the run succeed, and it
  // must do so silently.
  f.tools = false;
  f.env = "BB_NO_DEPS=1";
  const Result r = runDeps(f, "skip");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

}  // namespace
