/*
 * Checks that integers stored through Prefs survive reopening, damaged text, failing system calls,
 * a full disk, killed processes and several writers at once. The file tests share a fixture with a
 * temporary folder: they put raw text at the prefs path, open a Prefs on it, then judge the result
 * through a second Prefs or by looking at the folder itself. A text that fails to load is left
 * alone by the read and set aside under a ".bad" name by the next write. The process tests fork
 * children that leave through _exit or a kill, so the parent's fixture and test state are not torn
 * down in a child.
 */
#include "platform/Prefs.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using bb::Prefs;

namespace {

struct PrefsFixture : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("bb-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The "sub" folder is not created here, so a test that calls neither put() nor
    // create_directories also checks that the first write makes the missing folders.
    file = dir / "sub" / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that cannot be opened reads as "", the same as an empty one, so tests that care about
  // the difference also ask fs::exists.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before a Prefs opens it.
    std::ofstream(file) << text;
  }
  // Names in the prefs folder.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(file.parent_path())) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(PrefsFixture, AbsentKeyReadsZeroAndValuesPersist) {
  {
    // The first instance ends with this block, so the value seen afterwards can only have come
    // from the disk.
    Prefs p(file);
    EXPECT_EQ(p.getInt("LevelCount"), 0);
    EXPECT_TRUE(p.setInt("LevelCount", 7));
  }
  Prefs again(file);
  EXPECT_EQ(again.getInt("LevelCount"), 7);
  // The exact listing also rules out a leftover temporary or a needless ".bad" copy.
  EXPECT_EQ(listing(), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsFixture, CorruptFileReadsEmptyAndIsKeptBeforeTheFirstWrite) {
  // Text that is not JSON, valid JSON whose top level is not an object, and no text at all are
  // treated alike as a failed load.
  const char* bad[] = {"{not json", "[1,2]", ""};
  for (const char* text : bad) {
    // A copy from the previous round would push this one to the next free name, and the check on
    // ".bad" would read the wrong text.
    fs::remove(file.string() + ".bad");
    put(text);
    Prefs p(file);
    EXPECT_TRUE(p.loadFailed()) << text;
    EXPECT_EQ(p.getInt("LevelCount"), 0);
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));  // nothing moved by a read
    ASSERT_TRUE(p.setInt("LevelCount", 2));
    EXPECT_EQ(read(file.string() + ".bad"), text);
    EXPECT_EQ(Prefs(file).getInt("LevelCount"), 2);
  }
}

// A damaged file still gives what can be read of it, key by key; the whole text is kept beside.
TEST_F(PrefsFixture, DamagedFileGivesEveryTopLevelIntegerStillInIt) {
  // A number counts only if something after it shows where it ends. In "cut inside a number" the
  // final 2 could be the start of 25, so Stars.3 is dropped, while the 7 is closed by its comma.
  // Pairs inside nested objects or inside strings are passed over, and scanning resumes after
  // them.
  struct Case {
    const char* name;
    const char* text;
    std::map<std::string, int, std::less<>> want;
  } cases[] = {
      {"cut short", R"({"LevelCount": 7, "Stars.3": 2, "Sta)", {{"LevelCount", 7}, {"Stars.3", 2}}},
      {"cut inside a number", R"({"LevelCount": 7, "Stars.3": 2)", {{"LevelCount", 7}}},
      {"trailing comma", R"({"LevelCount": 7, "Look.Hat": 3,})", {{"LevelCount", 7}, {"Look.Hat", 3}}},
      {"garbage between", R"({"LevelCount": 7, ?!? "Version": 2})", {{"LevelCount", 7}, {"Version", 2}}},
      {"nested values are not top-level", R"({"a": {"b": 1, "c": [2]}, "d": 4, "x)", {{"d", 4}}},
      {"strings that look like pairs", R"({"s": "\"k\": 5", "k2": 6 bad)", {{"k2", 6}}},
      {"fractions and overflow are not integers",
       R"({"f": 1.5, "e": 1e3, "big": 99999999999, "n": -3 ]])",
       {{"n", -3}}},
      {"no opening brace", R"("LevelCount": 12})", {{"LevelCount", 12}}},
      {"later pair wins", R"({"k": 1, "k": 2, "z)", {{"k", 2}}},
      {"nothing readable", "\x01\x02{{{", {}},
  };
  for (const Case& c : cases) {
    fs::remove(file.string() + ".bad");
    put(c.text);
    ::testing::internal::CaptureStderr();
    Prefs p(file);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(p.loadFailed()) << c.name;
    EXPECT_EQ(p.entries(), c.want) << c.name;
    ASSERT_TRUE(p.setInt("New", 1)) << c.name;
    EXPECT_EQ(read(file.string() + ".bad"), c.text) << c.name;
    // The next write must carry the rescued keys along: the file then holds what was recovered
    // plus the new key, not the new key alone.
    auto after = c.want;
    after["New"] = 1;
    EXPECT_EQ(Prefs(file).entries(), after) << c.name;
  }
}

