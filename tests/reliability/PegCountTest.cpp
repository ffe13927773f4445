// Counts the pegs alive after thousands of new games by watching the heap: this executable replaces the global
// allocation functions and keeps, while a new game runs, the address of every block of a peg's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "MainfrmProbe.h"

namespace {

// Blocks of a peg's size allocated while Watching and not yet released. A fixed table, because the allocator
// must not allocate; Overflowed tells that more were alive than it holds.
constexpr int Slots = 256;
void* Alive[Slots];
int AliveCount = 0;
bool Overflowed = false;
bool Watching = false;
long WatchedAllocations = 0;

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (Watching && size == sizeof(THaulm)) {
        ++WatchedAllocations;
        if (AliveCount < Slots)
            Alive[AliveCount++] = p;
        else
            Overflowed = true;
    }
    return p;
}

void Release(void* p)
{
    if (!p)
        return;
    for (int i = 0; i < AliveCount; ++i)
        if (Alive[i] == p) {
            Alive[i] = Alive[--AliveCount];
            break;
        }
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

TEST(PegCountTest, TenThousandNewGamesLeaveExactlyTheThreePegsOfTheLastOne)
{
    constexpr int Games = 10000;
    TMainfrmProbe w;
    // The first game's drawing fills the toolkit's caches (fonts, glyphs), which live on by design.
    w.btnSetClick(w.btnSet);
    for (int game = 0; game < Games; ++game) {
        const THaulm* previous = w.FPegs[1].get();
        w.edtCount->setText(QString::number(game % 15 + 1));
        Watching = true;
        w.btnSetClick(w.btnSet);
        Watching = false;
        ASSERT_NE(w.FPegs[1].get(), previous) << "game " << game << " kept the old board";
    }
    // The pegs made during the first game were released by the second, and so on: only the last three live,
    // besides the disk stacks they hold, whose buffers may happen to have a peg's size.
    EXPECT_FALSE(Overflowed);
    int pegsAlive = 0;
    for (int k = 0; k < AliveCount; ++k) {
        bool peg = false, stack = false;
        for (int i = 1; i <= 3; ++i) {
            peg = peg || Alive[k] == w.FPegs[i].get();
            stack = stack || Alive[k] == w.FPegs[i]->FDisks.data();
        }
        pegsAlive += peg;
        EXPECT_TRUE(peg || stack) << "a block of a peg's size outlived its game";
    }
    EXPECT_EQ(pegsAlive, 3);
    EXPECT_GE(WatchedAllocations, 3L * Games);
    std::printf("[ figures  ] %d new games, %ld blocks of a peg's size (%zu bytes) allocated during them, %d pegs "
                "and %d blocks in all alive afterwards\n",
                Games, WatchedAllocations, sizeof(THaulm), pegsAlive, AliveCount);
    RecordProperty("pegs_alive", pegsAlive);
    RecordProperty("peg_sized_allocations", static_cast<int>(WatchedAllocations));
}

}  // namespace
