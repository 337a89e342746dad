// The world's lifetime, unit and session look-ups, failure injection and
// call counts.
#include "world.h"

#include <atomic>

namespace VorlanSim
{

namespace
{

std::atomic<World*> Created{nullptr};

// Joins the library's threads when the process ends normally, before the
// runtime tears down what they use.
struct ThreadJoiner
{
    ~ThreadJoiner()
    {
        // Created is null unless Get has run, so a process that never used the world does not
        // build one just to shut it down.
        if (World* W = Created.load())
            W->Shutdown();
    }
} Joiner;

} // namespace

World& World::Get()
{
    static World* Instance = [] {
        World* W = new World();
        Created.store(W);
        return W;
    }();
    return *Instance;
}

World::World()
{
    SetLANLocked(DemoLAN());
}

void World::Shutdown()
{
    {
        // Setting the flag under M keeps a thread from missing the wake-up between testing it and
        // going to sleep. The block ends before the joins, since a thread still needing M could
        // then never finish.
        std::lock_guard<std::mutex> Lock(M);
        Stopping = true;
    }
    TickerWake.notify_all();
    DeliveryWake.notify_all();
    DeliveryIdle.notify_all();
    const std::thread::id Self = std::this_thread::get_id();
    // A thread cannot join itself, which matters if shutdown is reached from one of these two
    // threads.
    if (Ticker.joinable() && Ticker.get_id() != Self)
        Ticker.join();
    if (Delivery.joinable() && Delivery.get_id() != Self)
        Delivery.join();
}

Unit* World::FindUnit(const std::string& IP)
{
    if (IP.empty())
        return nullptr;
    for (auto& U : Units)
        if (U->Config().IP == IP)
            return U.get();
    return nullptr;
}

SessionRecord* World::FindSession(uint64_t Id)
{
    auto It = Sessions.find(Id);
    return It == Sessions.end() ? nullptr : &It->second;
}

void World::SetLANLocked(const std::vector<UnitConfig>& Configs)
{
    std::vector<std::unique_ptr<Unit>> Fresh;
    for (const UnitConfig& S : Configs)
        Fresh.push_back(std::make_unique<Unit>(S));
    // This must run before Units is replaced, because FindUnit still has to find the old unit for
    // the GUID comparison.
    for (auto& Entry : Sessions)
    {
        SessionRecord& S = Entry.second;
        Unit* Old = FindUnit(S.Host);
        Unit* New = nullptr;
        for (auto& U : Fresh)
            if (!New && U->Config().IP == S.Host)
                New = U.get();
        // A session survives only when the same unit stays at its address.
        if (!Old || !New || Old->Config().GUID != New->Config().GUID || !New->Online())
            S.Up = false;
    }
    // Destroys the old units, so a Unit pointer obtained earlier dangles from here on.
    Units = std::move(Fresh);
    Failures.clear();
    Calls.clear();
}

void World::DropOfflineSessions()
{
    for (auto& Entry : Sessions)
    {
        Unit* U = FindUnit(Entry.second.Host);
        if (!U || !U->Online())
            Entry.second.Up = false;
    }
}

void World::CountCall(const std::string& IP, const std::string& Op)
{
    ++Calls[{IP, Op}];
}

bool World::ConsumeFailure(const std::string& IP, const std::string& Op)
{
    // A failure set for this address is used up before one stored under the empty address, which
    // matches any unit.
    for (const std::string& Key : {IP, std::string()})
    {
        auto It = Failures.find({Key, Op});
        if (It != Failures.end() && It->second > 0)
        {
            // A count of 2 fails two calls: the first leaves 1, the second reaches 0 and removes
            // the entry.
            if (--It->second == 0)
                Failures.erase(It);
            return true;
        }
    }
    return false;
}

void World::CollectEvents(Unit& U)
{
    // Taken even when the unit is off line, so its events are dropped here and do not surface once
    // it returns.
    const std::vector<Vorlan::StateEventType> Caused = U.TakeEvents();
    if (!U.Online())
        return;
    for (Vorlan::StateEventType Type : Caused)
        Queue(U.Config().IP, Type);
}

} // namespace VorlanSim
