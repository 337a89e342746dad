// Vorlan::Session against the simulated units. Every call is counted, fails
// with NETWORKERROR while the session is down and may be made to fail by
// the control interface; the unit then does the work under the world lock.
#include "world.h"

namespace Vorlan
{

using VorlanSim::Unit;
using VorlanSim::World;

// Holds just the key of the session's record; host, connection state and callbacks live in the
// world's record, under the world lock.
struct Session::Impl
{
    uint64_t Id = 0;

    // Runs Fn on the session's unit once the call has reached it.
    template <typename F> StatusCode Call(const char* Op, F&& Fn) const
    {
        World& W = World::Get();
        // Held while Fn runs. The mutex is not recursive, so Fn must not lock it again.
        std::lock_guard<std::mutex> Lock(W.M);
        W.EnsureTicker();
        // The result is used unchecked: the constructor makes the record and only the destructor
        // erases it.
        VorlanSim::SessionRecord* S = W.FindSession(Id);
        // Counted before the checks, so that failed calls count too.
        W.CountCall(S->Host, Op);
        // A session that is down does not even look for its unit, so a unit that comes back does
        // not revive it; that takes Reconnect.
        Unit* U = S->Up ? W.FindUnit(S->Host) : nullptr;
        if (!U || !U->Online())
        {
            S->Up = false;
            return VORLAN_STATUS_NETWORKERROR;
        }
        // Tested after the connection, so a call on a dead session uses up no injected failure.
        // Such a failure skips Fn but leaves the session up.
        if (W.ConsumeFailure(S->Host, Op))
            return VORLAN_STATUS_FAILED;
        const StatusCode Result = Fn(*U, *S);
        W.CollectEvents(*U);
        // Fn may have switched the unit off. The result was taken before this, so the reboot or
        // shutdown call itself still reports OK.
        W.DropOfflineSessions();
        return Result;
    }
};

// A connection that fails does not throw: the object exists with its session down, and Reconnect
// can bring it up later.
Session::Session(const std::string& Host, int32_t /*Flags*/) : D(new Impl)
{
    World& W = World::Get();
    std::lock_guard<std::mutex> Lock(W.M);
    W.EnsureTicker();
    D->Id = W.NextSessionId++;
    VorlanSim::SessionRecord& S = W.Sessions[D->Id];
    S.Host = Host;
    W.CountCall(Host, "Session");
    Unit* U = W.FindUnit(Host);
    // Evaluated left to right, so an injected failure is used up only when the unit can be
    // reached.
    S.Up = U && U->Online() && !W.ConsumeFailure(Host, "Session");
}

Session::~Session()
{
    World& W = World::Get();
    // A unique_lock, because WaitForSessionIdle takes the lock object itself.
    std::unique_lock<std::mutex> Lock(W.M);
    W.Sessions.erase(D->Id);
    W.WaitForSessionIdle(Lock, D->Id);
    Lock.unlock();
    // Deleted last, since the wait above still reads the Id.
    delete D;
}

// Goes through Call like other operations, so asking is counted, can be made to fail, and marks
// the session down if the unit has gone.
bool Session::Connected() const
{
    return D->Call("Connected", [](Unit&, VorlanSim::SessionRecord&) { return VORLAN_STATUS_OK; }) ==
           VORLAN_STATUS_OK;
}

StatusCode Session::GetUnitID(std::string& GUID, std::string& Nickname)
{
    return D->Call("GetUnitID", [&](Unit& U, VorlanSim::SessionRecord&) {
        GUID = U.ReportEmptyGUID ? std::string() : U.Config().GUID;
        Nickname = U.Config().Nickname;
        return VORLAN_STATUS_OK;
    });
}

// Does not use Call: it answers with the host even while the session is down.
std::string Session::GetHost() const
{
    World& W = World::Get();
    std::lock_guard<std::mutex> Lock(W.M);
    const VorlanSim::SessionRecord* S = W.FindSession(D->Id);
    W.CountCall(S->Host, "GetHost");
    return S->Host;
}

// Does its own checks instead of using Call, which would refuse a session that is down.
StatusCode Session::Reconnect(const std::string& Host)
{
    World& W = World::Get();
    std::lock_guard<std::mutex> Lock(W.M);
    W.EnsureTicker();
    VorlanSim::SessionRecord* S = W.FindSession(D->Id);
    // An empty host keeps the present one. A new host is stored before the attempt, so the call is
    // counted under it and it stays even if the attempt fails.
    if (!Host.empty())
        S->Host = Host;
    W.CountCall(S->Host, "Reconnect");
    // Read before Up changes, because only a session that was down gets the announcement below.
    const bool WasUp = S->Up;
    Unit* U = W.FindUnit(S->Host);
    if (!U || !U->Online())
    {
        S->Up = false;
        return VORLAN_STATUS_NETWORKERROR;
    }
    if (W.ConsumeFailure(S->Host, "Reconnect"))
    {
        // Unlike an injected failure in Call, this one leaves the session down.
        S->Up = false;
        return VORLAN_STATUS_FAILED;
    }
    S->Up = true;
    // A fresh connection hears the unit's whole state once, as a unit
    // announces itself to a new subscriber.
    if (!WasUp)
    {
        for (StateEventType Type : {VORLAN_STATE_PRESETS, VORLAN_STATE_PRESETSTATES, VORLAN_STATE_ASSETS,
                                    VORLAN_STATE_HWSTATE})
            W.Queue(S->Host, Type, D->Id);
    }
    return VORLAN_STATUS_OK;
}

// Presets is replaced by a copy on success and left alone on failure, as with the other list
// getters here.
StatusCode Session::GetPresets(std::vector<Preset>& Presets)
{
    return D->Call("GetPresets", [&](Unit& U, VorlanSim::SessionRecord&) {
        Presets = U.GetPresets();
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::GetPresetStates(std::vector<PresetState>& States)
{
    return D->Call("GetPresetStates", [&](Unit& U, VorlanSim::SessionRecord&) {
        States = U.GetPresetStates();
        return VORLAN_STATUS_OK;
    });
}

// The new number is not returned; a caller finds it by reading the presets again.
StatusCode Session::CreatePreset(const Preset& NewPreset)
{
    return D->Call("CreatePreset", [&](Unit& U, VorlanSim::SessionRecord&) { return U.CreatePreset(NewPreset); });
}

StatusCode Session::UpdatePreset(const Preset& ChangedPreset)
{
    return D->Call("UpdatePreset",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.UpdatePreset(ChangedPreset); });
}

StatusCode Session::DeletePreset(int32_t PK)
{
    return D->Call("DeletePreset", [&](Unit& U, VorlanSim::SessionRecord&) { return U.DeletePreset(PK); });
}

StatusCode Session::SelectPreset(int32_t PK)
{
    return D->Call("SelectPreset", [&](Unit& U, VorlanSim::SessionRecord&) { return U.SelectPreset(PK); });
}

StatusCode Session::Take(int32_t PK)
{
    return D->Call("Take", [&](Unit& U, VorlanSim::SessionRecord&) { return U.Take(PK); });
}

StatusCode Session::Pause(int32_t PK)
{
    return D->Call("Pause", [&](Unit& U, VorlanSim::SessionRecord&) { return U.Pause(PK); });
}

StatusCode Session::End(int32_t PK)
{
    return D->Call("End", [&](Unit& U, VorlanSim::SessionRecord&) { return U.End(PK); });
}

StatusCode Session::SeekTo(int32_t PK, int32_t TimeMS)
{
    return D->Call("SeekTo", [&](Unit& U, VorlanSim::SessionRecord&) { return U.SeekTo(PK, TimeMS); });
}

StatusCode Session::GetTimeCode(TimeCode& Code, int32_t PK)
{
    return D->Call("GetTimeCode", [&](Unit& U, VorlanSim::SessionRecord&) { return U.GetTimeCode(Code, PK); });
}

StatusCode Session::CreateGoto(int32_t PK, int32_t TimeMS, const std::string& Name)
{
    // The flag picks the kind of mark in the unit: false for gotos, true for countdowns, here and
    // in the calls below.
    return D->Call("CreateGoto",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.CreateMark(false, PK, TimeMS, Name); });
}

StatusCode Session::CreateCountdown(int32_t PK, int32_t TimeMS, const std::string& Name)
{
    return D->Call("CreateCountdown",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.CreateMark(true, PK, TimeMS, Name); });
}

// A mark is addressed by its exact time, not by its ID.
StatusCode Session::RenameGoto(int32_t PK, int32_t TimeMS, const std::string& Name)
{
    return D->Call("RenameGoto",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.RenameMark(false, PK, TimeMS, Name); });
}

