/*
 * Writes trace events as one JSON object per line and counts haptic taps, which are traced before
 * the optional device callback runs.
 */
#include "platform/Services.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

namespace bb {

void Trace::event(std::string_view kind, std::initializer_list<TraceField> fields) {
  if (!out_) {
    return;
  }
  // Keeps insertion order, so t, frame and event stay ahead of the sorted fields.
  nlohmann::ordered_json line;
  line["t"] = time_ ? time_->time : 0.0;
  line["frame"] = time_ ? time_->frame : 0;
  line["event"] = kind;
  std::vector<const TraceField*> sorted;
  sorted.reserve(fields.size());
  for (const TraceField& f : fields) {
    sorted.push_back(&f);
  }
  // Stable, so among equal keys the one the caller wrote last wins.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
  for (const TraceField* f : sorted) {
    std::visit([&](const auto& v) { line[std::string(f->key)] = v; }, f->value);
  }
  *out_ << line.dump() << '\n';
}

void Haptics::heavyTap() {
  ++count_;
  if (trace_.enabled()) {
    trace_.event("haptic", {{"count", count_}});
  }
  if (device) {
    device();
  }
}

}  // namespace bb
