/*
 * Sleeps through the delay in a coroutine, then destroys its own entity.
 */
#include "ring/SelfDestruct.h"

#include "platform/Engine.h"

namespace bb {

Routine SelfDestruct::Countdown() {
  co_await wait(seconds);
  engine().destroy(&entity());
}

}  // namespace bb
