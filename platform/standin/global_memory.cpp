// Global memory blocks. A fixed block's handle is its address; a moveable
// block's handle is a record of its own, as on Windows, so code that mixes
// the two up fails here too.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/standin/standin.h"

struct StandinGlobal {
    void* data;
    bool moveable;
    int lockCount;
    UINT flags;
    SIZE_T bytes;
    long serial;
};

static bool AllocFailure = false;
// Allocations left before they fail; -1: no limit.
static int AllocsLeft = -1;
static bool LockFailure = false;
static long AllocSerial = 0;
// Larger blocks fail, as when a process runs out of address space: at most
// what a 32-bit process could ever have, so that what Windows refuses a
// plug-in (the padded image of a damaged range, say) is refused here too
// instead of taking gigabytes.
static SIZE_T LargestAlloc = standin::kLargestGlobalBlock;
static int FailedAllocs = 0;

// Live blocks by their address.
static std::map<const void*, StandinGlobal*>& Blocks() {
    static std::map<const void*, StandinGlobal*> blocks;
    return blocks;
}

static HGLOBAL HandleOf(StandinGlobal* block) {
    return block->moveable ? block : static_cast<HGLOBAL>(block->data);
}

static StandinGlobal* FindBlock(HGLOBAL memory) {
    const auto fixed = Blocks().find(memory);
    if (fixed != Blocks().end() && !fixed->second->moveable) return fixed->second;
    for (const auto& [data, block] : Blocks())
        if (block == memory && block->moveable) return block;
    return nullptr;
}

// A block of many megabytes, such as a neighbourhood filter's padded image,
// is taken in 2 MB pages where the kernel allows: a fresh block is faulted
// in page by page on first touch, and with small pages that costs more than
// the filter's own work.
static void AdviseLargePages(void* start, SIZE_T bytes) {
    constexpr SIZE_T kLargePage = SIZE_T(2) << 20;
    if (bytes < 2 * kLargePage) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(start) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(start) + bytes) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

namespace standin {

void SetGlobalAllocFailure(bool fail) {
    AllocFailure = fail;
    if (!fail) AllocsLeft = -1;
    FailedAllocs = 0;
}

void SetLargestGlobalAlloc(SIZE_T bytes) { LargestAlloc = bytes; }

int FailedGlobalAllocs() { return FailedAllocs; }

void FailGlobalAllocAfter(int successes) { AllocsLeft = successes; }

void SetGlobalLockFailure(bool fail) { LockFailure = fail; }

int LiveGlobalBlocks() { return int(Blocks().size()); }

std::vector<GlobalBlock> LiveGlobalBlockList() {
    std::vector<const StandinGlobal*> live;
    for (const auto& [data, block] : Blocks()) live.push_back(block);
    std::sort(live.begin(), live.end(),
              [](const StandinGlobal* a, const StandinGlobal* b) { return a->serial < b->serial; });
    std::vector<GlobalBlock> list;
    for (const StandinGlobal* block : live) list.push_back({block->flags, block->bytes, block->lockCount});
    return list;
}

}  // namespace standin

extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (AllocFailure || AllocsLeft == 0 || bytes > LargestAlloc) {
        ++FailedAllocs;
        return nullptr;
    }
    if (AllocsLeft > 0) --AllocsLeft;
    // A zero-byte block still needs an address of its own.
    const SIZE_T size = bytes ? bytes : 1;
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!data) {
        ++FailedAllocs;
        return nullptr;
    }
    AdviseLargePages(data, size);
    auto* block = new StandinGlobal{data, (flags & GMEM_MOVEABLE) != 0, 0, flags, bytes, ++AllocSerial};
    Blocks().emplace(data, block);
    return HandleOf(block);
}

extern "C" LPVOID GlobalLock(HGLOBAL memory) {
    StandinGlobal* block = FindBlock(memory);
    if (!block || LockFailure) return nullptr;
    if (block->moveable) ++block->lockCount;
    return block->data;
}

// Nonzero while the block stays locked, as on Windows.
extern "C" BOOL GlobalUnlock(HGLOBAL memory) {
    StandinGlobal* block = FindBlock(memory);
    if (!block || block->lockCount == 0) return FALSE;
    return --block->lockCount > 0;
}

extern "C" HGLOBAL GlobalHandle(const void* pointer) {
    const auto found = Blocks().find(pointer);
    return found == Blocks().end() ? nullptr : HandleOf(found->second);
}

// Null when freed; the handle itself when it names no block.
extern "C" HGLOBAL GlobalFree(HGLOBAL memory) {
    StandinGlobal* block = FindBlock(memory);
    if (!block) return memory;
    Blocks().erase(block->data);
    std::free(block->data);
    delete block;
    return nullptr;
}
