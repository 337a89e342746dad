// Records exchanged with the Vorlan device library.
#pragma once

#include "common.h"
#include "macros.h"
#include "statuscodes.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlan
{

enum class CanvasOrientationEnum : int32_t
{
    Invalid = 0,
    Custom = 1,
    Single = 2,
    Standard = 3,
    Landscape = 4,
    Portrait = 5
};

struct Size2D
{
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const Size2D& Other) const { return Width == Other.Width && Height == Other.Height; }
    bool operator!=(const Size2D& Other) const { return !(*this == Other); }
};

struct Coords2D
{
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const Coords2D& Other) const { return X == Other.X && Y == Other.Y; }
    bool operator!=(const Coords2D& Other) const { return !(*this == Other); }
};

// Both bases define ==, so without its own operators a comparison of two Rects would be ambiguous.
// Size2D is the first base, so brace initialisation takes the size before the position:
// Rect{{1920, 1080}, {0, 10}} lies at X 0, Y 10.
struct Rect : public Size2D, public Coords2D
{
    bool operator==(const Rect& Other) const
    {
        // Each cast picks one base's comparison; comparing the Rects directly would call this
        // operator again without end.
        return static_cast<const Coords2D&>(*this) == static_cast<const Coords2D&>(Other) &&
               static_cast<const Size2D&>(*this) == static_cast<const Size2D&>(Other);
    }
    bool operator!=(const Rect& Other) const { return !(*this == Other); }
};

struct Cube : public Rect
{
    int32_t Z = 0;
    int32_t Depth = 0;

    bool operator==(const Cube& Other) const
    {
        return static_cast<const Rect&>(*this) == static_cast<const Rect&>(Other) && Z == Other.Z &&
               Depth == Other.Depth;
    }
    bool operator!=(const Cube& Other) const { return !(*this == Other); }
};

// The virtual destructor lets a derived record be deleted through an Object pointer. It also makes
// the records neither plain bytes for memcpy nor aggregates to fill from a braced field list.
struct Object
{
    virtual ~Object() = default;
};

struct CanvasOrientation : public Object
{
    Coords2D CustomCoords;
    CanvasOrientationEnum Orientation = CanvasOrientationEnum::Invalid;

    // Not explicit, so an enum value converts to a CanvasOrientation by itself. Coords is read
    // only here and copied, so the caller keeps ownership; null gives 0, 0.
    CanvasOrientation(CanvasOrientationEnum Input = CanvasOrientationEnum::Invalid,
                      const Coords2D* Coords = nullptr)
        : CustomCoords(Coords ? *Coords : Coords2D{}), Orientation(Input)
    {
    }

    operator CanvasOrientationEnum() const { return Orientation; }

    // CustomCoords count even when Orientation is not Custom: two Landscape values with X 0 and X
    // 10 are unequal.
    bool operator==(const CanvasOrientation& Other) const
    {
        return Orientation == Other.Orientation && CustomCoords == Other.CustomCoords;
    }
    bool operator!=(const CanvasOrientation& Other) const { return !(*this == Other); }
    // Compares the orientation alone, whatever the coordinates. Without these exact overloads, the
    // conversions to and from the enum would make such a comparison ambiguous.
    bool operator==(CanvasOrientationEnum Other) const { return Orientation == Other; }
    bool operator!=(CanvasOrientationEnum Other) const { return Orientation != Other; }
};

struct PinnedAsset : public Object
{
    std::string FullPath;
    Cube PinnedCoords;
    float Hue = 0.0f;
    float Saturation = 0.0f;
    float Brightness = 0.0f;
    float Contrast = 0.0f;
};

struct ProjectorCanvasConfig : public Object
{
    CanvasOrientation Orientation;
    Size2D Dimensions;
    uint32_t NumOutputs = 0;
};

struct CanvasInfo : public Object
{
    ProjectorCanvasConfig CanvasCfg;
    std::vector<PinnedAsset> Assets;
    SinkType SinkTypes = VORLAN_SINK_INVALID;
    uint32_t Index = 0;
};

// Session renames and deletes gotos and countdowns by PK and TimeMS; those calls take no ID.
struct PresetMark : public Object
{
    int32_t ID = 0;
    int32_t TimeMS = 0;
    std::string Name;
};

struct LANVorlan : public Object
{
    std::string APIVersion;
    std::string CommunicatorVersion;
    std::string GUID;
    std::string Nickname;
    std::string IP;
    UnitRole CurrentRole = VORLAN_ROLE_INVALID;
    UnitType Type = VORLAN_UTYPE_INVALID;
};

struct TimeCode : public Object
{
    int32_t PK = 0;
    int32_t Time = 0;
    std::vector<int32_t> VUData;
};

