// State-event delivery: one library thread hands queued events to the
// sessions' callbacks, never on the caller's thread, and never into a
// session that has been destroyed.
#include "world.h"

namespace VorlanSim
{

void World::Queue(const std::string& IP, Vorlan::StateEventType Type, uint64_t Session)
{
    if (Stopping)
        return;
    Events.push_back({IP, Type, Session});
    ++EventsQueued;
    if (!Delivery.joinable())
    {
        Delivery = std::thread(&World::DeliveryLoop, this);
        DeliveryId = Delivery.get_id();
    }
    DeliveryWake.notify_one();
}

void World::DeliveryLoop()
{
    std::unique_lock<std::mutex> Lock(M);
    for (;;)
    {
        DeliveryWake.wait(Lock, [this] { return Stopping || !Events.empty(); });
        if (Stopping)
            break;
        const QueuedEvent E = Events.front();
        Events.pop_front();
        // Sessions are visited in id order and looked up afresh after each
        // callback, since the map may change while the lock is released.
        uint64_t Last = 0;
        for (;;)
        {
            auto It = Sessions.upper_bound(Last);
            for (; It != Sessions.end(); ++It)
            {
                const SessionRecord& S = It->second;
                if (E.Session && It->first != E.Session)
                    continue;
                if (S.Up && S.Host == E.IP && E.Type < Vorlan::VORLAN_STATE_MAX && S.Callbacks[E.Type])
                    break;
            }
            if (It == Sessions.end())
                break;
            Last = It->first;
            const Vorlan::StateEventCallback Function = It->second.Callbacks[E.Type];
            void* const UserData = It->second.UserData[E.Type];
            InFlight = Last;
            Lock.unlock();
            Function(E.Type, UserData);
            Lock.lock();
            InFlight = 0;
            DeliveryIdle.notify_all();
        }
        ++EventsDone;
        DeliveryIdle.notify_all();
    }
}

void World::WaitForSessionIdle(std::unique_lock<std::mutex>& Lock, uint64_t Id)
{
    // A callback that destroys its own session must not wait for itself.
    if (std::this_thread::get_id() == DeliveryId)
        return;
    DeliveryIdle.wait(Lock, [&] { return InFlight != Id; });
}

void World::WaitForEvents()
{
    std::unique_lock<std::mutex> Lock(M);
    if (std::this_thread::get_id() == DeliveryId)
        return;
    const uint64_t Target = EventsQueued;
    DeliveryIdle.wait(Lock, [&] { return Stopping || EventsDone >= Target; });
}

} // namespace VorlanSim