// Values that are not integers read as absent but survive every write, and several keys land in one.
TEST_F(PrefsFixture, ValuesThatAreNotIntegersAreKeptAsTheyStand) {
  put(R"({"Lang": "ja", "List": [1, {"x": 2}], "Half": 0.5, "LevelCount": 3})");
  ::testing::internal::CaptureStderr();
  Prefs p(file);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(p.loadFailed());
  EXPECT_FALSE(p.hasKey("Lang"));
  std::vector<std::string> calls;
  // The injector is asked before each system call by name: 0 lets the call go ahead, an errno
  // value makes it fail. Here it only records the names.
  p.setFaultInjector([&](std::string_view c) {
    calls.emplace_back(c);
    return 0;
  });
  ASSERT_TRUE(p.setInts({{"LevelCount", 4}, {"Half", 1}, {"Version", 2}}));
  // A single rename means that the three keys became visible together, so no reader could see some
  // of them without the others.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 1);
  const auto j = nlohmann::json::parse(read(file));
  // Half turns from 0.5 into 1 because it was set explicitly; the string and the list were not
  // named and come through unchanged.
  EXPECT_EQ(j, nlohmann::json::parse(R"({"Lang": "ja", "List": [1, {"x": 2}], "Half": 1, "LevelCount": 4,
                                         "Version": 2})"));
  EXPECT_FALSE(fs::exists(file.string() + ".bad"));
}

TEST_F(PrefsFixture, EarlierCorruptCopiesAreNeverWrittenOverAndTheMessageNamesTheNewOne) {
  fs::create_directories(file.parent_path());
  std::ofstream(file.string() + ".bad") << "first";
  // With ".bad" taken by a file and ".bad.1" by a folder, the search for a free name has to go on
  // to ".bad.2".
  fs::create_directories(file.string() + ".bad.1/inside");  // a non-empty folder in the way
  put("second");
  Prefs p(file);
  ::testing::internal::CaptureStderr();
  // Capturing starts after the constructor, so the message checked below was printed by the write
  // that moved the text.
  ASSERT_TRUE(p.setInt("LevelCount", 3));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read(file.string() + ".bad"), "first");
  EXPECT_TRUE(fs::exists(file.string() + ".bad.1/inside"));
  EXPECT_EQ(read(file.string() + ".bad.2"), "second");
  EXPECT_NE(err.find("kept the unreadable preferences as " + file.string() + ".bad.2"), std::string::npos) << err;
  EXPECT_EQ(Prefs(file).getInt("LevelCount"), 3);
}

TEST_F(PrefsFixture, OnlyThirtyTwoBitIntegersAreTakenWithoutWrapping) {
  // The values sit on both sides of each limit, where a narrowing cast would do harm:
  // 18446744073709551615 is 2^64 - 1, whose low 32 bits read as -1, and 18446744071562067968 is
  // 2^64 - 2^31, whose low 32 bits read as INT32_MIN.
  struct Case {
    const char* text;
    bool taken;
    int value;
  } cases[] = {
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"-5", true, -5},  // a negative counter written by hand stays
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"18446744073709551615", false, 0},  // wrapped to -1 once
      {"18446744071562067968", false, 0},  // wrapped to INT32_MIN once
      {"99999999999999999999999", false, 0},
      {"1e3", false, 0},
      {"\"7\"", false, 0},
  };
  for (const Case& c : cases) {
    put(std::string(R"({"Other": 3, "LevelCount": )") + c.text + "}");
    Prefs p(file);
    // An unusable value makes only its own key absent. The load still counts as good, and the
    // neighbouring key keeps its 3.
    EXPECT_FALSE(p.loadFailed()) << c.text;
    EXPECT_EQ(p.hasKey("LevelCount"), c.taken) << c.text;
    EXPECT_EQ(p.getInt("LevelCount"), c.value) << c.text;
    EXPECT_EQ(p.getInt("Other"), 3) << c.text;
  }
}

