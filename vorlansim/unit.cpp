// The simulated unit model. Times are ms remaining to the clip's end, as on a
// real unit; playback runs from the in point down to the out point.
#include "unit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string_view>

namespace VorlanSim
{

using namespace Vorlan;

namespace
{

// "E:\Media\clip.mov" -> "E", "\Media\clip.mov".
bool SplitFullPath(const std::string& FullPath, std::string& Mount, std::string& Path)
{
    // The first colon parts the two. A missing or leading colon fails, and so does a path that
    // does not start at the root, such as "E:clip.mov". Mount and Path may already be written when
    // it fails.
    const size_t Colon = FullPath.find(':');
    if (Colon == std::string::npos || Colon == 0)
        return false;
    Mount = FullPath.substr(0, Colon);
    Path = FullPath.substr(Colon + 1);
    return !Path.empty() && Path[0] == '\\';
}

std::string FileNameOf(const std::string& FullPath)
{
    const size_t Slash = FullPath.find_last_of("\\/");
    return Slash == std::string::npos ? FullPath : FullPath.substr(Slash + 1);
}

// First asset of the first canvas that has one, in canvas order; null when nothing is pinned. The
// pointer leads into P. TRTOf takes the running time from this asset.
const PinnedAsset* FirstPinned(const Preset& P)
{
    for (const CanvasInfo& C : P.Canvases)
        if (!C.Assets.empty())
            return &C.Assets.front();
    return nullptr;
}

} // namespace

Unit::Unit(const UnitConfig& Config) : Info(Config)
{
    Reachable = Config.Online;
    Assets = Config.Assets;
    IndexAssets();
    Metadata = Config.Metadata;
    // Presets, assets and metadata live in members of their own from here on. Emptying the copies
    // in Info leaves one place to read and change them.
    Info.Presets.clear();
    Info.Assets.clear();
    Info.Metadata.clear();
    // A pass of its own before any preset is stored: with PKs 0 and 5 the counter is already past
    // 5 when the first one gets its number, so the two cannot collide.
    for (const Preset& P : Config.Presets)
        NextPK = std::max(NextPK, P.PK + 1);
    for (const Preset& P : Config.Presets)
        PutPreset(P);
    // A selection that names no preset becomes 0, which stands for none.
    Selected = Presets.count(Config.SelectedPK) ? Config.SelectedPK : 0;
    // PutPreset has queued events for the initial content; no one is to hear of those as changes.
    Pending.clear();
}

LANVorlan Unit::LANEntry() const
{
    LANVorlan L;
    L.APIVersion = Info.APIVersion;
    L.CommunicatorVersion = Info.CommunicatorVersion;
    L.GUID = Info.GUID;
    L.Nickname = Info.Nickname;
    L.IP = Info.IP;
    L.CurrentRole = Info.Role;
    L.Type = Info.Type;
    return L;
}

// Only queues the event. Session::Impl::Call has the world collect it after the operation, still
// under the lock.
void Unit::Emit(StateEventType Type)
{
    Pending.push_back(Type);
}

// The swap leaves the queue empty, so an event is handed over once.
std::vector<StateEventType> Unit::TakeEvents()
{
    std::vector<StateEventType> Out;
    Out.swap(Pending);
    return Out;
}

// Null when there is no such preset. The pointer is into the map, so a change through it changes
// the stored preset.
Preset* Unit::FindPreset(int32_t PK)
{
    auto It = Presets.find(PK);
    return It == Presets.end() ? nullptr : &It->second;
}

// ---- presets ---------------------------------------------------------------

std::vector<Preset> Unit::GetPresets() const
{
    std::vector<Preset> Out;
    Out.reserve(Presets.size());
    for (const auto& Entry : Presets)
        Out.push_back(Entry.second);
    return Out;
}

std::vector<PresetState> Unit::GetPresetStates() const
{
    std::vector<PresetState> Out;
    for (const auto& Entry : Presets)
    {
        PresetState S;
        S.PK = Entry.first;
        S.TRT = TRTOf(Entry.second);
        S.IsSelected = Entry.first == Selected;
        // A preset that was never started has no play entry and keeps the defaults of PresetState.
        // A stopped one keeps its entry, reset.
        auto It = Play.find(Entry.first);
        if (It != Play.end())
        {
            S.IsPlaying = It->second.Playing;
            S.IsPaused = It->second.Playing && It->second.Paused;
            S.CurrentLoop = It->second.CurrentLoop;
        }
        Out.push_back(S);
    }
    return Out;
}

// Moves both counters past the IDs a preset brings along, so that CreateMark does not give out one
// in use. A goto with ID 7 makes the next goto at least 8; countdowns count separately.
void Unit::NoteMarkIDs(const Preset& P)
{
    for (const auto& M : P.Gotos)
        NextGotoID = std::max(NextGotoID, M.first + 1);
    for (const auto& M : P.Countdowns)
        NextCountdownID = std::max(NextCountdownID, M.first + 1);
}

// Stores the preset whether or not it exists, where CreatePreset and UpdatePreset each insist on
// one case. A PK of 0 or less gets the next free number.
void Unit::PutPreset(const Preset& P)
{
    Preset Copy = P;
    if (Copy.PK <= 0)
        Copy.PK = NextPK;
    NextPK = std::max(NextPK, Copy.PK + 1);
    NoteMarkIDs(Copy);
    Presets[Copy.PK] = Copy;
    Emit(VORLAN_STATE_PRESETS);
    Emit(VORLAN_STATE_PRESETSTATES);
}

StatusCode Unit::CreatePreset(const Preset& P)
{
    // Only a preset without a number is new.
    if (P.PK != 0)
        return VORLAN_STATUS_FAILED;
    Preset Copy = P;
    Copy.PK = NextPK++;
    NoteMarkIDs(Copy);
    Presets[Copy.PK] = Copy;
    Emit(VORLAN_STATE_PRESETS);
    Emit(VORLAN_STATE_PRESETSTATES);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::UpdatePreset(const Preset& P)
{
    Preset* Old = FindPreset(P.PK);
    if (!Old)
        return VORLAN_STATUS_FAILED;
    // Taken before the old preset is overwritten, as it is needed for the comparison below.
    const int32_t OldTRT = TRTOf(*Old);
    *Old = P;
    NoteMarkIDs(P);
    const int32_t NewTRT = TRTOf(P);
    auto It = Play.find(P.PK);
    // A shorter clip must not leave the position beyond its start: 40000 ms remaining on a clip
    // now 30000 long becomes 30000.
    if (It != Play.end() && It->second.Playing)
        It->second.Position = std::min(It->second.Position, NewTRT);
    Emit(VORLAN_STATE_PRESETS);
    // Preset states carry the TRT, so they change only if it did.
    if (NewTRT != OldTRT)
        Emit(VORLAN_STATE_PRESETSTATES);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::DeletePreset(int32_t PK)
{
    if (!Presets.erase(PK))
        return VORLAN_STATUS_FAILED;
    // Play state goes with the preset; otherwise AnyPlaying would still count it. Links from other
    // presets stay, and AdvancePreset checks that their target exists.
    Play.erase(PK);
    if (Selected == PK)
        Selected = 0;
    Emit(VORLAN_STATE_PRESETS);
    Emit(VORLAN_STATE_PRESETSTATES);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::SelectPreset(int32_t PK)
{
    if (!FindPreset(PK))
        return VORLAN_STATUS_FAILED;
    // Selecting the selected preset again succeeds without an event.
    if (Selected != PK)
    {
        Selected = PK;
        Emit(VORLAN_STATE_PRESETSTATES);
    }
    return VORLAN_STATUS_OK;
}

// ---- playback --------------------------------------------------------------

int32_t Unit::TRTOf(const Preset& P) const
{
    const PinnedAsset* A = FirstPinned(P);
    AssetMetadata M;
    // A failed lookup or a length of 0, as a still may have, falls through to the default, so the
    // result stays above 0.
    if (A && ReadAssetMetadata(A->FullPath, M) == VORLAN_STATUS_OK && M.Duration > 0)
        return M.Duration;
    return DefaultTRT;
}

// Positions are time remaining, so the in point is the larger number. On a 60000 ms clip an
// InPosition of 45000 starts 15 s in, while 0 or 90000 starts at 60000, the beginning.
int32_t Unit::InPointOf(const Preset& P) const
{
    const int32_t TRT = TRTOf(P);
    return P.InPosition > 0 ? std::min(P.InPosition, TRT) : TRT;
}

// Held within 0 to TRT; an out point of 0 is the very end of the clip.
int32_t Unit::OutPointOf(const Preset& P) const
{
    return std::clamp(P.OutPosition, 0, TRTOf(P));
}

// Resets the whole state, so loop count, pause and freeze of an earlier run do not carry over. The
// preset must exist, as at throws otherwise; Take and AdvancePreset check before calling.
void Unit::Start(int32_t PK)
{
    PlayState& S = Play[PK];
    S = PlayState();
    S.Playing = true;
    S.Position = InPointOf(Presets.at(PK));
    Emit(VORLAN_STATE_PRESETSTATES);
}

// Resets the entry instead of erasing it, so the reference S held by AdvancePreset stays valid.
void Unit::Stop(PlayState& S)
{
    S = PlayState();
    Emit(VORLAN_STATE_PRESETSTATES);
}

// Restarts a preset that already plays and leaves other playing presets alone.
StatusCode Unit::Take(int32_t PK)
{
    if (!FindPreset(PK))
        return VORLAN_STATUS_FAILED;
    Start(PK);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::Pause(int32_t PK)
{
    if (!FindPreset(PK))
        return VORLAN_STATUS_FAILED;
    auto It = Play.find(PK);
    if (It == Play.end() || !It->second.Playing)
        return VORLAN_STATUS_FAILED;
    It->second.Paused = !It->second.Paused;
    Emit(VORLAN_STATE_PRESETSTATES);
    return VORLAN_STATUS_OK;
}

// Ending a preset that does not play succeeds and queues nothing; only an unknown one fails.
StatusCode Unit::End(int32_t PK)
{
    if (!FindPreset(PK))
        return VORLAN_STATUS_FAILED;
    auto It = Play.find(PK);
    if (It != Play.end() && It->second.Playing)
        Stop(It->second);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::SeekTo(int32_t PK, int32_t TimeMS)
{
    Preset* P = FindPreset(PK);
    if (!P)
        return VORLAN_STATUS_FAILED;
    auto It = Play.find(PK);
    if (It == Play.end() || !It->second.Playing)
        return VORLAN_STATUS_FAILED;
    It->second.Position = std::clamp(TimeMS, 0, TRTOf(*P));
    // Lets a preset held at its out point run again. A pause is kept, so a paused preset moves but
    // does not start.
    It->second.Frozen = false;
    Emit(VORLAN_STATE_TIMECODE);
    return VORLAN_STATUS_OK;
}

// Code is untouched on failure.
StatusCode Unit::GetTimeCode(TimeCode& Code, int32_t PK) const
{
    auto P = Presets.find(PK);
    auto It = Play.find(PK);
    if (P == Presets.end() || It == Play.end() || !It->second.Playing)
        return VORLAN_STATUS_FAILED;
    const PlayState& S = It->second;
    Code.PK = PK;
    Code.Time = S.Position;
    const std::vector<uint16_t>& Volume = P->second.Volume;
    const size_t Channels = std::max<size_t>(2, Volume.size());
    // Zeroed first, so the early return for paused or frozen presets already has its levels.
    Code.VUData.assign(Channels, 0);
    if (S.Paused || S.Frozen)
        return VORLAN_STATUS_OK;
    for (size_t C = 0; C < Channels; ++C)
    {
        // A full Volume of 65535 gives a gain of 1, as does a channel without an entry. The level
        // swings between 5 and 95, out of step from channel to channel: at Elapsed 0 channel 0 has
        // 50, which a Volume of 32768 turns into 25.
        const double Gain = C < Volume.size() ? Volume[C] / 65535.0 : 1.0;
        const double Level = 50.0 + 45.0 * std::sin(static_cast<double>(S.Elapsed) / 180.0 + 0.9 * static_cast<double>(C));
        Code.VUData[C] = static_cast<int32_t>(std::lround(Level * Gain));
    }
    return VORLAN_STATUS_OK;
}

int32_t Unit::PlayPosition(int32_t PK) const
{
    auto It = Play.find(PK);
    return It != Play.end() && It->second.Playing ? It->second.Position : -1;
}

// Paused and frozen presets count, as both are still playing.
bool Unit::AnyPlaying() const
{
    for (const auto& Entry : Play)
        if (Entry.second.Playing)
            return true;
    return false;
}

// Plays Ms of one preset; at the end of a pass it loops, starts the linked
// preset with the time left over, freezes or stops. Done lists the presets
// already moved in this step, so a link does not move one twice.
void Unit::AdvancePreset(int32_t PK, int64_t Ms, std::vector<int32_t>& Done, int Depth)
{
    // Noted before anything else, so that a chain of links leading back here finds it.
    Done.push_back(PK);
    auto PIt = Presets.find(PK);
    if (PIt == Presets.end())
        return;
    const Preset& P = PIt->second;
    PlayState& S = Play[PK];
    const int32_t In = InPointOf(P);
    const int32_t Out = OutPointOf(P);
    while (Ms > 0 && S.Playing && !S.Paused && !S.Frozen)
    {
        // Time to the out point. It is 0 or less after a seek to or past that point, and then the
        // pass ends at once without using time.
        const int64_t Left = static_cast<int64_t>(S.Position) - Out;
        if (Left > Ms)
        {
            S.Position -= static_cast<int32_t>(Ms);
            S.Elapsed += Ms;
            return;
        }
        // Only the part up to the out point is spent; the rest carries on. With 1000 left, 1500 to
        // play and an in point of 10000, a loop restarts at 10000 and the remaining 500 bring it
        // to 9500.
        if (Left > 0)
        {
            Ms -= Left;
            S.Elapsed += Left;
        }
        S.Position = Out;
        // A span of no length cannot loop; it ends at once.
        const bool MoreLoops = P.Loop == -1 || static_cast<int64_t>(S.CurrentLoop) < P.Loop;
        // Needs In > Out because an empty span uses no time: Ms would not fall, and an endless
        // loop would never leave this while.
        if (MoreLoops && In > Out)
        {
            ++S.CurrentLoop;
            S.Position = In;
            Emit(VORLAN_STATE_PRESETSTATES);
            continue;
        }
        // The depth limit ends a long chain of links within one step. Once it is reached, or if
        // the target is gone, the preset freezes or stops instead.
        if (P.Link > 0 && Presets.count(P.Link) && Depth < 16)
        {
            // Stopped before the next one starts, since a preset may link to itself and the
            // reverse order would stop the new run.
            Stop(S);
            const int32_t Next = P.Link;
            Start(Next);
            // A target already moved in this step is restarted but gets no more time now. A link
            // to itself is let through, although PK is in Done, so that it uses up the rest of Ms.
            if (std::find(Done.begin(), Done.end(), Next) == Done.end() || Next == PK)
                AdvancePreset(Next, Ms, Done, Depth + 1);
            return;
        }
        if (P.FreezeAtEnd)
        {
            S.Frozen = true;
            return;
        }
        Stop(S);
        return;
    }
}

// Moves the unit forward by Ms. While it is off, only the reboot time runs, and the step that
// powers it on does nothing else.
void Unit::Step(int64_t Ms)
{
    if (!Powered)
    {
        // A shut-down unit has -1 here and so waits for PowerOn.
        if (RebootLeft > 0)
        {
            RebootLeft -= Ms;
            if (RebootLeft <= 0)
                PowerOn();
        }
        return;
    }
    std::vector<int32_t> Done;
    // The playing presets are listed first because AdvancePreset can add to Play through a link.
    // One that a link moves before its turn is in Done and is skipped below.
    std::vector<int32_t> Playing;
    for (const auto& Entry : Play)
        if (Entry.second.Playing)
            Playing.push_back(Entry.first);
    for (int32_t PK : Playing)
        if (std::find(Done.begin(), Done.end(), PK) == Done.end())
            AdvancePreset(PK, Ms, Done, 0);
    StepIngests(Ms);
}

// ---- marks -----------------------------------------------------------------

StatusCode Unit::CreateMark(bool Countdown, int32_t PK, int32_t TimeMS, const std::string& Name)
{
    Preset* P = FindPreset(PK);
    if (!P)
        return VORLAN_STATUS_FAILED;
    if (TimeMS < 0)
        return VORLAN_STATUS_MISUSED;
    auto& Marks = Countdown ? P->Countdowns : P->Gotos;
    // A reference, so that Next++ moves the unit's own counter. IDs are shared out across all
    // presets, not per preset.
    int32_t& Next = Countdown ? NextCountdownID : NextGotoID;
    PresetMark M;
    M.ID = Next++;
    M.TimeMS = TimeMS;
    M.Name = Name;
    Marks[M.ID] = M;
    Emit(VORLAN_STATE_PRESETS);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::RenameMark(bool Countdown, int32_t PK, int32_t TimeMS, const std::string& Name)
{
    Preset* P = FindPreset(PK);
    if (!P)
        return VORLAN_STATUS_FAILED;
    bool Found = false;
    // Renames each mark at exactly this time, as several may share one. The choice yields a
    // reference, so the stored marks change and not a copy.
    for (auto& Entry : Countdown ? P->Countdowns : P->Gotos)
    {
        if (Entry.second.TimeMS == TimeMS)
        {
            Entry.second.Name = Name;
            Found = true;
        }
    }
    if (!Found)
        return VORLAN_STATUS_FAILED;
    Emit(VORLAN_STATE_PRESETS);
    return VORLAN_STATUS_OK;
}

StatusCode Unit::DeleteMark(bool Countdown, int32_t PK, int32_t TimeMS)
{
    Preset* P = FindPreset(PK);
    if (!P)
        return VORLAN_STATUS_FAILED;
    auto& Marks = Countdown ? P->Countdowns : P->Gotos;
    size_t Removed = 0;
    for (auto It = Marks.begin(); It != Marks.end();)
    {
        if (It->second.TimeMS == TimeMS)
        {
            // erase returns the next element; stepping on from the erased one would be invalid.
            It = Marks.erase(It);
            ++Removed;
        }
        else
        {
            ++It;
        }
    }
    if (!Removed)
        return VORLAN_STATUS_FAILED;
    Emit(VORLAN_STATE_PRESETS);
    return VORLAN_STATUS_OK;
}

// ---- assets and drives -----------------------------------------------------

void Unit::IndexAssets()
{
    AssetIndex.clear();
    AssetIndex.reserve(Assets.size());
    // Maps a path to its position in Assets. emplace keeps the first of two equal paths, the same
    // one the search in DeleteAsset finds. Positions survive growth of the vector but not an
    // erase, so DeleteAsset must call this again.
    for (size_t I = 0; I < Assets.size(); ++I)
        AssetIndex.emplace(Assets[I].FullPath, I);
}

// The pointer leads into the Assets vector and is good only until an asset is added or removed.
const Asset* Unit::FindAsset(const std::string& FullPath) const
{
    const auto It = AssetIndex.find(FullPath);
    return It == AssetIndex.end() ? nullptr : &Assets[It->second];
}

Asset* Unit::FindAsset(const std::string& FullPath)
{
    return const_cast<Asset*>(static_cast<const Unit*>(this)->FindAsset(FullPath));
}

// Looks among the unit's assets first, then in the entries of the drive named by the path. Names
// must match exactly, case included, and folders do not count. Size may be null and is written
// only when the file is found.
bool Unit::KnownFile(const std::string& FullPath, int64_t* Size) const
{
    if (const Asset* A = FindAsset(FullPath))
    {
        if (Size)
            *Size = A->TotalSize;
        return true;
    }
    std::string Mount, Path;
    if (!SplitFullPath(FullPath, Mount, Path))
        return false;
    for (const DriveConfig& D : Info.Drives)
    {
        if (D.Mountpoint != Mount)
            continue;
        for (const DriveEntry& E : D.Entries)
        {
            if (!E.IsDirectory && E.Path == Path)
            {
                if (Size)
                    *Size = E.Size;
                return true;
            }
        }
    }
    return false;
}

StatusCode Unit::ReadAssetMetadata(const std::string& FullPath, AssetMetadata& Out) const
{
    // Given metadata wins and needs no known file. Only without it are figures derived, from the
    // name and size of a file the unit knows.
    auto It = Metadata.find(FullPath);
    if (It != Metadata.end())
    {
        Out = It->second;
        return VORLAN_STATUS_OK;
    }
    int64_t Size = 0;
    if (!KnownFile(FullPath, &Size))
        return VORLAN_STATUS_FAILED;
    return DeriveMetadata(FullPath, Size, Out) ? VORLAN_STATUS_OK : VORLAN_STATUS_FAILED;
}

StatusCode Unit::InstallAsset(const std::string& FullPath, int64_t Now)
{
    int64_t Size = 0;
    std::string Mount, Path;
    // Everything that can fail is checked before the unit changes, so a refused install leaves no
    // trace.
    if (!SplitFullPath(FullPath, Mount, Path) || !KnownFile(FullPath, &Size))
        return VORLAN_STATUS_FAILED;
    // "E:\Media\clip.mov" goes to "C:\Assets\clip.mov" when the asset folder is "C:\Assets"; the
    // source folders are dropped.
    const std::string Target = Info.AssetFolder + "\\" + FileNameOf(FullPath);
    // The unit does not copy over an asset that it already holds.
    if (FindAsset(Target))
        return VORLAN_STATUS_FAILED;
    auto Meta = Metadata.find(FullPath);
    if (Meta != Metadata.end())
    {
        // The asset gets its own copy under the new path, and the source keeps its entry.
        AssetMetadata Copy = Meta->second;
        Copy.FilePath = Target;
        Metadata[Target] = Copy;
    }
    Asset A;
    A.FullPath = Target;
    A.TotalSize = Size;
    A.CurrentSize = 0;
    A.LastModified = 1700000000 + Now / 1000;
    A.Status = VORLAN_ASSETSTATE_INGESTING;
    Assets.push_back(A);
    AssetIndex.emplace(Target, Assets.size() - 1);
    Ingests.push_back({Target, 0});
    Emit(VORLAN_STATE_ASSETS);
    return VORLAN_STATUS_OK;
}

void Unit::StepIngests(int64_t Ms)
{
    for (auto It = Ingests.begin(); It != Ingests.end();)
    {
        Asset* A = FindAsset(It->Path);
        // An ingest without its asset has nothing left to fill.
        if (!A)
        {
            It = Ingests.erase(It);
            continue;
        }
        const int64_t Before = It->Elapsed;
        const int64_t After = Before + Ms;
        It->Elapsed = After;
        if (After < IngestCopyMS)
        {
            // True when the step crosses a report mark. With marks every 250 ms, going from 200 to
            // 300 reports, and from 250 to 300 does not.
            if (After / IngestReportMS != Before / IngestReportMS)
            {
                // Multiplied before dividing, as After / IngestCopyMS alone would be 0 throughout
                // the copy.
                A->CurrentSize = A->TotalSize * After / IngestCopyMS;
                Emit(VORLAN_STATE_ASSETS);
            }
            ++It;
            continue;
        }
        // The status test makes this happen once. A step long enough for both phases passes here
        // and then goes straight to READY below, with an event for each.
        if (A->Status == VORLAN_ASSETSTATE_INGESTING)
        {
            A->CurrentSize = A->TotalSize;
            A->Status = VORLAN_ASSETSTATE_PROCESSING;
            Emit(VORLAN_STATE_ASSETS);
        }
        if (After >= IngestCopyMS + IngestProcessMS)
        {
            A->Status = VORLAN_ASSETSTATE_READY;
            A->Checksum = MakeChecksum(A->FullPath, A->TotalSize);
            Emit(VORLAN_STATE_ASSETS);
            It = Ingests.erase(It);
            continue;
        }
        ++It;
    }
}

StatusCode Unit::DeleteAsset(const std::string& FullPath)
{
    auto It = std::find_if(Assets.begin(), Assets.end(), [&](const Asset& A) { return A.FullPath == FullPath; });
    if (It == Assets.end())
        return VORLAN_STATUS_FAILED;
    Assets.erase(It);
    // Assets behind the erased one have moved up, so their positions in the index are out of date.
    IndexAssets();
    Metadata.erase(FullPath);
    // Stops a copy still under way, or a later asset at the same path could be filled by the old
    // ingest.
    Ingests.erase(std::remove_if(Ingests.begin(), Ingests.end(), [&](const Ingest& I) { return I.Path == FullPath; }),
                  Ingests.end());
    Emit(VORLAN_STATE_ASSETS);
    return VORLAN_STATUS_OK;
}

void Unit::PutAsset(const Asset& A)
{
    // Replaced in place, so its position in the index stays right.
    if (Asset* Old = FindAsset(A.FullPath))
    {
        *Old = A;
    }
    else
    {
        Assets.push_back(A);
        AssetIndex.emplace(A.FullPath, Assets.size() - 1);
    }
    Emit(VORLAN_STATE_ASSETS);
}

std::vector<Drive> Unit::GetDisks() const
{
    std::vector<Drive> Out;
    for (const DriveConfig& D : Info.Drives)
    {
        Drive R;
        R.Mountpoint = D.Mountpoint;
        R.Total = D.Total;
        R.Free = D.Free;
        R.Used = D.Total - D.Free;
        R.IsExternal = D.IsExternal;
        Out.push_back(R);
    }
    return Out;
}

StatusCode Unit::GetDiskAssets(std::vector<ExternalAsset>& List, const std::string& Mountpoint,
                               const std::string& Path) const
{
    std::string Mount = Mountpoint;
    // Accepts "E:" as well as "E".
    if (!Mount.empty() && Mount.back() == ':')
        Mount.pop_back();
    const DriveConfig* D = nullptr;
    for (const DriveConfig& Candidate : Info.Drives)
        if (Candidate.Mountpoint == Mount)
            D = &Candidate;
    if (!D)
        return VORLAN_STATUS_FAILED;
    std::string Folder = Path;
    // "\Media\" becomes "\Media", and the root "\" becomes empty. The Prefix below then ends in
    // exactly one backslash, so that "\Med" does not match "\Media\clip.mov".
    while (!Folder.empty() && Folder.back() == '\\')
        Folder.pop_back();
    if (!Folder.empty() && Folder[0] != '\\')
        return VORLAN_STATUS_FAILED;

    // The root exists even on an empty drive. Another folder must be listed itself or have
    // something beneath it.
    bool FolderExists = Folder.empty();
    const std::string Prefix = Folder + "\\";
    std::vector<ExternalAsset> Folders, Files;
    Files.reserve(D->Entries.size() + Assets.size());
    const auto Visit = [&](std::string_view EntryPath, int64_t Size, bool IsDirectory) {
        if (IsDirectory && EntryPath == Folder)
            FolderExists = true;
        if (EntryPath.size() <= Prefix.size() || EntryPath.compare(0, Prefix.size(), Prefix) != 0)
            return;
        FolderExists = true;
        // A further backslash means the entry lies deeper, so its next folder is listed instead:
        // under "\Media", "\Media\Day1\a.mov" shows as folder Day1 and "\Media\clip.mov" as a
        // file.
        const size_t Slash = EntryPath.find('\\', Prefix.size());
        ExternalAsset X;
        X.Filename = std::string(EntryPath.substr(Prefix.size(), Slash == std::string_view::npos
                                                                     ? std::string_view::npos
                                                                     : Slash - Prefix.size()));
        X.FullPath.reserve(Mount.size() + 1 + Prefix.size() + X.Filename.size());
        X.FullPath.append(Mount).append(":").append(Prefix).append(X.Filename);
        if (Slash != std::string_view::npos || IsDirectory)
        {
            X.IsDirectory = true;
            Folders.push_back(std::move(X));
        }
        else
        {
            X.FileSize = Size;
            Files.push_back(std::move(X));
        }
    };
    // Everything on the drive: its own entries, then the assets stored on it.
    for (const DriveEntry& E : D->Entries)
        Visit(E.Path, E.Size, E.IsDirectory);
    // Visited after the drive's entries, so an asset wins over an entry of the same name. Its
    // CurrentSize is shown, so a file still being copied appears at the size reached so far.
    for (const Asset& A : Assets)
    {
        // As SplitFullPath parts it: the mount point up to the first colon, then a path from the root.
        const std::string& Full = A.FullPath;
        if (!Mount.empty() && Full.size() > Mount.size() + 1 && Full.compare(0, Mount.size(), Mount) == 0 &&
            Full[Mount.size()] == ':' && Full[Mount.size() + 1] == '\\' && Mount.find(':') == std::string::npos)
            Visit(std::string_view(Full).substr(Mount.size() + 1), A.CurrentSize, false);
    }
    if (!FolderExists)
        return VORLAN_STATUS_FAILED;

    // By name, one entry a name, the last one listed winning; a folder hides a file of its name.
    const auto ByName = [](const ExternalAsset& L, const ExternalAsset& R) { return L.Filename < R.Filename; };
    const auto LastOfEachName = [](std::vector<ExternalAsset>& Entries) {
        // Sorted by reference: an entry is two strings to move about in a sort.
        std::vector<ExternalAsset*> Order;
        Order.reserve(Entries.size());
        for (ExternalAsset& E : Entries)
            Order.push_back(&E);
        const auto ByNameOf = [](const ExternalAsset* L, const ExternalAsset* R) { return L->Filename < R->Filename; };
        // The sort must be stable: equal names keep their listing order, and the last of a run is
        // then the last one listed.
        if (!std::is_sorted(Order.begin(), Order.end(), ByNameOf))
            std::stable_sort(Order.begin(), Order.end(), ByNameOf);
        std::vector<ExternalAsset> Kept;
        Kept.reserve(Entries.size());
        for (size_t I = 0; I < Order.size(); ++I)
            if (I + 1 == Order.size() || Order[I + 1]->Filename != Order[I]->Filename)
                Kept.push_back(std::move(*Order[I]));
        Entries.swap(Kept);
    };
    LastOfEachName(Folders);
    LastOfEachName(Files);
    std::vector<ExternalAsset> Shown;
    Shown.reserve(Files.size());
    // The binary search relies on Folders being sorted by name, which LastOfEachName has just
    // done.
    for (ExternalAsset& F : Files)
        if (!std::binary_search(Folders.begin(), Folders.end(), F, ByName))
            Shown.push_back(std::move(F));
    // Appends to List, folders first, and does not clear it. The failing returns all come earlier,
    // so List is then untouched.
    List.reserve(List.size() + Folders.size() + Shown.size());
    std::move(Folders.begin(), Folders.end(), std::back_inserter(List));
    std::move(Shown.begin(), Shown.end(), std::back_inserter(List));
    return VORLAN_STATUS_OK;
}

// ---- unit ------------------------------------------------------------------

void Unit::SetHWState(const KonaHardwareState& State)
{
    Info.HWState = State;
    Emit(VORLAN_STATE_HWSTATE);
}

// Duration is the time until the unit returns by itself, or -1 to stay off. Presets and the
// selection are kept.
void Unit::PowerOff(int64_t Duration)
{
    Powered = false;
    RebootLeft = Duration;
    for (auto& Entry : Play)
        Entry.second = PlayState();
    // A copy cut short by the power loss leaves a broken file.
    for (const Ingest& I : Ingests)
        if (Asset* A = FindAsset(I.Path))
            A->Status = VORLAN_ASSETSTATE_ERROR;
    // The broken asset stays in the list, so InstallAsset refuses that name until the asset is
    // deleted.
    Ingests.clear();
    // Events not yet collected are dropped with the power; a session that reconnects is told the
    // whole state anew.
    Pending.clear();
}

// Playback does not resume, as PowerOff reset it. Called by Step when the reboot time has run out.
void Unit::PowerOn()
{
    Powered = true;
    RebootLeft = -1;
}

} // namespace VorlanSim