struct Drive : public Object
{
    std::string Mountpoint;
    int64_t Total = 0;
    int64_t Used = 0;
    int64_t Free = 0;
    bool IsExternal = false;
};

struct Asset : public Object
{
    std::string FullPath;
    // MetadataCache reuses stored metadata only while Checksum and Status both match, and an empty
    // checksum never matches. A change in LastModified alone causes no new read.
    std::string Checksum;
    int64_t LastModified = 0;
    int64_t TotalSize = 0;
    int64_t CurrentSize = 0;
    AssetState Status = VORLAN_ASSETSTATE_INVALID;
};

struct AssetMetadata : public Object
{
    std::string FilePath;
    std::string VideoFormat;
    std::string AudioFormat;
    std::string ContainerFormat;
    Size2D Resolution;
    // Unsigned, while Asset::TotalSize is signed: in a direct comparison a size of -1 there would
    // turn into 18446744073709551615.
    uint64_t TotalSize = 0;
    uint32_t VBitrate = 0;
    uint32_t ABitrate = 0;
    uint32_t ASampleRate = 0;
    uint32_t AChannels = 0;
    uint32_t FPS = 0;
    int32_t Duration = 0;
};

struct TabOrdering : public Object
{
    int32_t TabID = 0;
    int32_t Index = 0;

    // The defaults let TabDisplayOrder[Key] create a missing entry. The parameters hide the
    // members of the same names, so an assignment in the body would need this->.
    TabOrdering(int32_t TabID = 0, int32_t Index = 0) : TabID(TabID), Index(Index) {}
};

struct ExternalAsset : public Object
{
    std::string Filename;
    std::string FullPath;
    int64_t FileSize = 0;
    bool IsDirectory = false;
};

struct PresetState : public Object
{
    int32_t PK = 0;
    int32_t TRT = 0;
    uint32_t CurrentLoop = 0;
    bool IsPlaying = false;
    bool IsPaused = false;
    bool IsSelected = false;
};

// First and last player number (from 1) of a set of players.
using PlayerRange = std::pair<uint32_t, uint32_t>;

struct Preset : public Object
{
    std::string Name;
    std::string Notes;
    std::string Color;
    // LookupCanvasByPlayer returns pointers into this vector, so adding or removing canvases can
    // leave them dangling; look them up again afterwards.
    std::vector<CanvasInfo> Canvases;
    // Iteration order is unspecified; sort by TimeMS where marks must come in time order.
    std::unordered_map<int32_t, PresetMark> Gotos;
    std::unordered_map<int32_t, PresetMark> Countdowns;
    std::vector<uint16_t> Volume;
    // Iterates by ascending key, not by Index: key 1 with Index 5 comes before key 2 with Index 0.
    std::map<int32_t, TabOrdering> TabDisplayOrder;
    int32_t PK = 0;
    int32_t Loop = 0;
    int32_t Link = 0;
    int32_t DissolveInMS = 0;
    int32_t DissolveOutMS = 0;
    int32_t FadeInMS = 0;
    int32_t FadeOutMS = 0;
    int32_t InPosition = 0;
    int32_t OutPosition = 0;
    int32_t Dissolve = 0;
    bool FreezeAtEnd = false;

    // Players follow the canvases' outputs in canvas order, from player 1.
    VORLAN_API Player GetPlayersForCanvas(uint32_t Index) const;
    // Points into Canvases; null when no canvas feeds that player.
    VORLAN_API CanvasInfo* LookupCanvasByPlayer(Player PlayerNum);
    // A new range that the caller deletes, or null.
    VORLAN_API PlayerRange* GetPlayerRangeForCanvas(uint32_t Index) const;
    VORLAN_API Player GetActivePlayerForCanvas(uint32_t Index) const;
};

struct KonaHardwareState : public Object
{
    // Each output is listed because a shorter list would zero the rest instead of setting
    // VORLAN_RES_INVALID. Raising NUM_KONA_OUTS needs more entries here; lowering it stops the
    // compile.
    ResolutionMode Resolutions[NUM_KONA_OUTS] = {VORLAN_RES_INVALID, VORLAN_RES_INVALID, VORLAN_RES_INVALID,
                                                 VORLAN_RES_INVALID};
    RefreshMode RefreshRate = VORLAN_REFRESH_INVALID;
    ::Vorlan::HDRMode HDRMode = VORLAN_HDR_DISABLED;
    EOTFMode EOTFSetting = VORLAN_EOTF_NORMAL;
    KonaAudioConfig AudioConfig = VORLAN_KAC_DISABLED;
    bool ConstLumin = false;
};

// Pixel size of each video mode.
extern VORLAN_API const std::map<ResolutionMode, Size2D> ResolutionSizeMap;

} // namespace Vorlan
