/*
 * Suspends for the set delay, then destroys the owning entity.
 */
#include "ring/SelfDestruct.h"

namespace bb {

Routine SelfDestruct::Countdown() {
  co_await wait(seconds);
  destroy(&entity());
}

}  // namespace bb