TEST_F(PrefsFixture, ReadsStopAtOneMegabyte) {
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file);
    // The padding alone is as long as the limit, so the text around it takes the file over. It is
    // valid JSON with LevelCount right at the front, yet nothing is rescued from it.
    out << R"({"LevelCount": 4, "pad": ")" << std::string(Prefs::kMaxFileSize, 'x') << "\"}";
  }
  ::testing::internal::CaptureStderr();
  Prefs big(file);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("larger than 1 MB"), std::string::npos);
  EXPECT_TRUE(big.loadFailed());
  EXPECT_EQ(big.getInt("LevelCount"), 0);
  // A huge sparse file is refused by its size, without reading it; a write keeps it aside.
  fs::resize_file(file, uintmax_t(1) << 30);
  Prefs sparse(file);
  EXPECT_TRUE(sparse.loadFailed());
  ASSERT_TRUE(sparse.setInt("LevelCount", 2));
  // The size of the copy shows that the whole file was kept, not just the part within the read
  // limit.
  EXPECT_EQ(fs::file_size(file.string() + ".bad"), uintmax_t(1) << 30);
}

// What may stand at the prefs path that is not a regular file: it is neither read nor touched.
TEST_F(PrefsFixture, AnythingButARegularFileIsLeftAloneAndNothingIsSaved) {
  fs::create_directories(dir);
  // The link's target lies outside the "sub" folder, which is wiped for every case, so it lasts to
  // the end and can show whether any write followed the link.
  std::ofstream(dir / "target") << R"({"LevelCount": 9})";
  struct Case {
    const char* name;
    // Returns false where the system refuses to create such an object, for instance a device node
    // without the privilege; the case is then reported as skipped and not as failed.
    std::function<bool(const fs::path&)> make;
  } cases[] = {
      {"empty folder", [](const fs::path& p) { return fs::create_directory(p); }},
      {"folder with a file", [](const fs::path& p) { return fs::create_directories(p / "x"); }},
      {"link to a file",
       [&](const fs::path& p) {
         fs::create_symlink(dir / "target", p);
         return true;
       }},
      {"dangling link",
       [&](const fs::path& p) {
         fs::create_symlink(dir / "nowhere", p);
         return true;
       }},
      {"named pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"copy of /dev/null", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
      {"socket",
       [](const fs::path& p) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
         // Binding creates the socket's entry in the folder, and it stays there after the
         // descriptor is closed.
         const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         ::close(s);
         return ok;
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    if (!c.make(file)) {
      std::printf("skipped \"%s\": cannot make one here\n", c.name);
      continue;
    }
    // lstat looks at the entry itself, not through a link; a dangling link would make plain stat
    // fail.
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0) << c.name;
    const auto names = listing();
    ::testing::internal::CaptureStderr();
    Prefs p(file);
    EXPECT_TRUE(p.loadFailed()) << c.name;
    EXPECT_EQ(p.getInt("LevelCount"), 0) << c.name;
    // Here the write refuses, unlike for a corrupt regular file, which it moves aside before
    // saving.
    EXPECT_FALSE(p.setInt("LevelCount", 2)) << c.name;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(err.find(".bad"), std::string::npos) << c.name << ": nothing is kept aside: " << err;
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0) << c.name;
    // An unchanged inode shows that the entry was not replaced by a new one of the same name,
    // which the listing alone could not tell.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(listing(), names) << c.name;
  }
  EXPECT_EQ(read(dir / "target"), R"({"LevelCount": 9})");
}

TEST_F(PrefsFixture, TheTemporaryIsFreshAndPrivateAndTheFileKeepsItsPermissions) {
  put(R"({"LevelCount": 1})");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // Left over from an earlier crash, or planted: a folder, a file, and a link to someone's file at
  // the old fixed name. None of them is used or touched.
  std::ofstream(dir / "victim") << "precious";
  fs::create_symlink(dir / "victim", file.string() + ".tmp");
  fs::create_directories(file.string() + ".0badcafe.tmp");
  // Taken with the planted entries in place: an equal listing afterwards means they are all still
  // there and the write's own temporary is gone.
  const auto names = listing();
  Prefs p(file);
  ASSERT_TRUE(p.setInt("LevelCount", 2));
  EXPECT_EQ(Prefs(file).getInt("LevelCount"), 2);
  // Opening the old fixed name for writing would have followed the link and overwritten this text.
  EXPECT_EQ(read(dir / "victim"), "precious");
  EXPECT_EQ(listing(), names);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrefsFixture, WritesAreOneSortedObject) {
  Prefs p(file);
  for (int k = 0; k < 1000; ++k) {
    // The left side short-circuits, so only k = 0, 100 ... 900 write: ten keys from k999 down to
    // k99. For k = 100 the key is k899 with the value 100.
    ASSERT_TRUE(k % 100 != 0 || p.setInt("k" + std::to_string(999 - k), k));
  }
  // A quote and a line break in a key have to be escaped, or the file would no longer parse.
  ASSERT_TRUE(p.setInt("a\"b\n", 5));
  const auto j = nlohmann::json::parse(read(file));
  // Ten numbered keys and the one with the quote.
  EXPECT_EQ(j.size(), 11u);
  EXPECT_EQ(j["a\"b\n"], 5);
  EXPECT_EQ(Prefs(file).getInt("k899"), 100);
}

