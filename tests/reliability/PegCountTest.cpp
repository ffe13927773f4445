// Counts the pegs alive after thousands of new games by watching the heap: this executable replaces the global
// allocation functions and keeps, while a new game runs, the address of every block of a peg's size together
// with the game that allocated it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "MainfrmProbe.h"

namespace {

// Blocks of a peg's size allocated while Watching and not yet released, with the game that allocated them. A fixed
// table, because the allocator must not allocate; Overflowed tells that more were alive than it holds.
constexpr int Slots = 1024;
struct TBlock {
    void* Address;
    int Game;
};
TBlock Alive[Slots];
int AliveCount = 0;
int Game = 0;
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
            Alive[AliveCount++] = TBlock{p, Game};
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
        if (Alive[i].Address == p) {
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
    // The first games draw every disk count twice, which fills the toolkit's and the canvas's caches (fonts,
    // glyphs, shapes) once for good; a block of theirs may have a peg's size.
    constexpr int WarmUp = 30;
    TMainfrmProbe w;
    for (Game = 1; Game <= Games; ++Game) {
        const THaulm* previous = w.FPegs[1].get();
        w.edtCount->setText(QString::number(Game % 15 + 1));
        Watching = true;
        w.btnSetClick(w.btnSet);
        Watching = false;
        ASSERT_NE(w.FPegs[1].get(), previous) << "game " << Game << " kept the old board";
    }
    EXPECT_FALSE(Overflowed);
    int pegsAlive = 0, cachedAlive = 0, fromLaterGames = 0;
    for (int k = 0; k < AliveCount; ++k) {
        const TBlock& b = Alive[k];
        if (b.Game <= WarmUp) {
            ++cachedAlive;
            continue;
        }
        if (b.Game < Games) {
            ++fromLaterGames;
            continue;
        }
        bool peg = false, stack = false;
        for (int i = 1; i <= 3; ++i) {
            peg = peg || b.Address == w.FPegs[i].get();
            stack = stack || b.Address == w.FPegs[i]->FDisks.data();
        }
        pegsAlive += peg;
        EXPECT_TRUE(peg || stack) << "the last game left a block of a peg's size that is neither a peg nor a stack";
    }
    // Every game's pegs are released by the next one: nothing of a peg's size made after the warm-up survives
    // apart from the last game's three pegs.
    EXPECT_EQ(fromLaterGames, 0) << "blocks of a peg's size outlived the games that made them";
    EXPECT_EQ(pegsAlive, 3);
    EXPECT_GE(WatchedAllocations, 3L * Games);
    std::printf("[ figures  ] %d new games, %ld blocks of a peg's size (%zu bytes) allocated during them; alive "
                "afterwards: %d pegs of the last game, %d from later games, %d cached during the first %d games\n",
                Games, WatchedAllocations, sizeof(THaulm), pegsAlive, fromLaterGames, cachedAlive, WarmUp);
    RecordProperty("pegs_alive", pegsAlive);
    RecordProperty("peg_sized_blocks_outliving_their_game", fromLaterGames);
    RecordProperty("peg_sized_allocations", static_cast<int>(WatchedAllocations));
}

}  // namespace
