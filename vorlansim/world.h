// The process-wide simulated LAN: units, sessions, failure injection, call
// counts, the clock and the state-event queue, all behind one lock.
#pragma once

#include "unit.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VorlanSim
{

struct SessionRecord
{
    std::string Host;
    bool Up = false;
    Vorlan::StateEventCallback Callbacks[Vorlan::VORLAN_STATE_MAX] = {};
    void* UserData[Vorlan::VORLAN_STATE_MAX] = {};
};

struct QueuedEvent
{
    std::string IP;
    Vorlan::StateEventType Type = Vorlan::VORLAN_STATE_INVALID;
    uint64_t Session = 0; // 0: every session of the unit
};

class World
{
public:
    // Never destroyed, so a late call during static destruction still finds
    // it; the threads are stopped and joined at exit.
    static World& Get();

    std::mutex M;

    // ---- units and sessions (lock held) ----
    Unit* FindUnit(const std::string& IP);
    SessionRecord* FindSession(uint64_t Id);
    void SetLANLocked(const std::vector<UnitConfig>& Configs);
    // Sessions of units that are not on line go down.
    void DropOfflineSessions();
    void CountCall(const std::string& IP, const std::string& Op);
    bool ConsumeFailure(const std::string& IP, const std::string& Op);
    // Queues what the unit has caused since the last call.
    void CollectEvents(Unit& U);

    std::vector<std::unique_ptr<Unit>> Units; // LAN order
    std::map<uint64_t, SessionRecord> Sessions;
    uint64_t NextSessionId = 1;
    std::map<std::pair<std::string, std::string>, int> Failures;
    std::map<std::pair<std::string, std::string>, int> Calls;

    // ---- clock (lock held unless noted) ----
    void AdvanceLocked(int64_t Ms);
    // Starts the wall-clock thread unless the manual clock is in use.
    void EnsureTicker();
    void SetManual(bool Manual);
    int64_t SimNow = 0;
    bool Manual = false;

    // ---- events (lock held unless noted) ----
    void Queue(const std::string& IP, Vorlan::StateEventType Type, uint64_t Session = 0);
    // Waits, lock held through Lock, until no callback of the session runs.
    void WaitForSessionIdle(std::unique_lock<std::mutex>& Lock, uint64_t Id);
    // Lock not held.
    void WaitForEvents();

    // Stops both threads; lock not held.
    void Shutdown();

private:
    World();
    void TickerLoop();
    void DeliveryLoop();

    bool Stopping = false;
    std::thread Ticker;
    std::condition_variable TickerWake;

    std::deque<QueuedEvent> Events;
    uint64_t EventsQueued = 0;
    uint64_t EventsDone = 0;
    uint64_t InFlight = 0; // session whose callback runs now
    std::thread Delivery;
    std::thread::id DeliveryId;
    std::condition_variable DeliveryWake;
    std::condition_variable DeliveryIdle;
};

} // namespace VorlanSim
