// The courses of both sides: first trampolines, board templates, slots, fall-out zones, spinner.
#include "content/Level.h"

namespace bb {

void registerCourseTemplates(Engine&) {}
void buildCourse(Engine&, LevelRefs&) {}

}  // namespace bb
