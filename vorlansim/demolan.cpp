// The demo LAN that the library starts with: three units on loopback
// addresses, each with an external drive and nested media folders to import
// from, assets in every state and presets that use loops, links, marks, trims
// and a two-output canvas.
#include "simcontrol.h"

namespace VorlanSim
{

using namespace Vorlan;

namespace
{

// The ll suffix makes both constants 64-bit, so a product such as 14 * GiB, about 15 billion, is
// computed without overflowing int.
constexpr int64_t GiB = 1024ll * 1024 * 1024;
constexpr int64_t MiB = 1024ll * 1024;

// Current below zero stands for a complete file and copies Size into CurrentSize. A value of 0 or
// more is taken as it is, so encore.mov, given 1 GiB of 3 GiB, shows a third of its bytes present.
// State is stored independently, so the caller has to keep the two in step.
Asset MakeAsset(const std::string& Path, int64_t Size, AssetState State, const std::string& Checksum,
                int64_t Current = -1)
{
    Asset A;
    A.FullPath = Path;
    A.TotalSize = Size;
    A.CurrentSize = Current < 0 ? Size : Current;
    A.Status = State;
    A.Checksum = Checksum;
    // A constant, not the current time, so repeated calls of DemoLAN give identical assets.
    A.LastModified = 1718000000;
    return A;
}

// Derives the audio and video rates from the other arguments, so they can't contradict the size,
// duration and channel count. Path must equal both the map key and the asset's FullPath, since the
// callers repeat it by hand.
AssetMetadata MakeMetadata(const std::string& Path, int64_t Size, const char* Video, const char* Audio,
                           const char* Container, Size2D Resolution, uint32_t FPS, int32_t Duration,
                           uint32_t Channels)
{
    AssetMetadata M;
    M.FilePath = Path;
    M.VideoFormat = Video;
    M.AudioFormat = Audio;
    M.ContainerFormat = Container;
    M.Resolution = Resolution;
    M.TotalSize = static_cast<uint64_t>(Size);
    M.FPS = FPS;
    M.Duration = Duration;
    M.AChannels = Channels;
    // A clip with zero channels reports zero for the sample rate and the bit rate as well.
    // Otherwise the rate is 48000 samples of 24 bits per channel, whatever the Audio text says:
    // two channels give 2304000 bits per second.
    M.ASampleRate = Channels ? 48000 : 0;
    M.ABitrate = Channels ? 48000u * 24u * Channels : 0;
    // The duration is cut to whole seconds, and the added 1 keeps the divisor above zero for clips
    // shorter than a second. For intro.mov, 2202009600 bytes * 8 / (95 + 1) gives 183500800. The
    // product is computed in 64 bits and only the quotient is narrowed, which matters because 14
    // GiB in bits doesn't fit in 32. A duration of zero or less gives rate 0.
    M.VBitrate = Duration > 0 ? static_cast<uint32_t>(Size * 8 / (Duration / 1000 + 1)) : 0;
    return M;
}

// Fills the canvas before attaching the asset, so AttachAssetToCanvas is handed one whose
// orientation, dimensions and output count are already set. With an empty Asset the attachment is
// skipped, and Alignment and AssetSize are then not read.
CanvasInfo MakeCanvas(uint32_t Index, CanvasOrientationEnum Orientation, Size2D Dimensions, uint32_t Outputs,
                      const std::string& Asset, EasyCanvasAlignment Alignment, Size2D AssetSize)
{
    CanvasInfo C;
    C.Index = Index;
    C.CanvasCfg.Orientation = CanvasOrientation(Orientation);
    C.CanvasCfg.Dimensions = Dimensions;
    C.CanvasCfg.NumOutputs = Outputs;
    C.SinkTypes = VORLAN_SINK_KONA;
    if (!Asset.empty())
        AttachAssetToCanvas(Alignment, Asset, AssetSize, C);
    return C;
}

// Gives every preset a full-length Volume vector at 65535, which callers may replace afterwards.
// TabIndex is the place within tab 0 and is independent of PK: Backdrop has PK 5 but index 3,
// ahead of Finale with PK 4 and index 4.
Preset MakePreset(int32_t PK, const std::string& Name, const std::string& Notes, int32_t TabIndex)
{
    Preset P;
    P.PK = PK;
    P.Name = Name;
    P.Notes = Notes;
    P.Color = "#3a6ea5";
    P.Volume.assign(NUM_KONA_AUDIO_CHANNELS, 65535);
    P.TabDisplayOrder[0] = TabOrdering(0, TabIndex);
    return P;
}

// The ID is both the map key and a field of the mark, and the two must agree. Adding an ID again
// to the same map replaces the earlier mark. Gotos and Countdowns are separate maps, so ID 1 can
// occur in both, as it does in Intro.
void AddMark(std::unordered_map<int32_t, PresetMark>& Marks, int32_t ID, int32_t TimeMS, const std::string& Name)
{
    PresetMark M;
    M.ID = ID;
    M.TimeMS = TimeMS;
    M.Name = Name;
    Marks[ID] = M;
}

// Entries is left for the caller to fill. Free is a stated figure that isn't computed from the
// entries, so adding a file to a drive doesn't lower it.
DriveConfig MakeDrive(const std::string& Mount, bool External, int64_t Total, int64_t Free)
{
    DriveConfig D;
    D.Mountpoint = Mount;
    D.IsExternal = External;
    D.Total = Total;
    D.Free = Free;
    return D;
}

const Size2D HD{1920, 1080};
const Size2D UHD{3840, 2160};

// Builds drives and presets as local objects, then copies them into the unit through initializer
// lists. Changes to a local after its copy no longer reach the unit, so each one has to be
// finished before the matching assignment to U.Drives or U.Presets.
UnitConfig StageLeft()
{
    UnitConfig U;
    U.IP = "127.0.0.2";
    U.GUID = "VRLN-7F3A-21C4-0001";
    U.Nickname = "Stage Left";
    U.Role = VORLAN_ROLE_PRIMARY;
    U.Type = VORLAN_UTYPE_SERVER_ALDER;
    U.AssetFolder = "C:\\Assets";

    // Entry paths start with a backslash and leave out the drive letter, which is held in
    // Mountpoint. Folders on the way to a file aren't listed separately; the entries flagged true,
    // with size 0, are those that no listed file path would imply.
    DriveConfig C = MakeDrive("C", false, 2000 * GiB, 1210 * GiB);
    C.Entries.push_back({"\\Assets", 0, true});
    C.Entries.push_back({"\\Logs\\playout.log", 2 * MiB, false});
    DriveConfig D = MakeDrive("D", false, 8000 * GiB, 5100 * GiB);
    D.Entries = {
        {"\\Library\\Trailers\\season_trailer.mov", 1800 * MiB, false},
        {"\\Library\\Trailers\\teaser_15s.mp4", 45 * MiB, false},
        {"\\Library\\Slates\\house_rules.png", 6 * MiB, false},
        {"\\Library\\Slates\\Sponsors\\sponsor_a.png", 512 * 1024, false},
        {"\\Library\\Slates\\Sponsors\\sponsor_b.png", 768 * 1024, false},
        {"\\Library\\Backgrounds\\fog_loop_4k.mov", 11 * GiB, false},
    };
    DriveConfig E = MakeDrive("E", true, 4000 * GiB, 2650 * GiB);
    E.Entries = {
        {"\\Media\\Shows\\intro.mov", 2100 * MiB, false},
        {"\\Media\\Shows\\act1_opening.mov", 14 * GiB, false},
        {"\\Media\\Shows\\act2_finale.mxf", 9 * GiB, false},
        {"\\Media\\Shows\\encore.mov", 3 * GiB, false},
        {"\\Media\\Loops\\ambient_loop.mov", 800 * MiB, false},
        {"\\Media\\Loops\\rain_4k.mov", 5 * GiB, false},
        {"\\Media\\Loops\\stars_wide.mp4", 1200 * MiB, false},
        {"\\Media\\Stills\\logo.png", 3 * MiB, false},
        {"\\Media\\Stills\\interval_720.jpg", 1 * MiB, false},
        {"\\Media\\Audio\\house_music.wav", 600 * MiB, false},
        {"\\Media\\Archive", 0, true},
        {"\\readme.txt", 4096, false},
    };
    U.Drives = {C, D, E};

    // The same prefix builds the asset paths, the metadata keys and the paths pinned on canvases.
    // These are joined by plain string equality, so a file renamed in one place must be renamed in
    // all of them. It matches AssetFolder plus a separator.
    const std::string A = "C:\\Assets\\";
    U.Assets = {
        MakeAsset(A + "intro.mov", 2100 * MiB, VORLAN_ASSETSTATE_READY, "9c1f0a7e5b3d2c41"),
        MakeAsset(A + "walkin_loop.mov", 950 * MiB, VORLAN_ASSETSTATE_READY, "1e2d3c4b5a697887"),
        MakeAsset(A + "countdown_5min.mp4", 420 * MiB, VORLAN_ASSETSTATE_READY, "a0b1c2d3e4f50617"),
        MakeAsset(A + "act1_opening.mov", 14 * GiB, VORLAN_ASSETSTATE_READY, "5f4e3d2c1b0a9988"),
        MakeAsset(A + "act2_finale.mxf", 9 * GiB, VORLAN_ASSETSTATE_READY, "77aa66bb55cc44dd"),
        MakeAsset(A + "sponsor_reel_720.mp4", 310 * MiB, VORLAN_ASSETSTATE_READY, "0f1e2d3c4b5a6978"),
        MakeAsset(A + "backdrop_4k.mov", 6 * GiB, VORLAN_ASSETSTATE_READY, "c3d4e5f60718293a"),
        MakeAsset(A + "interval_slate.png", 2 * MiB, VORLAN_ASSETSTATE_READY, "deadbeef00c0ffee"),
        MakeAsset(A + "lobby_loop.mp4", 700 * MiB, VORLAN_ASSETSTATE_READY, ""),
        MakeAsset(A + "encore.mov", 3 * GiB, VORLAN_ASSETSTATE_INGESTING, "", 1 * GiB),
        MakeAsset(A + "credits.mov", 1500 * MiB, VORLAN_ASSETSTATE_PROCESSING, ""),
        MakeAsset(A + "broken_clip.mov", 120 * MiB, VORLAN_ASSETSTATE_ERROR, "", 40 * MiB),
    };
    // Six of the twelve assets get metadata. sponsor_reel_720.mp4, which preset 5 pins, is among
    // those without an entry here.
    U.Metadata[A + "intro.mov"] =
        MakeMetadata(A + "intro.mov", 2100 * MiB, "ProRes 422 HQ", "PCM S24LE", "QuickTime / MOV", HD, 30, 95000, 2);
    U.Metadata[A + "walkin_loop.mov"] = MakeMetadata(A + "walkin_loop.mov", 950 * MiB, "ProRes 422", "",
                                                     "QuickTime / MOV", HD, 25, 60000, 0);
    U.Metadata[A + "countdown_5min.mp4"] = MakeMetadata(A + "countdown_5min.mp4", 420 * MiB, "H.264 High",
                                                        "AAC LC", "MP4", HD, 30, 300000, 2);
    U.Metadata[A + "act1_opening.mov"] = MakeMetadata(A + "act1_opening.mov", 14 * GiB, "ProRes 4444",
                                                      "PCM S24LE", "QuickTime / MOV", UHD, 50, 1245000, 8);
    U.Metadata[A + "act2_finale.mxf"] = MakeMetadata(A + "act2_finale.mxf", 9 * GiB, "DNxHR HQX", "PCM S24LE",
                                                     "MXF OP1a", UHD, 25, 812000, 8);
    U.Metadata[A + "backdrop_4k.mov"] = MakeMetadata(A + "backdrop_4k.mov", 6 * GiB, "ProRes 422 HQ", "",
                                                     "QuickTime / MOV", UHD, 60, 180000, 0);

    // 1: walk-in loop, for ever.
    Preset Walkin = MakePreset(1, "Walk-in loop", "Runs until house lights", 0);
    Walkin.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, A + "walkin_loop.mov",
                                         VORLAN_ECALIGN_SCALED_CENTERED, HD));
    Walkin.Loop = -1;
    // 2: intro, links into act 1.
    Preset Intro = MakePreset(2, "Intro", "Cue 12", 1);
    Intro.Canvases.push_back(
        MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, A + "intro.mov", VORLAN_ECALIGN_SCALED_CENTERED, HD));
    // A link holds the PK of the next preset, not its tab index or its place in U.Presets.
    // Renumbering Act 1 means changing this too.
    Intro.Link = 3;
    Intro.FadeOutMS = 1000;
    AddMark(Intro.Gotos, 1, 80000, "Titles");
    AddMark(Intro.Gotos, 2, 30000, "Logo sting");
    AddMark(Intro.Countdowns, 1, 10000, "Cue lights");
    // 3: act 1, trimmed, holds its last frame.
    Preset Act1 = MakePreset(3, "Act 1", "Trimmed to the cue", 2);
    Act1.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, UHD, 1, A + "act1_opening.mov",
                                       VORLAN_ECALIGN_STRETCHED, UHD));
    // The in point is larger than the out point because positions count the time left. Of the
    // 1245000 ms clip, play starts 45 s in and stops 5 s before the end, leaving 1195 s. The marks
    // below lie between the two points, so all of them are passed.
    Act1.InPosition = 1200000;
    Act1.OutPosition = 5000;
    Act1.FreezeAtEnd = true;
    // Replaces the whole vector from MakePreset, so all eight levels are written out although just
    // the first two differ from 65535.
    Act1.Volume = {52000, 48000, 65535, 65535, 65535, 65535, 65535, 65535};
    AddMark(Act1.Gotos, 3, 900000, "Scene 2");
    AddMark(Act1.Gotos, 4, 600000, "Scene 3");
    AddMark(Act1.Gotos, 5, 120000, "Finale build");
    AddMark(Act1.Countdowns, 2, 300000, "Warn fly crew");
    AddMark(Act1.Countdowns, 3, 60000, "Standby curtain");
    // 4: finale, three passes.
    Preset Finale = MakePreset(4, "Finale", "", 4);
    Finale.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, UHD, 1, A + "act2_finale.mxf",
                                         VORLAN_ECALIGN_SCALED_CENTERED, UHD));
    // Loop counts the repeats after the first pass, so 2 means three passes and Backdrop's 1 means
    // two. A value of -1 repeats without end.
    Finale.Loop = 2;
    Finale.FadeOutMS = 3000;
    // 5: backdrop across outputs 1-2, sponsor reel on output 3.
    Preset Backdrop = MakePreset(5, "Backdrop wide", "Landscape over two projectors", 3);
    // The 3840 by 1080 canvas covers two outputs side by side, 1920 by 1080 each, which agrees
    // with the 1080p modes set for the first two outputs below.
    Backdrop.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Landscape, {3840, 1080}, 2,
                                           A + "backdrop_4k.mov", VORLAN_ECALIGN_SCALED_LEFT, UHD));
    Backdrop.Canvases.push_back(MakeCanvas(1, CanvasOrientationEnum::Single, HD, 1, A + "sponsor_reel_720.mp4",
                                           VORLAN_ECALIGN_CENTERED, {1280, 720}));
    Backdrop.Loop = 1;
    // Indexing needs both canvases pushed already and the second one given an asset path; on a
    // canvas without an asset, Assets[0] would be out of bounds.
    Backdrop.Canvases[1].Assets[0].Brightness = 0.25f;
    Backdrop.Canvases[1].Assets[0].Contrast = -0.1f;
    // 6: standby, a canvas without asset.
    Preset Standby = MakePreset(6, "Standby", "Black, no asset", 5);
    Standby.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, "", VORLAN_ECALIGN_INVALID, {}));
    // Two levels here against eight in Act 1: the length of Volume varies between presets, so
    // readers can't assume a fixed channel count.
    Standby.Volume = {0, 0};
    // 7: slate with a countdown clip, volume turned down.
    Preset Slate = MakePreset(7, "Interval", "Countdown to act 2", 6);
    Slate.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, A + "countdown_5min.mp4",
                                        VORLAN_ECALIGN_SCALED_CENTERED, HD));
    Slate.Volume = {32768, 32768};
    Slate.Link = 4;
    // Mark times count down to the end of the clip: in this 300000 ms clip, 120000 is reached
    // after three minutes, with two left.
    AddMark(Slate.Countdowns, 4, 120000, "Two minutes");
    AddMark(Slate.Countdowns, 5, 60000, "One minute");

    U.Presets = {Walkin, Intro, Act1, Finale, Backdrop, Standby, Slate};
    // Selects by PK, so this is Intro and not the third element of the list.
    U.SelectedPK = 2;

    U.HWState.Resolutions[0] = VORLAN_RES_1080P;
    U.HWState.Resolutions[1] = VORLAN_RES_1080P;
    U.HWState.Resolutions[2] = VORLAN_RES_2160P;
    U.HWState.Resolutions[3] = VORLAN_RES_720P;
    U.HWState.RefreshRate = VORLAN_REFRESH_59_94;
    U.HWState.AudioConfig = VORLAN_KAC_SDI1;
    return U;
}

