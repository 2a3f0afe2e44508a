// SlotPool and Id: the one allocator behind entity, physics and navigation handles. A handle must
// read empty once its record is freed, also after the slot is reused, and reuse order is part of
// what keeps runs with the same seed identical.
#include <gtest/gtest.h>

#include <vector>

#include "platform/SlotPool.h"

namespace bb {
namespace {

// The pool works on the record's own generation and live fields; value and buffer are payload that
// shows what a reused slot keeps. Generations start at 1.
struct Rec {
  uint32_t generation = 1;
  bool live = false;
  int value = 0;
  std::vector<int> buffer;
};
struct RecTag;
using RecId = Id<RecTag>;

TEST(Id, DefaultIsEmptyAndComparesByIndexThenGeneration) {
  EXPECT_FALSE(RecId{});
  EXPECT_TRUE((RecId{0, 1}));
  EXPECT_LT((RecId{0, 9}), (RecId{1, 1}));
  EXPECT_EQ((RecId{2, 3}), (RecId{2, 3}));
}

TEST(SlotPool, AFreedRecordsIdReadsStaleEvenAfterItsSlotIsReused) {
  SlotPool<Rec> pool;
  const uint32_t a = pool.acquire();
  const RecId old = pool.idOf<RecTag>(a);
  ASSERT_EQ(pool.get(old), &pool[a]);
  pool.release(a);
  EXPECT_EQ(pool.get(old), nullptr);
  const uint32_t b = pool.acquire();
  // Without reuse the next check would prove little: both ids now carry the same index, so the
  // generation alone tells them apart.
  ASSERT_EQ(b, a) << "the slot is reused";
  EXPECT_EQ(pool.get(old), nullptr);
  EXPECT_NE(pool.get(pool.idOf<RecTag>(b)), nullptr);
  EXPECT_EQ(pool.get(RecId{}), nullptr);
  EXPECT_EQ(pool.get(RecId{7, 1}), nullptr) << "out of range";
}

TEST(SlotPool, ReusesTheSlotFreedLastAndCountsLiveRecords) {
  SlotPool<Rec> pool;
  for (int k = 0; k < 4; ++k) {
    pool.acquire();
  }
  pool.release(1);
  pool.release(3);
  // Freed slots come back last in, first out: 1 then 3 were freed, so 3 returns before 1. With
  // none left, the next acquire appends slot 4.
  EXPECT_EQ(pool.liveCount(), 2u);
  EXPECT_EQ(pool.acquire(), 3u);
  EXPECT_EQ(pool.acquire(), 1u);
  EXPECT_EQ(pool.acquire(), 4u);
  EXPECT_EQ(pool.size(), 5u);
  EXPECT_EQ(pool.liveCount(), 5u);
}

TEST(SlotPool, AcquireKeepsAFreedRecordAndAcquireFreshResetsIt) {
  SlotPool<Rec> pool;
  const uint32_t s = pool.acquire();
  pool[s].value = 5;
  pool[s].buffer.assign(64, 1);
  pool.release(s);
  ASSERT_EQ(pool.acquire(), s);
  EXPECT_EQ(pool[s].value, 5) << "the owner resets what it must; buffers keep their capacity";
  // The first release took the generation from 1 to 2, so g is 2 and the next release makes it 3.
  // Resetting it to Rec's default of 1 would bring the first id of this slot back to life.
  const uint32_t g = pool[s].generation;
  pool.release(s);
  ASSERT_EQ(pool.acquireFresh(), s);
  EXPECT_EQ(pool[s].value, 0);
  EXPECT_TRUE(pool[s].buffer.empty());
  EXPECT_TRUE(pool[s].live);
  EXPECT_EQ(pool[s].generation, g + 1) << "a fresh record keeps its slot's generation";
}

TEST(SlotPool, TheGenerationSkipsZeroWhenItWraps) {
  SlotPool<Rec> pool;
  const uint32_t s = pool.acquire();
  // Set by hand to stand in for about four billion releases. The release below must step from the
  // maximum to 1, past 0.
  pool[s].generation = UINT32_MAX;
  const RecId last = pool.idOf<RecTag>(s);
  pool.release(s);
  EXPECT_EQ(pool[s].generation, 1u);
  pool.acquire();
  EXPECT_EQ(pool.get(last), nullptr);
  EXPECT_TRUE(pool.idOf<RecTag>(s));
}

}  // namespace
}  // namespace bb
