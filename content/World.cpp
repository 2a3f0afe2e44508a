// The level's world: camera, launch spot, course, ring and crowds. Each subsystem adds its part here.
#include "content/Level.h"
#include "platform/Camera.h"

namespace bb {

void registerGameTemplates(Engine&) {}

void buildLevelWorld(Engine& e, LevelRefs& refs) {
  Entity& cam = e.create("Camera");
  cam.setPosition(Vec3(0.0f, 14.0f, -58.0f));
  cam.setEulerAngles(Vec3(18.0f, 0.0f, 0.0f));
  cam.add<Camera>(55.0f);
  refs.camera = &cam;
}

}  // namespace bb