// A smaller unit whose files live on D. It gets no metadata entries, and its tab order differs
// from its PK order: Menu board, PK 2, comes before Welcome, PK 1.
UnitConfig Foyer()
{
    UnitConfig U;
    U.IP = "127.0.0.3";
    U.GUID = "VRLN-9B07-55E2-0002";
    // Has to follow the GUID assignment, since it copies the value at this point.
    U.Nickname = U.GUID; // never given a nickname
    U.Role = VORLAN_ROLE_MIRROR;
    U.Type = VORLAN_UTYPE_SERVER_BIRCH;
    U.CommunicatorVersion = "5.1.4";
    U.AssetFolder = "D:\\Assets";

    DriveConfig D = MakeDrive("D", false, 1000 * GiB, 700 * GiB);
    D.Entries = {
        {"\\Assets", 0, true},
        {"\\Archive\\2023\\summer_loop.mov", 2 * GiB, false},
        {"\\Archive\\2023\\opening_hours.png", 2 * MiB, false},
    };
    DriveConfig F = MakeDrive("F", true, 500 * GiB, 120 * GiB);
    F.Entries = {
        {"\\Foyer\\welcome_720.mp4", 180 * MiB, false},
        {"\\Foyer\\menu_board.png", 4 * MiB, false},
        {"\\Foyer\\Seasonal\\winter_loop.mov", 900 * MiB, false},
    };
    U.Drives = {D, F};

    const std::string A = "D:\\Assets\\";
    U.Assets = {
        MakeAsset(A + "welcome_720.mp4", 180 * MiB, VORLAN_ASSETSTATE_READY, "4455667788990011"),
        MakeAsset(A + "menu_board.png", 4 * MiB, VORLAN_ASSETSTATE_READY, "aa00bb11cc22dd33"),
        MakeAsset(A + "sponsors.mp4", 260 * MiB, VORLAN_ASSETSTATE_READY, "0123456789abcdef"),
    };

    Preset Welcome = MakePreset(1, "Welcome", "Doors open", 1);
    Welcome.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, {1280, 720}, 1,
                                          A + "welcome_720.mp4", VORLAN_ECALIGN_STRETCHED, {1280, 720}));
    Welcome.Loop = -1;
    Preset Menu = MakePreset(2, "Menu board", "", 0);
    Menu.Canvases.push_back(
        MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, A + "menu_board.png", VORLAN_ECALIGN_TOPLEFT, HD));
    Menu.FreezeAtEnd = true;
    Preset Sponsors = MakePreset(3, "Sponsors", "Between sets", 2);
    Sponsors.Canvases.push_back(MakeCanvas(0, CanvasOrientationEnum::Single, HD, 1, A + "sponsors.mp4",
                                           VORLAN_ECALIGN_SCALED_CENTERED, HD));
    // Four passes in all, then the link leads to Welcome, which loops without end, so the chain
    // stops advancing there.
    Sponsors.Loop = 3;
    Sponsors.Link = 1;
    U.Presets = {Welcome, Menu, Sponsors};
    U.SelectedPK = 1;

    U.HWState.Resolutions[0] = VORLAN_RES_720P;
    U.HWState.Resolutions[1] = VORLAN_RES_1080I;
    U.HWState.RefreshRate = VORLAN_REFRESH_50;
    return U;
}

