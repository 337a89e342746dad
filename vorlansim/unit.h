// One simulated unit: its presets, playback, marks, assets, drives, ingests
// and power state. Not thread-safe on its own; the world's lock guards it.
#pragma once

#include "simcontrol.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace VorlanSim
{

// Running time of a preset whose clip has no known length.
constexpr int32_t DefaultTRT = 30000;
// How long each power command keeps the unit away.
constexpr int64_t SoftRebootMS = 5000;
constexpr int64_t RebootMS = 20000;
// Ingest: copying, then processing, with a progress report every step.
constexpr int64_t IngestCopyMS = 3000;
constexpr int64_t IngestProcessMS = 1000;
constexpr int64_t IngestReportMS = 250;

// Metadata a unit would probe from a media file of that name and size;
// false for a file that is not media.
bool DeriveMetadata(const std::string& FullPath, int64_t Size, Vorlan::AssetMetadata& Out);
std::string MakeChecksum(const std::string& FullPath, int64_t Size);

class Unit
{
public:
    explicit Unit(const UnitConfig& Config);

    const UnitConfig& Config() const { return Info; }
    bool Online() const { return Powered && Reachable; }
    bool Powered = true;
    bool Reachable = true;
    bool ReportEmptyGUID = false;

    Vorlan::LANVorlan LANEntry() const;

    // Session operations; each queues the state events that it causes.
    std::vector<Vorlan::Preset> GetPresets() const;
    std::vector<Vorlan::PresetState> GetPresetStates() const;
    Vorlan::StatusCode CreatePreset(const Vorlan::Preset& P);
    Vorlan::StatusCode UpdatePreset(const Vorlan::Preset& P);
    Vorlan::StatusCode DeletePreset(int32_t PK);
    Vorlan::StatusCode SelectPreset(int32_t PK);
    void PutPreset(const Vorlan::Preset& P);

    Vorlan::StatusCode Take(int32_t PK);
    Vorlan::StatusCode Pause(int32_t PK);
    Vorlan::StatusCode End(int32_t PK);
    Vorlan::StatusCode SeekTo(int32_t PK, int32_t TimeMS);
    Vorlan::StatusCode GetTimeCode(Vorlan::TimeCode& Code, int32_t PK) const;

    Vorlan::StatusCode CreateMark(bool Countdown, int32_t PK, int32_t TimeMS, const std::string& Name);
    Vorlan::StatusCode RenameMark(bool Countdown, int32_t PK, int32_t TimeMS, const std::string& Name);
    Vorlan::StatusCode DeleteMark(bool Countdown, int32_t PK, int32_t TimeMS);

    const std::vector<Vorlan::Asset>& GetAssets() const { return Assets; }
    Vorlan::StatusCode ReadAssetMetadata(const std::string& FullPath, Vorlan::AssetMetadata& Out) const;
    Vorlan::StatusCode InstallAsset(const std::string& FullPath, int64_t Now);
    Vorlan::StatusCode DeleteAsset(const std::string& FullPath);
    void PutAsset(const Vorlan::Asset& A);
    std::vector<Vorlan::Drive> GetDisks() const;
    Vorlan::StatusCode GetDiskAssets(std::vector<Vorlan::ExternalAsset>& List, const std::string& Mountpoint,
                                     const std::string& Path) const;

    const Vorlan::KonaHardwareState& HWState() const { return Info.HWState; }
    void SetHWState(const Vorlan::KonaHardwareState& State);
    // Off line for Duration ms, or until PowerOn when Duration is negative.
    void PowerOff(int64_t Duration);
    void PowerOn();

    int32_t SelectedPK() const { return Selected; }
    int32_t PlayPosition(int32_t PK) const;
    bool AnyPlaying() const;

    // Moves playback, ingests and reboots forward by Ms.
    void Step(int64_t Ms);

    // State events caused since the last call, in order.
    std::vector<Vorlan::StateEventType> TakeEvents();

private:
    struct PlayState
    {
        bool Playing = false;
        bool Paused = false;
        bool Frozen = false;
        int32_t Position = 0;
        uint32_t CurrentLoop = 0;
        int64_t Elapsed = 0; // ms actually played, drives the level meters
    };
    struct Ingest
    {
        std::string Path;
        int64_t Elapsed = 0;
    };

    void Emit(Vorlan::StateEventType Type);
    Vorlan::Preset* FindPreset(int32_t PK);
    bool KnownFile(const std::string& FullPath, int64_t* Size) const;
    int32_t TRTOf(const Vorlan::Preset& P) const;
    int32_t InPointOf(const Vorlan::Preset& P) const;
    int32_t OutPointOf(const Vorlan::Preset& P) const;
    void Start(int32_t PK);
    void Stop(PlayState& S);
    void AdvancePreset(int32_t PK, int64_t Ms, std::vector<int32_t>& Done, int Depth);
    void StepIngests(int64_t Ms);
    void NoteMarkIDs(const Vorlan::Preset& P);
    Vorlan::Asset* FindAsset(const std::string& FullPath);
    const Vorlan::Asset* FindAsset(const std::string& FullPath) const;
    // Rebuilds AssetIndex after the list changed other than at its end.
    void IndexAssets();

    UnitConfig Info; // identity, drives and hardware state; presets and assets live below
    std::map<int32_t, Vorlan::Preset> Presets;
    std::map<int32_t, PlayState> Play;
    std::vector<Vorlan::Asset> Assets;
    // Place in Assets of the first asset of each path, kept in step with the list, so that a
    // look-up over the whole list does not search it once per asset.
    std::unordered_map<std::string, size_t> AssetIndex;
    std::map<std::string, Vorlan::AssetMetadata> Metadata;
    std::vector<Ingest> Ingests;
    int32_t Selected = 0;
    int32_t NextPK = 1;
    int32_t NextGotoID = 1;
    int32_t NextCountdownID = 1;
    int64_t RebootLeft = -1;
    std::vector<Vorlan::StateEventType> Pending;
};

} // namespace VorlanSim
