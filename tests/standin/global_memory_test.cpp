/*
 * Checks the Win32 global memory calls: a block is allocated, locked to get its address, unlocked
 * and freed, and its handle can be found again from the address. The fixture compares the number
 * of live blocks before and after each test, so a leaked block fails the test that leaked it.
 * Switches that make allocation or locking fail are shared by the whole program and are turned off
 * after each test. The size limit is not among them, so the test that lowers it puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/standin/standin.h"

namespace {

class GlobalMemory : public testing::Test {
protected:
    // Other code in the program may hold blocks already, so the tests count from this number, not
    // from zero.
    void SetUp() override { liveBefore = standin::LiveGlobalBlocks(); }
    void TearDown() override {
        // Also ends a countdown begun by FailGlobalAllocAfter and sets the failure count back to
        // 0.
        standin::SetGlobalAllocFailure(false);
        standin::SetGlobalLockFailure(false);
        EXPECT_EQ(standin::LiveGlobalBlocks(), liveBefore);
    }
    int liveBefore = 0;
};

TEST_F(GlobalMemory, ZeroInitClearsMemoryThatHeldData) {
    // Dirty a block of the same size first, so that a reused block shows.
    constexpr SIZE_T kBytes = 3 * 1000 + 100;
    HGLOBAL dirty = GlobalAlloc(0, kBytes);
    ASSERT_NE(dirty, nullptr);
    // Any nonzero filler would do: a byte that survives into the next block is then seen as not
    // cleared.
    std::memset(GlobalLock(dirty), 0xAB, kBytes);
    GlobalFree(dirty);

    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBytes);
    ASSERT_NE(memory, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    ASSERT_NE(bytes, nullptr);
    for (SIZE_T i = 0; i < kBytes; ++i) ASSERT_EQ(bytes[i], 0) << i;
    GlobalUnlock(memory);
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, MoveableBlocksHaveAHandleOfTheirOwn) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(standin::LiveGlobalBlocks(), liveBefore + 1);
    void* pointer = GlobalLock(memory);
    ASSERT_NE(pointer, nullptr);
    EXPECT_NE(static_cast<void*>(memory), pointer);
    // A second lock gives the same address and must be matched by a second unlock.
    EXPECT_EQ(GlobalLock(memory), pointer);
    EXPECT_EQ(GlobalHandle(pointer), memory);
    // Locked twice: the first unlock leaves it locked, the second does not.
    EXPECT_TRUE(GlobalUnlock(memory));
    // FALSE here means that no lock is left, which is the normal end and not an error by itself.
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_FALSE(GlobalUnlock(memory));

    // The address still names the block after the last unlock, so a caller that kept only the
    // pointer can free it. Success is null.
    EXPECT_EQ(GlobalFree(GlobalHandle(pointer)), nullptr);
    EXPECT_EQ(standin::LiveGlobalBlocks(), liveBefore);
    // From here on the handle and the pointer are only compared or passed as values; the memory
    // behind them is gone.
    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GlobalHandle(pointer), nullptr);
    EXPECT_EQ(GlobalFree(memory), memory);  // freed already: handed back
}

TEST_F(GlobalMemory, FixedBlocksAreTheirOwnHandle) {
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, 16);
    ASSERT_NE(memory, nullptr);
    // Without GMEM_MOVEABLE the handle is the address itself, and no lock count is kept, so the
    // unlock below returns FALSE at once.
    EXPECT_EQ(GlobalLock(memory), static_cast<void*>(memory));
    EXPECT_EQ(GlobalHandle(memory), memory);
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, UnknownHandlesAndPointersNameNothing) {
    // Gives a real address that no allocation returned, so the lookups must refuse it without
    // relying on null.
    int local = 0;
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(&local)), nullptr);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 64);
    const auto* start = static_cast<const uint8_t*>(GlobalLock(memory));
    EXPECT_EQ(GlobalHandle(start + 1), nullptr);  // only the block's start names it
    GlobalUnlock(memory);
    GlobalFree(memory);
}

TEST_F(GlobalMemory, FailureSwitchRefusesEveryAllocationUntilCleared) {
    standin::SetGlobalAllocFailure(true);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100), nullptr);
    EXPECT_EQ(GlobalAlloc(0, 1), nullptr);
    // Refused allocations must not be listed as live.
    EXPECT_EQ(standin::LiveGlobalBlocks(), liveBefore);
    standin::SetGlobalAllocFailure(false);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    EXPECT_NE(memory, nullptr);
    GlobalFree(memory);
}

TEST_F(GlobalMemory, AllocationsFailAfterTheGivenSuccessesUntilCleared) {
    // Two allocations of either kind succeed, then each one fails. The countdown does not start
    // over; only the switch below ends it.
    standin::FailGlobalAllocAfter(2);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 10);
    HGLOBAL second = GlobalAlloc(0, 20);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(GlobalAlloc(0, 30), nullptr);
    EXPECT_EQ(GlobalAlloc(0, 30), nullptr);
    standin::SetGlobalAllocFailure(false);
    HGLOBAL third = GlobalAlloc(0, 30);
    EXPECT_NE(third, nullptr);
    for (HGLOBAL memory : {first, second, third}) GlobalFree(memory);
}

// Blocks beyond the largest fail as an exhausted address space would; every
// failed allocation is counted until the failure switch is cleared.
TEST_F(GlobalMemory, BlocksBeyondTheLargestFailAndFailuresAreCounted) {
    // Sets the failure count to 0, so the totals below do not depend on earlier tests.
    standin::SetGlobalAllocFailure(false);
    // The limit is inclusive: 100 bytes succeed and 101 fail. SIZE_MAX must fail too, without
    // wrapping round to a small size.
    standin::SetLargestGlobalAlloc(100);
    HGLOBAL largest = GlobalAlloc(GMEM_MOVEABLE, 100);
    EXPECT_NE(largest, nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 101), nullptr);
    EXPECT_EQ(GlobalAlloc(0, SIZE_MAX), nullptr);
    EXPECT_EQ(standin::FailedGlobalAllocs(), 2);
    // With no successes left the very next call fails, even for 1 byte, and raises the count from
    // 2 to 3.
    standin::FailGlobalAllocAfter(0);
    EXPECT_EQ(GlobalAlloc(0, 1), nullptr);
    EXPECT_EQ(standin::FailedGlobalAllocs(), 3);
    standin::SetGlobalAllocFailure(false);
    EXPECT_EQ(standin::FailedGlobalAllocs(), 0);
    // Must come before the next request, whose 1 << 20 is 1048576 bytes, far over 100. Left out,
    // the low limit could also reach later tests.
    standin::SetLargestGlobalAlloc(standin::kLargestGlobalBlock);
    HGLOBAL large = GlobalAlloc(0, 1 << 20);
    EXPECT_NE(large, nullptr);
    EXPECT_EQ(standin::FailedGlobalAllocs(), 0);
    // Beyond what a 32-bit process could hold, never asked of the system.
    EXPECT_EQ(GlobalAlloc(0, standin::kLargestGlobalBlock + 1), nullptr);
    EXPECT_EQ(standin::FailedGlobalAllocs(), 1);
    for (HGLOBAL memory : {largest, large}) GlobalFree(memory);
}

TEST_F(GlobalMemory, LockFailureYieldsNoAddressUntilCleared) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 10);
    standin::SetGlobalLockFailure(true);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    standin::SetGlobalLockFailure(false);
    // The failed lock did no harm to the block: the same handle locks again.
    EXPECT_NE(GlobalLock(memory), nullptr);
    GlobalUnlock(memory);
    GlobalFree(memory);
}

TEST_F(GlobalMemory, LiveBlocksListTheirFlagsSizesAndLocksOldestFirst) {
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 136);
    HGLOBAL fixed = GlobalAlloc(0, 5);
    GlobalLock(moveable);
    const std::vector<standin::GlobalBlock> list = standin::LiveGlobalBlockList();
    ASSERT_EQ(list.size(), size_t(liveBefore + 2));
    // The list runs oldest first, so with liveBefore older blocks the first new one is at index
    // liveBefore and the second right after it.
    EXPECT_EQ(list[size_t(liveBefore)].flags, UINT(GMEM_MOVEABLE | GMEM_ZEROINIT));
    EXPECT_EQ(list[size_t(liveBefore)].bytes, 136u);
    EXPECT_EQ(list[size_t(liveBefore)].locks, 1);
    EXPECT_EQ(list[size_t(liveBefore) + 1].flags, 0u);
    EXPECT_EQ(list[size_t(liveBefore) + 1].bytes, 5u);
    GlobalUnlock(moveable);
    GlobalFree(moveable);
    GlobalFree(fixed);
}

TEST_F(GlobalMemory, TakesEverySizeARowBufferCanHave) {
    // The two ends of the range: an empty block must still give a handle and an address, and the
    // largest is 2147483647 bytes.
    for (SIZE_T bytes : {SIZE_T(0), SIZE_T(INT32_MAX)}) {
        SCOPED_TRACE(bytes);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        ASSERT_NE(memory, nullptr);
        auto* data = static_cast<uint8_t*>(GlobalLock(memory));
        ASSERT_NE(data, nullptr);
        // An empty block has no last byte, and bytes - 1 would wrap round to SIZE_MAX. For the
        // large block, touching only the last byte shows that its full length is usable without
        // filling it all.
        if (bytes) {
            EXPECT_EQ(data[bytes - 1], 0);
            data[bytes - 1] = 1;
        }
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
}

}  // namespace