StatusCode Session::RenameCountdown(int32_t PK, int32_t TimeMS, const std::string& Name)
{
    return D->Call("RenameCountdown",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.RenameMark(true, PK, TimeMS, Name); });
}

StatusCode Session::DeleteGoto(int32_t PK, int32_t TimeMS)
{
    return D->Call("DeleteGoto",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.DeleteMark(false, PK, TimeMS); });
}

StatusCode Session::DeleteCountdown(int32_t PK, int32_t TimeMS)
{
    return D->Call("DeleteCountdown",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.DeleteMark(true, PK, TimeMS); });
}

StatusCode Session::GetAssets(std::vector<Asset>& Assets)
{
    return D->Call("GetAssets", [&](Unit& U, VorlanSim::SessionRecord&) {
        Assets = U.GetAssets();
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::ReadAssetMetadata(const std::string& FullPath, AssetMetadata& Metadata)
{
    return D->Call("ReadAssetMetadata",
                   [&](Unit& U, VorlanSim::SessionRecord&) { return U.ReadAssetMetadata(FullPath, Metadata); });
}

StatusCode Session::InstallAsset(const std::string& FullPath)
{
    return D->Call("InstallAsset", [&](Unit& U, VorlanSim::SessionRecord&) {
        // SimNow is read without locking because Call already holds the world lock.
        return U.InstallAsset(FullPath, World::Get().SimNow);
    });
}

StatusCode Session::DeleteAsset(const std::string& FullPath)
{
    return D->Call("DeleteAsset", [&](Unit& U, VorlanSim::SessionRecord&) { return U.DeleteAsset(FullPath); });
}

StatusCode Session::GetDisks(std::vector<Drive>& Drives)
{
    return D->Call("GetDisks", [&](Unit& U, VorlanSim::SessionRecord&) {
        Drives = U.GetDisks();
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::GetDiskAssets(std::vector<ExternalAsset>& List, const std::string& Mountpoint,
                                  const std::string& Path)
{
    return D->Call("GetDiskAssets", [&](Unit& U, VorlanSim::SessionRecord&) {
        // The unit appends to the list it is given. Through a local list the caller's is replaced
        // rather than added to, and stays as it was on failure.
        std::vector<ExternalAsset> Found;
        const StatusCode Result = U.GetDiskAssets(Found, Mountpoint, Path);
        if (Result == VORLAN_STATUS_OK)
            List = std::move(Found);
        return Result;
    });
}

StatusCode Session::GetKonaHardwareState(KonaHardwareState& State)
{
    return D->Call("GetKonaHardwareState", [&](Unit& U, VorlanSim::SessionRecord&) {
        State = U.HWState();
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::SoftRebootVorlan()
{
    return D->Call("SoftRebootVorlan", [](Unit& U, VorlanSim::SessionRecord&) {
        U.PowerOff(VorlanSim::SoftRebootMS);
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::RebootVorlan()
{
    return D->Call("RebootVorlan", [](Unit& U, VorlanSim::SessionRecord&) {
        U.PowerOff(VorlanSim::RebootMS);
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::ShutdownVorlan()
{
    return D->Call("ShutdownVorlan", [](Unit& U, VorlanSim::SessionRecord&) {
        // A negative time never counts down in Unit::Step, so the unit stays off until PowerOn.
        U.PowerOff(-1);
        return VORLAN_STATUS_OK;
    });
}

StatusCode Session::SetStateEventCallback(StateEventType Type, StateEventCallback Function, void* UserData)
{
    return D->Call("SetStateEventCallback", [&](Unit&, VorlanSim::SessionRecord& S) {
        // Checked before Type is used as an index. There is one callback slot per type, so a later
        // call replaces the function and its user data together.
        if (Type <= VORLAN_STATE_INVALID || Type >= VORLAN_STATE_MAX)
            return VORLAN_STATUS_MISUSED;
        S.Callbacks[Type] = Function;
        S.UserData[Type] = UserData;
        return VORLAN_STATUS_OK;
    });
}

} // namespace Vorlan
