// LAN discovery and the control interface that tests use to shape the
// simulated LAN and read back what reached a unit.
#include "world.h"

namespace
{
using VorlanSim::Unit;
using VorlanSim::World;

// Holds the world's mutex for the lifetime of a local variable. W must be declared before Lock,
// since members are initialized in that order and Lock uses W. The mutex isn't recursive, so a
// function holding a Locked must not call another that creates one.
struct Locked
{
    World& W = World::Get();
    std::lock_guard<std::mutex> Lock{W.M};
};
} // namespace

namespace Vorlan
{

// Counts the call under an empty IP, even when it then fails. A failure set for the empty IP
// yields an empty list for the whole round.
std::vector<LANVorlan> GetLANVorlans()
{
    Locked L;
    L.W.EnsureTicker();
    L.W.CountCall("", "GetLANVorlans");
    std::vector<LANVorlan> Found;
    if (L.W.ConsumeFailure("", "GetLANVorlans"))
        return Found;
    for (const auto& U : L.W.Units)
    {
        // A unit made to fail this call misses one discovery round.
        if (U->Online() && !L.W.ConsumeFailure(U->Config().IP, "GetLANVorlans"))
            Found.push_back(U->LANEntry());
    }
    return Found;
}

} // namespace Vorlan

namespace VorlanSim
{

void SetLAN(const std::vector<UnitConfig>& Units)
{
    Locked L;
    L.W.SetLANLocked(Units);
}

// Takes no lock itself, because SetLAN does and a second lock on the same thread would hang.
void UseDemoLAN()
{
    SetLAN(DemoLAN());
}

// Reachable is updated before the sessions are dropped, so the drop sees the new state. An unknown
// IP is ignored.
void SetOnline(const std::string& IP, bool Online)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
    {
        U->Reachable = Online;
        L.W.DropOfflineSessions();
    }
}

bool IsOnline(const std::string& IP)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U && U->Online();
}

// Count replaces what is pending instead of adding to it: 3 followed by 1 leaves one failure. Zero
// or less clears it.
void FailNext(const std::string& IP, const std::string& Operation, int Count)
{
    Locked L;
    if (Count > 0)
        L.W.Failures[{IP, Operation}] = Count;
    else
        L.W.Failures.erase({IP, Operation});
}

void SetReportEmptyGUID(const std::string& IP, bool Empty)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
        U->ReportEmptyGUID = Empty;
}

// An empty IP sums the operation over all units, including calls recorded without a unit, such as
// discovery. Looking up with find avoids creating an entry for an operation that was never called.
int CallCount(const std::string& IP, const std::string& Operation)
{
    Locked L;
    if (!IP.empty())
    {
        auto It = L.W.Calls.find({IP, Operation});
        return It == L.W.Calls.end() ? 0 : It->second;
    }
    int Total = 0;
    for (const auto& Entry : L.W.Calls)
        if (Entry.first.second == Operation)
            Total += Entry.second;
    return Total;
}

void ResetCallCounts()
{
    Locked L;
    L.W.Calls.clear();
}

void UseManualClock(bool Manual)
{
    Locked L;
    L.W.SetManual(Manual);
}

// Returns once the events are queued, not delivered, so a test needs WaitForEvents before checking
// callbacks. Advancing 250 ms from 0 queues time codes at 100 and 200 for a playing unit.
void Advance(int64_t Milliseconds)
{
    Locked L;
    if (Milliseconds > 0)
        L.W.AdvanceLocked(Milliseconds);
}

int64_t Now()
{
    Locked L;
    return L.W.SimNow;
}

// Events aren't merged, so a Count of 3 calls each matching callback three times.
void FireEvent(const std::string& IP, Vorlan::StateEventType Type, int Count)
{
    Locked L;
    for (int I = 0; I < Count; ++I)
        L.W.Queue(IP, Type);
}

// Must not hold a Locked here: the member function takes the mutex itself, and the delivery thread
// needs it to make progress.
void WaitForEvents()
{
    World::Get().WaitForEvents();
}

void PowerOn(const std::string& IP)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
        U->PowerOn();
}

// Returns an empty list for an unknown IP, which looks the same as a unit without presets.
std::vector<Vorlan::Preset> Presets(const std::string& IP)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U ? U->GetPresets() : std::vector<Vorlan::Preset>();
}

std::vector<Vorlan::PresetState> PresetStates(const std::string& IP)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U ? U->GetPresetStates() : std::vector<Vorlan::PresetState>();
}

std::vector<Vorlan::Asset> Assets(const std::string& IP)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U ? U->GetAssets() : std::vector<Vorlan::Asset>();
}

int32_t SelectedPK(const std::string& IP)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U ? U->SelectedPK() : 0;
}

int32_t PlayPosition(const std::string& IP, int32_t PK)
{
    Locked L;
    Unit* U = L.W.FindUnit(IP);
    return U ? U->PlayPosition(PK) : -1;
}

// Counts session records whether or not they are still up.
int SessionCount(const std::string& IP)
{
    Locked L;
    int Count = 0;
    for (const auto& Entry : L.W.Sessions)
        if (Entry.second.Host == IP)
            ++Count;
    return Count;
}

// Collecting right after the change queues its events at once; otherwise they would wait for the
// next clock step, which a manual clock may never take.
void PutPreset(const std::string& IP, const Vorlan::Preset& P)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
    {
        U->PutPreset(P);
        L.W.CollectEvents(*U);
    }
}

void PutAsset(const std::string& IP, const Vorlan::Asset& A)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
    {
        U->PutAsset(A);
        L.W.CollectEvents(*U);
    }
}

void SetHardwareState(const std::string& IP, const Vorlan::KonaHardwareState& State)
{
    Locked L;
    if (Unit* U = L.W.FindUnit(IP))
    {
        U->SetHWState(State);
        L.W.CollectEvents(*U);
    }
}

} // namespace VorlanSim