// Every system call of a write fails in turn (two kinds of failure each), over a good file and over a
// corrupt one: the write reports false, the old text or the new value is in place, the corrupt text is
// never lost, and nothing else is left in the folder.
TEST_F(PrefsFixture, FaultInjectionEveryFailingCallKeepsTheOldOrTheNewValue) {
  for (const bool corrupt : {false, true}) {
    const std::string oldText = corrupt ? "{corrupt" : R"({"LevelCount": 5})";
    // Every trial starts from the same folder with one file of known text and mode, so what a
    // failed trial left behind cannot affect the next.
    auto fresh = [&] {
      fs::remove_all(file.parent_path());
      put(oldText);
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    };
    std::vector<std::string> calls;
    fresh();
    {
      Prefs p(file);
      // A run without failures lists the calls that a write makes; each index in this list then
      // becomes a point of failure below.
      p.setFaultInjector([&](std::string_view c) {
        calls.emplace_back(c);
        return 0;
      });
      ASSERT_TRUE(p.setInt("LevelCount", 6));
    }
    ASSERT_GE(calls.size(), 8u);
    for (size_t k = 0; k < calls.size(); ++k) {
      for (const int err : {EIO, ENOSPC}) {
        const std::string what = (corrupt ? "corrupt, " : "good, ") + calls[k] + " fails with " + std::strerror(err);
        fresh();
        size_t n = 0;
        Prefs p(file);
        // Exactly one call fails. With k = 2, calls 0 and 1 go ahead, call 2 gets the error, and
        // any later ones, such as cleaning up, work again.
        p.setFaultInjector([&](std::string_view) { return n++ == k ? err : 0; });
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(p.setInt("LevelCount", 6)) << what;
        const std::string msg = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(msg.find(std::strerror(err)), std::string::npos) << what << ": " << msg;
        // True when the failure struck after the corrupt text had been moved aside; over a good
        // file it should stay false.
        const bool kept = fs::exists(file.string() + ".bad");
        // The folder is synced after the rename, so the new value is already in place although the
        // write reports false: it may not outlast a power cut.
        if (calls[k] == "fsync-dir") {
          EXPECT_EQ(Prefs(file).getInt("LevelCount"), 6) << what;
        } else if (kept) {
          EXPECT_EQ(read(file.string() + ".bad"), oldText) << what;
          // Between moving the corrupt text away and renaming the new file into place, the prefs
          // path is empty. The old text then lives only in the copy.
          EXPECT_FALSE(fs::exists(file)) << what;
        } else {
          EXPECT_EQ(read(file), oldText) << what;
        }
        // Normally one name holds the old text or the new value. Only a failed folder sync after a
        // corrupt load leaves two, the copy and the new file.
        std::set<std::string> want{kept ? "prefs.json.bad" : "prefs.json"};
        if (calls[k] == "fsync-dir" && kept) {
          want.insert("prefs.json");
        }
        EXPECT_EQ(listing(), want) << what;
        // The next write goes through and keeps nothing twice.
        p.setFaultInjector(nullptr);
        ::testing::internal::CaptureStderr();
        // The same instance tries again, so it must remember whether the corrupt text has already
        // been set aside. A ".bad.1" would mean that it was moved twice.
        EXPECT_TRUE(p.setInt("LevelCount", 7)) << what;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Prefs(file).getInt("LevelCount"), 7) << what;
        EXPECT_FALSE(fs::exists(file.string() + ".bad.1")) << what;
      }
    }
  }
}

