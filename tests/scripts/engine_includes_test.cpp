// The engine's header stays out of the game's behaviours and of every header outside the engine and
// the tests, so that a change to it rebuilds the few files that drive the engine, not the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool includesEngine(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("#include \"platform/Engine.h\"") != std::string::npos;
}

// Files of the folder (and below it) whose name ends so, that include the engine's header.
std::vector<std::string> includersIn(const std::string& folder, const std::string& ending) {
  const std::filesystem::path root(BB_SOURCE_DIR);
  std::vector<std::string> out;
  for (const auto& f : std::filesystem::recursive_directory_iterator(root / folder)) {
    const std::string name = f.path().string();
    if (f.is_regular_file() && name.ends_with(ending) && includesEngine(f.path())) {
      out.push_back(std::filesystem::relative(f.path(), root).string());
    }
  }
  return out;
}

TEST(EngineHeader, StaysOutOfBehavioursAndOfHeadersBeyondTheEngine) {
  std::vector<std::string> found;
  // GameBehaviour offers the behaviours the engine's calls out of line: it alone includes the header.
  for (const char* folder : {"course", "crowds", "flow", "launch", "ring"}) {
    for (const std::string& f : includersIn(folder, ".cpp")) {
      if (f != "flow/GameBehaviour.cpp") {
        found.push_back(f);
      }
    }
  }
  for (const char* folder : {"app", "content", "course", "crowds", "flow", "launch", "ring"}) {
    for (const std::string& f : includersIn(folder, ".h")) {
      found.push_back(f);
    }
  }
  EXPECT_EQ(found, std::vector<std::string>{})
      << "platform/RunState.h and GameBehaviour offer what these read of the engine; a forward "
         "declaration does for a reference";
}

}  // namespace
