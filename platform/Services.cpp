#include "platform/Services.h"

namespace bb {

void Trace::event(std::string_view kind, nlohmann::json fields) {
  if (!out_) return;
  nlohmann::ordered_json line;
  line["t"] = time_ ? time_->time : 0.0;
  line["frame"] = time_ ? time_->frame : 0;
  line["event"] = kind;
  for (auto& [k, v] : fields.items()) line[k] = v;
  *out_ << line.dump() << '\n';
}

void Haptics::heavyTap() {
  ++count_;
  if (trace_.enabled()) trace_.event("haptic", {{"count", count_}});
  if (device) device();
}

}  // namespace bb