// A small tmpfs filled to the last block: the write fails with the disk full, the old file stays.
TEST_F(PrefsFixture, FullDiskKeepsTheOldFile) {
  fs::create_directories(file.parent_path());
  // The mount is made in a child so that this process keeps its own view of the file system. Exit
  // code 77 means the mount was not permitted and turns into a skip.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Own mount namespace, so the tmpfs vanishes with the child whatever happens.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", file.parent_path().c_str(), "tmpfs", 0, "size=64k") != 0) {
      ::_exit(77);
    }
    ::freopen("/dev/null", "w", stderr);
    int code = 0;
    {
      Prefs p(file);
      if (!p.setInt("LevelCount", 5)) {
        ::_exit(10);
      }
      {
        std::ofstream fill(file.parent_path() / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        // 64 blocks of 4096 bytes are 256 KiB, four times the size of the tmpfs, so the stream
        // fails and ends the loop early. Flushing after each block makes a full disk show at once.
        for (int k = 0; k < 64 && fill; ++k) {
          fill.write(block.data(), block.size()), fill.flush();
        }
      }
      for (int k = 0; k < 20; ++k) {
        // The results are ignored on purpose: the growing text may or may not still fit. What
        // counts is that the first value stays readable throughout.
        p.setInt("Pad" + std::to_string(k), 123456789);
      }
      if (read(file).find("\"LevelCount\": 5") == std::string::npos) {
        code = 11;
      }
      for (auto& e : fs::directory_iterator(file.parent_path())) {
        if (e.path().filename() != "prefs.json" && e.path().filename() != "fill") {
          code = 12;
        }
      }
      fs::remove(file.parent_path() / "fill");
      // Once there is room again the same instance must be able to save; a failure on the full
      // disk must not have left it stuck.
      if (!p.setInt("LevelCount", 6) || Prefs(file).getInt("LevelCount") != 6) {
        code = 13;
      }
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: first write, 11: old value lost, 12: temporary left, 13: no recovery";
}

// Killed at random moments while writing: the file is always whole, the counter never goes back.
TEST_F(PrefsFixture, KillsDuringWritesNeverLeaveAPartialFile) {
  fs::create_directories(file.parent_path());
  int last = 0;
  for (int round = 0; round < 25; ++round) {
    // The child sends one byte through this pipe after its first write, so the kill cannot come
    // before there is a file to check.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::freopen("/dev/null", "w", stderr);
      Prefs p(file);
      // Each round goes on from the value on disk, which is why the counter may only rise from one
      // round to the next. The loop has no end of its own; the kill stops it.
      for (int v = p.getInt("LevelCount") + 1;; ++v) {
        p.setInt("LevelCount", v);
        if (ready[1] >= 0 && ::write(ready[1], "x", 1) == 1) {
          ready[1] = -1;  // one write done, go on
        }
      }
    }
    // Killed some time into its writes, however slowly a loaded machine starts it.
    char x;
    ::close(ready[1]);
    // This process has closed its own write end first, so a child that dies early gives end of
    // file and a failed check, not an endless wait.
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    // Spreads the kills over 0 to 2999 microseconds in a repeatable way: round 7 waits 2779, round
    // 8 waits 3176 % 3000 = 176.
    std::this_thread::sleep_for(std::chrono::microseconds(397 * round % 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The last argument turns parse errors into a discarded value instead of an exception, so a
    // partial file fails the check with its text shown.
    const auto j = nlohmann::json::parse(read(file), nullptr, false);
    ASSERT_TRUE(j.is_object()) << "round " << round << ": " << read(file);
    const int now = j["LevelCount"].get<int>();
    EXPECT_GE(now, last) << "round " << round;
    last = now;
    for (auto& e : fs::directory_iterator(file.parent_path())) {
      const std::string n = e.path().filename().string();
      // A killed writer cannot clean up, so its temporary is allowed here; any other name is not.
      EXPECT_TRUE(n == "prefs.json" || n.ends_with(".tmp")) << n;
      if (n != "prefs.json") {
        fs::remove(e.path());  // a crash's stale temporary
      }
    }
  }
  EXPECT_GT(last, 0);
}

// Temporaries of writers that were killed go at the next write; those of a live writer, or that are
// not ours (a link, a folder), stay.
TEST_F(PrefsFixture, StaleTemporariesOfKilledWritersAreCleanedUp) {
  fs::create_directories(file.parent_path());
  // This child exits at once and is reaped, which yields a process id that no longer belongs to a
  // running writer.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    ::_exit(0);
  }
  ::waitpid(gone, nullptr, 0);
  const std::string base = file.string();
  auto plant = [](const fs::path& p) { std::ofstream(p) << "{\"LevelCount\": 3"; };
  const fs::path dead = base + "." + std::to_string(gone) + "-0000beef.tmp";
  // These names carry no process id, so age has to decide: the one set back two hours goes, the
  // new one stays.
  const fs::path oldStyle = base + ".0badcafe.tmp", freshOldStyle = base + ".0000cafe.tmp";
  // The parent process is certainly still running, so a temporary with its id must count as in
  // use.
  const fs::path live = base + "." + std::to_string(::getppid()) + "-0000f00d.tmp";
  const fs::path link = base + "." + std::to_string(gone) + "-00001ink.tmp";
  for (const fs::path& p : {dead, oldStyle, freshOldStyle, live}) {
    plant(p);
  }
  fs::last_write_time(oldStyle, fs::file_time_type::clock::now() - std::chrono::hours(2));
  std::ofstream(dir / "victim") << "mine";
  fs::create_symlink(dir / "victim", link);
  Prefs p(file);
  // The clean-up happens as part of a write, so one is needed before the checks.
  ASSERT_TRUE(p.setInt("LevelCount", 4));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(oldStyle));
  EXPECT_TRUE(fs::exists(freshOldStyle)) << "it may be a writer's still at work";
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(dir / "victim"), "mine");
}

