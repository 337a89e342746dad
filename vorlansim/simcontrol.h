// Control interface of the simulated units behind the stand-in device library.
// Tests build LANs, take units off line, inject failures, drive the clock and
// read back what reached a unit. The program itself never includes this.
//
// How the simulated units behave where a real unit leaves room:
// - Times are ms remaining. Take starts a preset at its in point (InPosition,
//   0 = TRT) and restarts one that plays; Pause toggles (fails when not
//   playing); SeekTo clamps to 0..TRT and fails when not playing; End stops.
//   TRT is the Duration of the first pinned asset (canvas order); a preset
//   without one, or whose clip has no length, runs 30,000 ms.
// - At the out point a pass loops (Loop more times, -1 for ever), then the
//   Link preset starts with the time left over, else FreezeAtEnd holds at the
//   out point (still playing), else the preset stops. Link wins over freeze.
// - GetTimeCode fails for a preset that is not playing. VUData has one level
//   (0-100) per Volume entry, at least 2, scaled by the entry; all 0 while
//   paused or frozen.
// - Time-code events come every 100 ms of simulated time while a preset of
//   the unit plays (paused ones included); SeekTo sends one at once.
// - InstallAsset copies a drive file into the asset folder: the asset shows
//   at once as INGESTING with CurrentSize 0, grows every 250 ms for 3 s, is
//   PROCESSING for 1 s, then READY with a checksum. The unit refuses a file
//   whose name its asset folder already holds. Assets given in a UnitConfig keep
//   the state they are given.
// - The asset folder lists the unit's assets besides the drive's entries.
// - Soft reboot takes the unit away for 5 s, reboot for 20 s, shut down
//   until PowerOn; playback stops and unfinished ingests end in ERROR.
// - A session that is down fails every call with NETWORKERROR before any
//   FailNext is consumed. A Reconnect that brings it back up queues one
//   presets, preset-states, assets and hardware-state event for it.
// - New pinned assets have Hue, Saturation, Brightness and Contrast 0.
// - CreatePreset refuses a preset whose PK is not 0 and gives the new one the
//   next free number.
#pragma once

#include "include/libvorlan.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VorlanSim
{

// A file or folder on a unit's drive, by its folder path on that drive
// ("\\Media\\clip.mov"); folders are implied by the files' paths and may
// also be listed on their own to exist empty.
struct DriveEntry
{
    std::string Path;
    int64_t Size = 0;
    bool IsDirectory = false;
};

struct DriveConfig
{
    std::string Mountpoint;
    bool IsExternal = false;
    int64_t Total = 0;
    int64_t Free = 0;
    std::vector<DriveEntry> Entries;
};

struct UnitConfig
{
    std::string IP;
    std::string GUID;
    std::string Nickname; // equal to GUID for a unit without a nickname
    std::string APIVersion = VORLAN_API_VERSION;
    std::string CommunicatorVersion = "5.2.1";
    Vorlan::UnitRole Role = Vorlan::VORLAN_ROLE_SINGLE;
    Vorlan::UnitType Type = Vorlan::VORLAN_UTYPE_SERVER_ALDER;

    // Installed assets land here: mount point, ":" and folder path.
    std::string AssetFolder = "C:\\Assets";
    std::vector<DriveConfig> Drives;

    std::vector<Vorlan::Asset> Assets;
    // Metadata by asset full path; an asset without an entry gets metadata
    // derived from its file name.
    std::map<std::string, Vorlan::AssetMetadata> Metadata;

    // A preset with PK 0 is given the next free number.
    std::vector<Vorlan::Preset> Presets;
    int32_t SelectedPK = 0;

    Vorlan::KonaHardwareState HWState;
    bool Online = true;
};

// Replaces the whole simulated LAN and clears failure injections and call
// counts. Sessions to units that vanish, or whose address now answers with
// another GUID, go off line.
VORLAN_API void SetLAN(const std::vector<UnitConfig>& Units);
// The built-in demo LAN that the library starts with.
VORLAN_API std::vector<UnitConfig> DemoLAN();
VORLAN_API void UseDemoLAN();

// Takes a unit off line (every session call fails with NETWORKERROR and
// Connected() is false) or back on line; sessions stay down until Reconnect.
VORLAN_API void SetOnline(const std::string& IP, bool Online);
VORLAN_API bool IsOnline(const std::string& IP);

// The next Count calls of Operation (a Session method name such as
// "GetPresets", or "GetLANVorlans") on the unit at IP fail with
// VORLAN_STATUS_FAILED. An empty IP matches every unit. "Session" makes the
// constructor's connection fail, "Connected" answers false; "GetLANVorlans"
// with an empty IP gives an empty list, with a unit's IP leaves that unit
// out. A Count of 0 clears the injection.
VORLAN_API void FailNext(const std::string& IP, const std::string& Operation, int Count);
// The unit answers GetUnitID with an empty GUID.
VORLAN_API void SetReportEmptyGUID(const std::string& IP, bool Empty);

// Calls per operation on the unit at IP, counted since the last reset
// (ResetCallCounts or SetLAN), failed calls included; the constructor counts
// as "Session", discovery as "GetLANVorlans" under IP "". An empty IP sums
// over every address.
VORLAN_API int CallCount(const std::string& IP, const std::string& Operation);
VORLAN_API void ResetCallCounts();

// Clock. The library starts on the wall clock; a test switches to the manual
// clock, which moves only when Advance is called. Advance runs playback,
// ingest and reboots forward in steps and queues the resulting state events.
VORLAN_API void UseManualClock(bool Manual);
VORLAN_API void Advance(int64_t Milliseconds);
VORLAN_API int64_t Now();

// Queues Count events of Type from the unit at IP, delivered by the library's
// own thread to every session of that unit that registered a callback.
VORLAN_API void FireEvent(const std::string& IP, Vorlan::StateEventType Type, int Count = 1);
// Blocks until every event queued so far has been delivered.
VORLAN_API void WaitForEvents();

// Brings a shut-down unit back, or a rebooting one at once.
VORLAN_API void PowerOn(const std::string& IP);

// What the unit holds now.
VORLAN_API std::vector<Vorlan::Preset> Presets(const std::string& IP);
VORLAN_API std::vector<Vorlan::PresetState> PresetStates(const std::string& IP);
VORLAN_API std::vector<Vorlan::Asset> Assets(const std::string& IP);
VORLAN_API int32_t SelectedPK(const std::string& IP);
// Current play position of a preset in ms remaining; -1 when not playing.
VORLAN_API int32_t PlayPosition(const std::string& IP, int32_t PK);
// Session objects to the unit at IP that are not yet destroyed, up or down.
VORLAN_API int SessionCount(const std::string& IP);

// Changes made behind the program's back, as another operator would; each
// queues the matching state event.
VORLAN_API void PutPreset(const std::string& IP, const Vorlan::Preset& P);
VORLAN_API void PutAsset(const std::string& IP, const Vorlan::Asset& A);
VORLAN_API void SetHardwareState(const std::string& IP, const Vorlan::KonaHardwareState& State);

} // namespace VorlanSim
