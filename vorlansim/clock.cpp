// The simulated clock: the wall clock by default, ticked by a library
// thread, or a manual clock that moves only when a test advances it.
#include "world.h"

#include <algorithm>
#include <chrono>

namespace VorlanSim
{

namespace
{
// Simulation step; time codes fall on every tenth step.
constexpr int64_t StepMS = 10;
constexpr int64_t TimeCodeMS = 100;
constexpr std::chrono::milliseconds TickPeriod(20);
} // namespace

void World::AdvanceLocked(int64_t Ms)
{
    while (Ms > 0)
    {
        const int64_t Dt = std::min(Ms, StepMS - SimNow % StepMS);
        SimNow += Dt;
        Ms -= Dt;
        for (auto& U : Units)
        {
            U->Step(Dt);
            CollectEvents(*U);
            if (SimNow % TimeCodeMS == 0 && U->Online() && U->AnyPlaying())
                Queue(U->Config().IP, Vorlan::VORLAN_STATE_TIMECODE);
        }
    }
}

void World::EnsureTicker()
{
    if (!Manual && !Stopping && !Ticker.joinable())
        Ticker = std::thread(&World::TickerLoop, this);
}

void World::SetManual(bool Value)
{
    Manual = Value;
    EnsureTicker();
    TickerWake.notify_all();
}

void World::TickerLoop()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> Lock(M);
    Clock::time_point Last = Clock::now();
    while (!Stopping)
    {
        if (Manual)
        {
            TickerWake.wait(Lock, [this] { return Stopping || !Manual; });
            Last = Clock::now();
            continue;
        }
        TickerWake.wait_for(Lock, TickPeriod, [this] { return Stopping || Manual; });
        if (Stopping || Manual)
            continue;
        const int64_t Elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Last).count();
        if (Elapsed <= 0)
            continue;
        Last += std::chrono::milliseconds(Elapsed);
        AdvanceLocked(Elapsed);
    }
}

} // namespace VorlanSim