// What the game writes, the next start reads: many keys are written compactly to stay within the
// bound the reader keeps.
TEST_F(PrefsFixture, WhatIsWrittenStaysWithinTheReadLimit) {
  std::string text = "{";
  // Keys 0 to 73999 with five characters of punctuation each make about 729,000 bytes. Five more
  // bytes of spacing per key would add 370,000 and take the file past 1 MB, so the layout decides
  // whether it can be read again.
  for (int k = 0; k < 74000; ++k) {
    text += (k ? ",\"" : "\"") + std::to_string(k) + "\":1";
  }
  text += "}";
  ASSERT_LT(text.size(), Prefs::kMaxFileSize);
  put(text);
  Prefs p(file);
  ASSERT_FALSE(p.loadFailed());
  ASSERT_TRUE(p.setInt("LevelCount", 2));
  EXPECT_LE(fs::file_size(file), Prefs::kMaxFileSize);
  Prefs again(file);
  EXPECT_FALSE(again.loadFailed());
  EXPECT_EQ(again.getInt("LevelCount"), 2);
  // The last key planted is still there, so the file was not kept small by dropping entries.
  EXPECT_EQ(again.getInt("73999"), 1);
}

// The cache folder follows the desktop's convention.
TEST(PrefsPaths, TheCacheFolderFollowsXdgCacheHome) {
  struct Case {
    const char* name;
    const char* xdg;  // null: unset
    const char* want;
  } cases[] = {
      {"set", "/x/cache", "/x/cache/bounce-brawl"},
      {"empty", "", "/home/p/.cache/bounce-brawl"},
      {"unset", nullptr, "/home/p/.cache/bounce-brawl"},
  };
  const char* oldXdg = std::getenv("XDG_CACHE_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate what getenv returned. Afterwards the old pointers serve
  // only to tell an unset variable from an empty one, so each is put back as it was.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/p", 1);
  for (const Case& c : cases) {
    if (c.xdg) {
      setenv("XDG_CACHE_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    EXPECT_EQ(Prefs::defaultCacheDir(), fs::path(c.want)) << c.name;
  }
  oldXdg ? setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// Two instances writing one file while a third reads it: every read finds a whole file.
TEST_F(PrefsFixture, InstancesSharingAFileNeverExposeAnEmptyOne) {
  // Written before the writers start, so the reader never meets a missing file merely because it
  // came first.
  Prefs(file).setInt("LevelCount", 1);
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Prefs p(file);
      int failed = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
      for (int v = 0; std::chrono::steady_clock::now() < end; ++v) {
        // Counts refused writes: when two instances clean up and rename in the same folder,
        // neither may make the other fail. The exit status carries the result to the parent.
        failed += !p.setInt("LevelCount", v);
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  int reads = 0, bad = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < end) {
    ++reads;
    // A missing file reads as "" and does not parse, so a moment without any file counts as bad
    // just like a half-written one.
    bad += !nlohmann::json::parse(read(file), nullptr, false).is_object();
  }
  for (pid_t w : writers) {
    int status = 0;
    ::waitpid(w, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failed write";
  }
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

}  // namespace
