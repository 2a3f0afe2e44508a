// One preferences write (serialise, temporary, fsync, rename) with N keys in the file, and one read
// of such a file. Both should grow in proportion to N; the fsyncs are the fixed part.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Prefs.h"

namespace {

// A prefs file of n keys, written directly so the setup itself stays linear.
std::filesystem::path fileWithKeys(long n) {
  const auto file =
      std::filesystem::temp_directory_path() / ("bb-bench-prefs-" + std::to_string(::getpid())) / "prefs.json";
  std::filesystem::remove_all(file.parent_path());
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file);
  out << "{";
  for (long k = 0; k < n; ++k) {
    out << (k ? "," : "") << "\"key" << k << "\":" << k;
  }
  out << "}";
  // NOLINTNEXTLINE(performance-no-automatic-move): a small value
  return file;
}

void Prefs_Write(benchmark::State& state) {
  const auto file = fileWithKeys(state.range(0));
  bb::Prefs p(file);
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.setInt("LevelCount", ++v));
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(Prefs_Write)->RangeMultiplier(8)->Range(8, 32768)->Complexity()->Unit(benchmark::kMillisecond);

void Prefs_Read(benchmark::State& state) {
  const auto file = fileWithKeys(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(bb::Prefs(file).getInt("key1"));
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(Prefs_Read)->RangeMultiplier(8)->Range(8, 32768)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
