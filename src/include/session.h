// One connection to a Vorlan unit.
#pragma once

#include "common.h"
#include "datastructures.h"
#include "statuscodes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlan
{

// Called for each state event of the registered type, possibly on a thread of
// the library; UserData is the pointer given at registration.
using StateEventCallback = void (*)(StateEventType Type, void* UserData);

class VORLAN_API Session
{
public:
    Session(const std::string& Host, int32_t Flags);
    virtual ~Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Connected() const;
    StatusCode GetUnitID(std::string& GUID, std::string& Nickname);
    std::string GetHost() const;
    // An empty host reconnects to the session's own host.
    StatusCode Reconnect(const std::string& Host);

    StatusCode GetPresets(std::vector<Preset>& Presets);
    StatusCode GetPresetStates(std::vector<PresetState>& States);
    StatusCode CreatePreset(const Preset& NewPreset);
    StatusCode UpdatePreset(const Preset& ChangedPreset);
    StatusCode DeletePreset(int32_t PK);
    StatusCode SelectPreset(int32_t PK);

    StatusCode Take(int32_t PK);
    StatusCode Pause(int32_t PK);
    StatusCode End(int32_t PK);
    StatusCode SeekTo(int32_t PK, int32_t TimeMS);
    StatusCode GetTimeCode(TimeCode& Code, int32_t PK);

    StatusCode CreateGoto(int32_t PK, int32_t TimeMS, const std::string& Name);
    StatusCode CreateCountdown(int32_t PK, int32_t TimeMS, const std::string& Name);
    StatusCode RenameGoto(int32_t PK, int32_t TimeMS, const std::string& Name);
    StatusCode RenameCountdown(int32_t PK, int32_t TimeMS, const std::string& Name);
    StatusCode DeleteGoto(int32_t PK, int32_t TimeMS);
    StatusCode DeleteCountdown(int32_t PK, int32_t TimeMS);

    StatusCode GetAssets(std::vector<Asset>& Assets);
    StatusCode ReadAssetMetadata(const std::string& FullPath, AssetMetadata& Metadata);
    StatusCode InstallAsset(const std::string& FullPath);
    StatusCode DeleteAsset(const std::string& FullPath);
    StatusCode GetDisks(std::vector<Drive>& Drives);
    inline StatusCode GetDrives(std::vector<Drive>& Drives) { return GetDisks(Drives); }
    StatusCode GetDiskAssets(std::vector<ExternalAsset>& List, const std::string& Mountpoint,
                             const std::string& Path);

    StatusCode GetKonaHardwareState(KonaHardwareState& State);
    StatusCode SoftRebootVorlan();
    StatusCode RebootVorlan();
    StatusCode ShutdownVorlan();

    StatusCode SetStateEventCallback(StateEventType Type, StateEventCallback Function, void* UserData);

private:
    struct Impl;
    Impl* D;
};

// The units that answer on the local network, in the library's order.
VORLAN_API std::vector<LANVorlan> GetLANVorlans();

} // namespace Vorlan