// Sets up drives and one output but no assets, presets or selection, which stay at the UnitConfig
// defaults. This is the unit for trying an import or a first preset from nothing.
UnitConfig Lobby()
{
    UnitConfig U;
    U.IP = "127.0.0.4";
    U.GUID = "VRLN-C1D2-88F0-0003";
    U.Nickname = "Lobby";
    U.Role = VORLAN_ROLE_SINGLE;
    U.Type = VORLAN_UTYPE_CEDAR;
    U.CommunicatorVersion = "4.9.0";
    U.AssetFolder = "C:\\Assets";
    DriveConfig C = MakeDrive("C", false, 250 * GiB, 200 * GiB);
    C.Entries.push_back({"\\Assets", 0, true});
    DriveConfig G = MakeDrive("G", true, 64 * GiB, 40 * GiB);
    G.Entries = {
        {"\\Promo\\lobby_welcome.mp4", 350 * MiB, false},
        {"\\Promo\\Spring\\tulips_loop.mov", 4 * GiB, false},
        {"\\Promo\\Spring\\Stills\\poster_a3.jpg", 8 * MiB, false},
        {"\\Music\\lobby_ambience.wav", 90 * MiB, false},
    };
    U.Drives = {C, G};
    U.HWState.Resolutions[0] = VORLAN_RES_1080P;
    U.HWState.RefreshRate = VORLAN_REFRESH_30;
    return U;
}

} // namespace

// Builds new values on each call, so a caller can alter the result without affecting later calls.
// IP must stay unique among the units, because the control functions look a unit up by it.
std::vector<UnitConfig> DemoLAN()
{
    return {StageLeft(), Foyer(), Lobby()};
}

} // namespace VorlanSim
