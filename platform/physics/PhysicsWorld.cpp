// The world's life and its step; the other concerns live beside it (see WorldImpl.h).
#include "platform/physics/PhysicsWorld.h"

#include <cstdlib>

#include "platform/ThreadClock.h"
#include "platform/physics/WorldImpl.h"

namespace bb::phys {

PhysicsWorld::Impl::Impl(btDefaultCollisionConfiguration& pools) : config(pools) {
  world.setGravity(toBt(kGravity));
  // Sleeping and static objects keep their AABBs until something moves them explicitly.
  world.setForceUpdateAllAabbs(false);
  useCapsuleBox(dispatcher);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& o : objects) {
    if (o.live) {
      detach(o);
    }
  }
}

namespace {

// Bullet as packaged zeroes every block it allocates (for a memory checker's sake); nothing in it
// reads memory it did not write, and a crowd landing at once takes thousands of fresh manifolds
// past the pool, each zeroed for nothing. The same layout as Bullet's own aligned blocks (the
// malloc'd start just before the aligned one), so a block from either is freed by either.
void* alignedAllocate(size_t size, int alignment) {
  auto* real = static_cast<char*>(std::malloc(size + sizeof(void*) + static_cast<size_t>(alignment - 1)));
  if (!real) {
    return nullptr;
  }
  void** aligned = btAlignPointer(reinterpret_cast<void**>(real + sizeof(void*)), static_cast<size_t>(alignment));
  aligned[-1] = real;
  return aligned;
}

void alignedRelease(void* p) {
  if (p) {
    std::free(static_cast<void**>(p)[-1]);
  }
}

void* allocate(size_t size) { return std::malloc(size); }
void release(void* p) { std::free(p); }

btDefaultCollisionConstructionInfo constructionInfo() {
  btAlignedAllocSetCustomAligned(alignedAllocate, alignedRelease);
  btAlignedAllocSetCustom(allocate, release);
  btDefaultCollisionConstructionInfo info;
  // A crowd of ~300 landing at once opens 6,000-11,000 pairs, each with a manifold and an algorithm;
  // past the pool each is a malloc. Twice Bullet's 4,096 costs ~4 MB more, touched once at start.
  info.m_defaultMaxPersistentManifoldPoolSize = 8192;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 8192;
  return info;
}

}  // namespace

PhysicsWorld::Pools::Pools() : config(constructionInfo()) {}

PhysicsWorld::PhysicsWorld() : pools_(std::make_unique<Pools>()), impl_(std::make_unique<Impl>(pools_->config)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::clear() {
  WarningSink warn = std::move(impl_->warn);
  const bool timed = impl_->costClock;
  impl_.reset();  // everything goes back to the pools before the next world takes from them
  impl_ = std::make_unique<Impl>(pools_->config);
  impl_->warn = std::move(warn);
  impl_->costClock = timed;
}

void PhysicsWorld::setCostClock(bool on) { impl_->costClock = on; }

void PhysicsWorld::setWarningSink(WarningSink sink) {
  if (sink) {
    impl_->warn = std::move(sink);
  }
}

void PhysicsWorld::step() {
  Impl& w = *impl_;
  // maxSubSteps 0: exactly one internal step of kFixedStep, no interpolation.
  if (w.costClock) {
    const double t0 = threadSeconds();
    w.world.stepSimulation(kFixedStep, 0);
    w.bulletSeconds += threadSeconds() - t0;
  } else {
    w.world.stepSimulation(kFixedStep, 0);
  }
  ++w.steps;
  ++w.revision;
  for (Impl::Object& o : w.objects) {
    if (o.live && o.inWorld && o.companion && o.kind == BodyKind::Dynamic) {
      w.syncCompanion(o);
    }
  }
  w.aabbsStale = true;  // integration moved the bodies after Bullet computed their AABBs
  w.collectPairs();
  w.diffPairs();
}

uint64_t PhysicsWorld::revision() const { return impl_->revision; }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

WorldStats PhysicsWorld::stats() const {
  return {impl_->objects.liveCount(),
          impl_->colliders.liveCount(),
          static_cast<uint32_t>(impl_->previous.size()),
          impl_->bulletSeconds,
          impl_->raySeconds,
          impl_->aabbSeconds,
          impl_->rays};
}

}  // namespace bb::phys
