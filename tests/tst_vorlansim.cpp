// The simulated units behind the stand-in device library: discovery,
// sessions, playback on the manual clock, marks, drives and ingest, power
// commands, placements, player ranges and state-event delivery.
#include "include/libvorlan.h"
#include "simcontrol.h"

#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace Vorlan;

// QTest columns and QFETCH carry values through QVariant, so the alignment type used in
// placements_data must be declared to the meta-type system, and at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(Vorlan::EasyCanvasAlignment)

namespace
{

const std::string IPA = "127.0.1.1";
const std::string IPB = "127.0.1.2";
const std::string ClipPath = "C:\\Assets\\clip.mov";
// In milliseconds. The rows of passEnd_data are worked out by hand from a clip of 10000, so a
// change here means recalculating them.
constexpr int32_t ClipMS = 10000;

// The unit most tests run against, on line from the start. Its exact content is expected
// elsewhere: preset 1 lasts as long as the clip, preset 2 falls back to the default length, and
// the files on drive E feed the listing and ingest tests.
VorlanSim::UnitConfig UnitA()
{
    VorlanSim::UnitConfig U;
    U.IP = IPA;
    U.GUID = "GUID-A";
    U.Nickname = "Alpha";
    VorlanSim::DriveConfig C;
    C.Mountpoint = "C";
    // clip.mov is not entered here, yet driveListing expects to find it in this folder: the
    // listing takes installed assets from U.Assets.
    C.Entries = {{"\\Assets", 0, true}};
    VorlanSim::DriveConfig E;
    E.Mountpoint = "E";
    E.IsExternal = true;
    // The folders Media and Sub have no entry of their own and are expected in listings because of
    // the files below them; a folder without files, such as Empty, has to be entered. The size
    // 4000 is the one that the stages of ingest are calculated from.
    E.Entries = {{"\\Media\\new.mov", 4000, false}, {"\\Media\\Sub\\deep.mp4", 100, false}, {"\\Empty", 0, true}};
    U.Drives = {C, E};

    Asset Clip;
    Clip.FullPath = ClipPath;
    Clip.TotalSize = Clip.CurrentSize = 1000;
    Clip.Status = VORLAN_ASSETSTATE_READY;
    Clip.Checksum = "abc";
    U.Assets = {Clip};
    // Stored under the clip's full path. The duration gives preset 1 its total running time of
    // 10000 ms, which presets() checks.
    AssetMetadata M;
    M.FilePath = ClipPath;
    M.Resolution = {1920, 1080};
    M.Duration = ClipMS;
    U.Metadata[ClipPath] = M;

    Preset P;
    P.PK = 1;
    P.Name = "Clip";
    CanvasInfo Canvas;
    Canvas.CanvasCfg.Orientation = CanvasOrientation(CanvasOrientationEnum::Single);
    Canvas.CanvasCfg.Dimensions = {1920, 1080};
    Canvas.CanvasCfg.NumOutputs = 1;
    // The placement is calculated from the canvas's dimensions, so they have to be set before this
    // call.
    AttachAssetToCanvas(VORLAN_ECALIGN_STRETCHED, ClipPath, M.Resolution, Canvas);
    P.Canvases = {Canvas};
    // Full, half and zero volume. playbackCountsDown relies on these three for levels of up to
    // 100, up to 50 (32768 of 65535) and exactly 0.
    P.Volume = {65535, 32768, 0};
    // It has no canvas and so no clip to take a length from; it runs the default 30000 ms. passEnd
    // links to it as preset 2.
    Preset Blank;
    Blank.PK = 2;
    Blank.Name = "Blank";
    U.Presets = {P, Blank};
    U.SelectedPK = 1;
    U.HWState.Resolutions[0] = VORLAN_RES_2160P;
    return U;
}

// The second unit starts off line, so that discovery and connection tests see one reachable unit
// until they switch this one on. Its nickname equals its GUID, which is how a unit without a name
// reports itself.
VorlanSim::UnitConfig UnitB()
{
    VorlanSim::UnitConfig U;
    U.IP = IPB;
    U.GUID = "GUID-B";
    U.Nickname = U.GUID;
    U.Online = false;
    return U;
}

// Returns a pointer into List, or null if the number is missing. The pointer is good only as long
// as the list, so a caller that passes a temporary has to use or copy the preset within the same
// statement.
const Preset* FindPreset(const std::vector<Preset>& List, int32_t PK)
{
    auto It = std::find_if(List.begin(), List.end(), [&](const Preset& P) { return P.PK == PK; });
    return It == List.end() ? nullptr : &*It;
}

// Takes a fresh snapshot from the simulator at each call, so that a test sees the effect of its
// last step. A number that the unit does not list gives a default-constructed state, not a
// failure.
PresetState StateOf(const std::string& IP, int32_t PK)
{
    for (const PresetState& S : VorlanSim::PresetStates(IP))
        if (S.PK == PK)
            return S;
    return PresetState();
}

// Matches the whole path exactly. As with FindPreset, the result points into the list passed in
// and is null when nothing matches.
const Asset* FindAsset(const std::vector<Asset>& List, const std::string& Path)
{
    auto It = std::find_if(List.begin(), List.end(), [&](const Asset& A) { return A.FullPath == Path; });
    return It == List.end() ? nullptr : &*It;
}

// Counts the callbacks of one registration and the threads they ran on.
struct EventLog
{
    // Guards Count and Threads, which the library's thread writes while the test's thread reads.
    std::mutex M;
    // Indexed by the event type's value; Register stays below VORLAN_STATE_MAX, so the types it
    // registers fit.
    int Count[VORLAN_STATE_MAX] = {};
    std::set<std::thread::id> Threads;

    // Static because the library takes a plain function and a context pointer; Self is the log
    // given at registration. The log must therefore stay where it is and outlive the session's
    // callbacks.
    static void Callback(StateEventType Type, void* Self)
    {
        EventLog* Log = static_cast<EventLog*>(Self);
        std::lock_guard<std::mutex> Lock(Log->M);
        ++Log->Count[Type];
        Log->Threads.insert(std::this_thread::get_id());
    }
    // Locks M itself, and the mutex is not recursive, so a caller must not hold M already. Call
    // WaitForEvents first where an exact count matters, as events arrive from another thread.
    int Of(StateEventType Type)
    {
        std::lock_guard<std::mutex> Lock(M);
        return Count[Type];
    }
    void Register(Session& S)
    {
        // A failed QCOMPARE leaves only this helper: the test is marked as failed but its body
        // goes on.
        for (uint32_t T = VORLAN_STATE_PRESETS; T < VORLAN_STATE_MAX; ++T)
            QCOMPARE(S.SetStateEventCallback(static_cast<StateEventType>(T), &EventLog::Callback, this),
                     VORLAN_STATUS_OK);
    }
};

// Files in folders below the root of Mount, by full path, with their sizes; found by
// browsing as the program does.
void NestedFiles(Session& S, const std::string& Mount, const std::string& Folder, std::map<std::string, int64_t>& Out)
{
    // A list for each level of the recursion, since the loop below still walks this one while the
    // deeper folders are read.
    std::vector<ExternalAsset> Entries;
    QCOMPARE(S.GetDiskAssets(Entries, Mount, Folder), VORLAN_STATUS_OK);
    for (const ExternalAsset& E : Entries)
    {
        // Entries carry bare names, so the path is built up on the way down. On drive E, "" leads
        // to "\Media", then "\Media\Sub", and deep.mp4 is stored as "E:\Media\Sub\deep.mp4", the
        // form that InstallAsset takes. Files directly in the root are left out.
        if (E.IsDirectory)
            NestedFiles(S, Mount, Folder + "\\" + E.Filename, Out);
        else if (!Folder.empty())
            Out[Mount + ":" + Folder + "\\" + E.Filename] = E.FileSize;
    }
}

} // namespace

// The simulator's state is shared by the whole process, so init() rebuilds the LAN before each
// test function and each data row. Tests change units through a Session, as the program would, or
// directly through VorlanSim, and read the result back through VorlanSim's snapshots. Exact
// numbers of calls, events and presets depend on that fresh start.
class TestVorlanSim : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // With the manual clock, time passes only through Advance, which makes positions and event
        // counts exact.
        VorlanSim::UseManualClock(true);
        VorlanSim::SetLAN({UnitA(), UnitB()});
        // Lets events still under way finish here, so that they do not reach into the test that
        // follows.
        VorlanSim::WaitForEvents();
    }

    void demoLanIsUsable();
    void discovery();
    void connect_data();
    void connect();
    void offlineUntilReconnect();
    void failureInjectionAndCounts();
    void presets();
    void emptyCanvasBeforeAClip();
    void playbackCountsDown();
    void passEnd_data();
    void passEnd();
    void marks_data();
    void marks();
    void driveListing_data();
    void driveListing();
    void ingest();
    void powerCommands_data();
    void powerCommands();
    void placements_data();
    void placements();
    void playerRanges();
    void eventsFromLibraryThread();
    void noCallbackAfterSessionEnds();
};

// Gathers what the demo units show between them and asserts the variety at the end: no single unit
// has to have it all. Checks inside the loop, such as two drives and two importable sizes, hold
// for each unit by itself.
void TestVorlanSim::demoLanIsUsable()
{
    // Replaces the two test units that init() has just set up.
    VorlanSim::UseDemoLAN();
    const std::vector<LANVorlan> LAN = GetLANVorlans();
    QVERIFY(LAN.size() >= 2);
    bool Named = false, Unnamed = false, Landscape = false;
    std::set<uint32_t> Roles, Types, States;
    for (const LANVorlan& L : LAN)
    {
        QVERIFY(L.IP.rfind("127.0.0.", 0) == 0);
        (L.Nickname == L.GUID ? Unnamed : Named) = true;
        Roles.insert(L.CurrentRole);
        Types.insert(L.Type);
        Session S(L.IP, 1);
        QVERIFY(S.Connected());
        std::vector<Preset> Presets;
        QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_OK);
        std::vector<Asset> Assets;
        QCOMPARE(S.GetAssets(Assets), VORLAN_STATUS_OK);
        // A ready asset without a checksum is filed under 99, a code of this test's own, to count
        // as a state apart from a ready asset with one.
        for (const Asset& A : Assets)
            States.insert(A.Status == VORLAN_ASSETSTATE_READY && A.Checksum.empty() ? 99u : A.Status);
        // Every placed asset can be probed and sits where one of the
        // alignments puts it, so the program can recognise its placement.
        for (const Preset& P : Presets)
        {
            for (const CanvasInfo& C : P.Canvases)
            {
                // Orientation and number of outputs must meet in the same canvas; one such canvas
                // anywhere on the LAN is enough.
                Landscape |= C.CanvasCfg.Orientation == CanvasOrientationEnum::Landscape && C.CanvasCfg.NumOutputs >= 2;
                for (const PinnedAsset& A : C.Assets)
                {
                    AssetMetadata M;
                    QVERIFY2(S.ReadAssetMetadata(A.FullPath, M) == VORLAN_STATUS_OK, A.FullPath.c_str());
                    bool Recognised = false;
                    // Tries the alignments one after the other and compares the coordinates each
                    // would give with the stored ones. One match suffices, since different
                    // alignments can give the same rectangle, for instance when the asset is as
                    // large as the canvas.
                    for (uint32_t Align = VORLAN_ECALIGN_TOPLEFT; Align < VORLAN_ECALIGN_MAX; ++Align)
                    {
                        // Attaching appends to the canvas, so the copy is emptied first; Assets[0]
                        // is then the trial placement and the preset itself stays untouched.
                        CanvasInfo Copy = C;
                        Copy.Assets.clear();
                        AttachAssetToCanvas(static_cast<EasyCanvasAlignment>(Align), A.FullPath, M.Resolution, Copy);
                        Recognised |= Copy.Assets[0].PinnedCoords == A.PinnedCoords;
                    }
                    QVERIFY2(Recognised, A.FullPath.c_str());
                }
            }
        }
        std::vector<Drive> Drives;
        QCOMPARE(S.GetDisks(Drives), VORLAN_STATUS_OK);
        QVERIFY(Drives.size() >= 2);
        QVERIFY(std::any_of(Drives.begin(), Drives.end(), [](const Drive& D) { return D.IsExternal; }));
        // A new user finds files of more than one size to import in nested folders.
        std::map<std::string, int64_t> Files;
        for (const Drive& D : Drives)
            NestedFiles(S, D.Mountpoint, "", Files);
        // A set, so that two files of equal size count once: the unit must offer two installable
        // files that also differ in size.
        std::set<int64_t> Sizes;
        int Installed = 0;
        for (const auto& F : Files)
        {
            if (S.InstallAsset(F.first) != VORLAN_STATUS_OK)
                continue; // the unit holds a file of that name already
            ++Installed;
            Sizes.insert(F.second);
        }
        QVERIFY2(Installed >= 2 && Sizes.size() >= 2, L.IP.c_str());
    }
    QVERIFY(Named && Unnamed && Landscape);
    QVERIFY(Roles.size() >= 2 && Types.size() >= 2);
    // Compared for equality below, so a state beyond these five fails as well as a missing one.
    // The states were read before the installs above, so the ingesting asset has to be part of the
    // demo itself.
    const std::set<uint32_t> AllStates = {VORLAN_ASSETSTATE_READY, VORLAN_ASSETSTATE_INGESTING,
                                          VORLAN_ASSETSTATE_PROCESSING, VORLAN_ASSETSTATE_ERROR, 99u};
    QCOMPARE(States, AllStates);
}

void TestVorlanSim::discovery()
{
    std::vector<LANVorlan> LAN = GetLANVorlans();
    QCOMPARE(LAN.size(), size_t(1)); // B is off line
    QCOMPARE(LAN[0].IP, IPA);
    QCOMPARE(LAN[0].Nickname, std::string("Alpha"));

    VorlanSim::SetOnline(IPB, true);
    LAN = GetLANVorlans();
    // The order is that of SetLAN, which puts the second unit at index 1.
    QCOMPARE(LAN.size(), size_t(2));
    QCOMPARE(LAN[1].Nickname, LAN[1].GUID);

    // The call returns a list and no status, so a failed discovery looks like an empty LAN. One
    // failure is ordered, and the call after it finds both units again.
    VorlanSim::FailNext("", "GetLANVorlans", 1);
    QVERIFY(GetLANVorlans().empty());
    QCOMPARE(GetLANVorlans().size(), size_t(2));
    // Two calls that filled LAN and the two just above; the one that was made to fail counts too.
    QCOMPARE(VorlanSim::CallCount("", "GetLANVorlans"), 4);
}

// Whatever the host text, building the session must succeed; a host that cannot be reached shows
// in Connected() alone. The empty and the garbage host take the same path as an unknown one.
void TestVorlanSim::connect_data()
{
    QTest::addColumn<QString>("Host");
    QTest::addColumn<bool>("Connected");
    QTest::newRow("on line") << QString::fromStdString(IPA) << true;
    QTest::newRow("off line") << QString::fromStdString(IPB) << false;
    QTest::newRow("unknown") << "127.0.9.9" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("garbage") << "not an address" << false;
}

void TestVorlanSim::connect()
{
    QFETCH(QString, Host);
    QFETCH(bool, Connected);
    Session S(Host.toStdString(), 1);
    QCOMPARE(S.Connected(), Connected);
    // The session keeps the host it was given even when it could not connect.
    QCOMPARE(S.GetHost(), Host.toStdString());
    std::string GUID, Nick;
    const StatusCode Result = S.GetUnitID(GUID, Nick);
    QCOMPARE(Result, Connected ? VORLAN_STATUS_OK : VORLAN_STATUS_NETWORKERROR);
    QCOMPARE(GUID, std::string(Connected ? "GUID-A" : ""));
    // S is still alive and is counted by its host text, connected or not, even where no unit has
    // that address.
    QCOMPARE(VorlanSim::SessionCount(Host.toStdString()), 1);
}

// A lost connection is not restored by the unit's return; the session has to ask for it with
// Reconnect. An empty argument keeps the current host, another address moves the session.
void TestVorlanSim::offlineUntilReconnect()
{
    Session S(IPA, 1);
    QVERIFY(S.Connected());
    VorlanSim::SetOnline(IPA, false);
    QVERIFY(!S.Connected());
    std::vector<Preset> Presets;
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_NETWORKERROR);
    // The unit is still off line, so reconnecting fails and leaves the session down.
    QCOMPARE(S.Reconnect(""), VORLAN_STATUS_NETWORKERROR);

    VorlanSim::SetOnline(IPA, true);
    QVERIFY(!S.Connected()); // stays down until asked
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_NETWORKERROR);
    QCOMPARE(S.Reconnect(""), VORLAN_STATUS_OK);
    QVERIFY(S.Connected());
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_OK);
    QCOMPARE(Presets.size(), size_t(2));

    // Reconnect to another host moves the session there.
    VorlanSim::SetOnline(IPB, true);
    QCOMPARE(S.Reconnect(IPB), VORLAN_STATUS_OK);
    QCOMPARE(S.GetHost(), IPB);
    std::string GUID, Nick;
    QCOMPARE(S.GetUnitID(GUID, Nick), VORLAN_STATUS_OK);
    QCOMPARE(GUID, std::string("GUID-B"));

    // A new LAN without the unit takes the session down.
    VorlanSim::SetLAN({UnitA()});
    QVERIFY(!S.Connected());
}

void TestVorlanSim::failureInjectionAndCounts()
{
    Session S(IPA, 1);
    std::vector<Preset> Presets;
    // The number is how many calls fail: the next two, after which the third goes through.
    VorlanSim::FailNext(IPA, "GetPresets", 2);
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_FAILED);
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_FAILED);
    QVERIFY(Presets.empty());
    QCOMPARE(S.GetPresets(Presets), VORLAN_STATUS_OK);
    // Injected failures are counted like calls that succeed.
    QCOMPARE(VorlanSim::CallCount(IPA, "GetPresets"), 3);
    QCOMPARE(VorlanSim::CallCount(IPA, "GetAssets"), 0);

    // An empty IP matches any unit; only the named operation fails.
    VorlanSim::FailNext("", "Take", 1);
    QCOMPARE(S.Take(1), VORLAN_STATUS_FAILED);
    // -1 means not playing: the failed Take has started nothing.
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), -1);
    QCOMPARE(S.Take(1), VORLAN_STATUS_OK);

    // "Session" names the constructor. The unit is on line, so the temporary session is down
    // purely because of the injected failure.
    VorlanSim::FailNext(IPA, "Session", 1);
    QVERIFY(!Session(IPA, 1).Connected());
    VorlanSim::SetReportEmptyGUID(IPA, true);
    // Filled beforehand, so that the check below proves the call has overwritten it with an empty
    // string and not just left it alone.
    std::string GUID = "x", Nick;
    QCOMPARE(S.GetUnitID(GUID, Nick), VORLAN_STATUS_OK);
    QVERIFY(GUID.empty());
    QCOMPARE(Nick, std::string("Alpha"));

    // S and the temporary one that was made to fail.
    QCOMPARE(VorlanSim::CallCount(IPA, "Session"), 2);
    VorlanSim::ResetCallCounts();
    QCOMPARE(VorlanSim::CallCount(IPA, "GetPresets"), 0);
}

// Follows presets through creation, change, selection and deletion. Numbers are given out by the
// unit, counting on from the highest so far: 3 for the first new preset here, and 4 for the next
// even though 3 has been deleted by then.
void TestVorlanSim::presets()
{
    Session S(IPA, 1);
    std::vector<PresetState> States;
    QCOMPARE(S.GetPresetStates(States), VORLAN_STATUS_OK);
    QCOMPARE(StateOf(IPA, 1).TRT, ClipMS);     // from the clip's metadata
    QCOMPARE(StateOf(IPA, 2).TRT, 30000);      // no asset: the default
    QVERIFY(StateOf(IPA, 1).IsSelected);

    Preset New;
    New.Name = "New";
    QCOMPARE(S.CreatePreset(New), VORLAN_STATUS_OK);
    std::vector<Preset> List = VorlanSim::Presets(IPA);
    QCOMPARE(List.size(), size_t(3));
    const Preset* Created = FindPreset(List, 3);
    QVERIFY(Created);
    QCOMPARE(Created->Name, std::string("New"));

    // A copy of the snapshot's entry; the edit reaches the unit only through UpdatePreset, which
    // finds its target by PK.
    Preset Changed = *Created;
    Changed.Notes = "edited";
    QCOMPARE(S.UpdatePreset(Changed), VORLAN_STATUS_OK);
    QCOMPARE(FindPreset(VorlanSim::Presets(IPA), 3)->Notes, std::string("edited"));
    Changed.PK = 42;
    QCOMPARE(S.UpdatePreset(Changed), VORLAN_STATUS_FAILED);

    QCOMPARE(S.SelectPreset(3), VORLAN_STATUS_OK);
    QCOMPARE(VorlanSim::SelectedPK(IPA), 3);
    QVERIFY(!StateOf(IPA, 1).IsSelected);
    QCOMPARE(S.SelectPreset(42), VORLAN_STATUS_FAILED);
    // The refused selection leaves the earlier one in place.
    QCOMPARE(VorlanSim::SelectedPK(IPA), 3);

    QCOMPARE(S.DeletePreset(3), VORLAN_STATUS_OK);
    QCOMPARE(S.DeletePreset(3), VORLAN_STATUS_FAILED);
    // Preset 3 was the selected one; deleting it leaves 0, no selection, and does not move on to a
    // neighbour.
    QCOMPARE(VorlanSim::SelectedPK(IPA), 0);
    // Numbers are not reused.
    QCOMPARE(S.CreatePreset(New), VORLAN_STATUS_OK);
    QVERIFY(FindPreset(VorlanSim::Presets(IPA), 4));
    // A preset that carries a number is not a new one.
    New.PK = 2;
    QCOMPARE(S.CreatePreset(New), VORLAN_STATUS_FAILED);
    // Presets 1, 2 and 4; the refused creation has added nothing.
    QCOMPARE(VorlanSim::Presets(IPA).size(), size_t(3));
}

// A clip placed on a later output keeps the empty canvases before it; the unit takes them.
void TestVorlanSim::emptyCanvasBeforeAClip()
{
    Session S(IPA, 1);
    // Copied within the statement, before the temporary list it points into is gone.
    Preset Second = *FindPreset(VorlanSim::Presets(IPA), 1);
    CanvasInfo Empty = Second.Canvases[0];
    Empty.Assets.clear();
    // This moves the clip's canvas from position 0 to 1, so its Index has to follow on the next
    // line; the copied empty canvas keeps Index 0.
    Second.Canvases.insert(Second.Canvases.begin(), Empty);
    Second.Canvases[1].Index = 1;

    for (bool Create : {true, false})
    {
        Preset Sent = Second;
        Sent.PK = Create ? 0 : 1;
        QCOMPARE(Create ? S.CreatePreset(Sent) : S.UpdatePreset(Sent), VORLAN_STATUS_OK);
        // The unit holds presets 1 and 2, so the created one becomes 3. Creation runs first, and
        // the update then rewrites preset 1.
        const int32_t PK = Create ? 3 : 1;
        const std::vector<Preset> List = VorlanSim::Presets(IPA);
        const Preset* Stored = FindPreset(List, PK);
        QVERIFY(Stored);
        QCOMPARE(Stored->Canvases.size(), size_t(2));
        QVERIFY(Stored->Canvases[0].Assets.empty());
        QCOMPARE(Stored->Canvases[1].Index, 1u);
        QCOMPARE(Stored->Canvases[1].Assets.front().FullPath, ClipPath);
        // Players are handed out in canvas order: the empty canvas has one output and takes player
        // 1, which leaves player 2 for the clip.
        QCOMPARE(Stored->GetPlayersForCanvas(1), VORLAN_PLAYER_2);
        // It runs as long as its clip.
        QCOMPARE(StateOf(IPA, PK).TRT, ClipMS);
    }
}

// Positions are time left, not time elapsed: a Take starts at 10000 and the value falls as the
// clock advances. Pause, seek and time code all work on that same scale.
void TestVorlanSim::playbackCountsDown()
{
    Session S(IPA, 1);
    TimeCode TC;
    QCOMPARE(S.GetTimeCode(TC, 1), VORLAN_STATUS_FAILED); // not playing
    QCOMPARE(S.Pause(1), VORLAN_STATUS_FAILED);
    QCOMPARE(S.SeekTo(1, 5000), VORLAN_STATUS_FAILED);

    QCOMPARE(S.Take(1), VORLAN_STATUS_OK);
    QVERIFY(StateOf(IPA, 1).IsPlaying);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), ClipMS);
    VorlanSim::Advance(2500);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), ClipMS - 2500);
    QCOMPARE(S.GetTimeCode(TC, 1), VORLAN_STATUS_OK);
    QCOMPARE(TC.PK, 1);
    QCOMPARE(TC.Time, ClipMS - 2500);
    // One level per volume entry, scaled by it; they move with the clock.
    QCOMPARE(TC.VUData.size(), size_t(3));
    QVERIFY(TC.VUData[0] > 0 && TC.VUData[0] <= 100);
    // The level is scaled by 32768 of 65535, about one half, so it cannot pass 50 on a scale of
    // 100.
    QVERIFY(TC.VUData[1] > 0 && TC.VUData[1] <= 50);
    QCOMPARE(TC.VUData[2], 0);
    const std::vector<int32_t> Before = TC.VUData;
    VorlanSim::Advance(300);
    QCOMPARE(S.GetTimeCode(TC, 1), VORLAN_STATUS_OK);
    QVERIFY(TC.VUData != Before);

    QCOMPARE(S.Pause(1), VORLAN_STATUS_OK);
    VorlanSim::Advance(1000);
    QCOMPARE(S.GetTimeCode(TC, 1), VORLAN_STATUS_OK);
    // 2500 and 300 ms have played, so 7200 are left; the 1000 ms that went by during the pause do
    // not count.
    QCOMPARE(TC.Time, ClipMS - 2800);
    QCOMPARE(TC.VUData, std::vector<int32_t>(3, 0));
    // A paused preset is still a playing one; both flags are set together.
    QVERIFY(StateOf(IPA, 1).IsPaused && StateOf(IPA, 1).IsPlaying);
    QCOMPARE(S.Pause(1), VORLAN_STATUS_OK); // resumes
    VorlanSim::Advance(200);
    // Playing for another 200 ms after the resume takes 7200 to 7000.
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), ClipMS - 3000);

    QCOMPARE(S.SeekTo(1, 4000), VORLAN_STATUS_OK);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), 4000);
    QCOMPARE(S.SeekTo(1, 999999), VORLAN_STATUS_OK); // clamped to the clip
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), ClipMS);
    QCOMPARE(S.End(1), VORLAN_STATUS_OK);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), -1);
    QVERIFY(!StateOf(IPA, 1).IsPlaying);
    QCOMPARE(S.Take(42), VORLAN_STATUS_FAILED);
}

// In and Out are time left too: a pass runs from In down to Out, where In 0 stands for the clip's
// start. Loop is the number of repeats after the first pass. In "loop from in point" a pass lasts
// 6000 - 1000 = 5000, so 7000 played is one whole pass and 2000 of the next, which leaves 6000 -
// 2000 = 4000 in loop 1.
void TestVorlanSim::passEnd_data()
{
    QTest::addColumn<int>("Loop");
    QTest::addColumn<int>("Link");
    QTest::addColumn<bool>("Freeze");
    QTest::addColumn<int>("In");
    QTest::addColumn<int>("Out");
    QTest::addColumn<int>("Played");
    QTest::addColumn<int>("Position"); // of preset 1; -1 stopped
    QTest::addColumn<int>("CurrentLoop");
    QTest::addColumn<int>("LinkedPosition"); // of preset 2

    // Clip of 10 s; preset 2 runs the default 30 s.
    QTest::newRow("plays") << 0 << 0 << false << 0 << 0 << 9990 << 10 << 0 << -1;
    // The end belongs to the stop: with 10 ms left the preset still plays, at 0 it has stopped.
    QTest::newRow("stops at end") << 0 << 0 << false << 0 << 0 << 10000 << -1 << 0 << -1;
    // 25000 is two passes of 10000 and half of the third, the last that Loop 2 allows.
    QTest::newRow("second loop") << 2 << 0 << false << 0 << 0 << 25000 << 5000 << 2 << -1;
    QTest::newRow("loops done") << 2 << 0 << false << 0 << 0 << 30000 << -1 << 0 << -1;
    // -1 sets no limit: nine whole passes fit into 95000 and the tenth has 5000 left.
    QTest::newRow("loops for ever") << -1 << 0 << false << 0 << 0 << 95000 << 5000 << 9 << -1;
    QTest::newRow("out point") << 0 << 0 << false << 0 << 4000 << 5990 << 4010 << 0 << -1;
    QTest::newRow("past out point") << 0 << 0 << false << 0 << 4000 << 6000 << -1 << 0 << -1;
    QTest::newRow("in point") << 0 << 0 << false << 6000 << 0 << 1000 << 5000 << 0 << -1;
    QTest::newRow("loop from in point") << 1 << 0 << false << 6000 << 1000 << 7000 << 4000 << 1 << -1;
    // The picture is held at the out point, long after the pass has ended, and the preset still
    // counts as playing.
    QTest::newRow("freeze at end") << 0 << 0 << true << 0 << 2000 << 60000 << 2000 << 0 << -1;
    // The clip ends after 10000 and the linked preset gets the remaining 1500: 30000 - 1500 =
    // 28500.
    QTest::newRow("link") << 0 << 2 << false << 0 << 0 << 11500 << -1 << 0 << 28500;
    // The link waits for the repeat: two passes take 20000, and the last 100 ms belong to preset
    // 2.
    QTest::newRow("link after loops") << 1 << 2 << false << 0 << 0 << 20100 << -1 << 0 << 29900;
    QTest::newRow("link wins over freeze") << 0 << 2 << true << 0 << 0 << 10000 << -1 << 0 << 30000;
    // No preset 9 exists, so the pass ends as if there were no link.
    QTest::newRow("link to a missing preset") << 0 << 9 << false << 0 << 0 << 10000 << -1 << 0 << -1;
}

void TestVorlanSim::passEnd()
{
    QFETCH(int, Loop);
    QFETCH(int, Link);
    QFETCH(bool, Freeze);
    QFETCH(int, In);
    QFETCH(int, Out);
    QFETCH(int, Played);
    QFETCH(int, Position);
    QFETCH(int, CurrentLoop);
    QFETCH(int, LinkedPosition);

    Preset P = *FindPreset(VorlanSim::Presets(IPA), 1);
    P.Loop = Loop;
    P.Link = Link;
    P.FreezeAtEnd = Freeze;
    P.InPosition = In;
    P.OutPosition = Out;
    // Stored before Take, so that playback starts with these settings.
    VorlanSim::PutPreset(IPA, P);

    Session S(IPA, 1);
    QCOMPARE(S.Take(1), VORLAN_STATUS_OK);
    // One single step, even where it spans several passes, so what is left over at the end of a
    // pass must carry into the next pass or the linked preset.
    VorlanSim::Advance(Played);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 1), Position);
    QCOMPARE(static_cast<int>(StateOf(IPA, 1).CurrentLoop), CurrentLoop);
    QCOMPARE(VorlanSim::PlayPosition(IPA, 2), LinkedPosition);
    // The second condition leaves out the row where the link wins: preset 1 has stopped there and
    // has no time code to read.
    if (Freeze && Position >= 0)
    {
        TimeCode TC;
        QCOMPARE(S.GetTimeCode(TC, 1), VORLAN_STATUS_OK);
        QCOMPARE(TC.VUData, std::vector<int32_t>(3, 0)); // a held frame is silent
    }
}

void TestVorlanSim::marks_data()
{
    QTest::addColumn<bool>("Countdown");
    QTest::newRow("goto") << false;
    QTest::newRow("countdown") << true;
}

// Gotos and countdowns behave alike, so the lambdas choose the calls by Countdown and one body
// tests both. Marks are addressed by preset and time, while the unit gives them their IDs.
void TestVorlanSim::marks()
{
    QFETCH(bool, Countdown);
    Session S(IPA, 1);
    auto Create = [&](int32_t PK, int32_t Time, const std::string& Name) {
        return Countdown ? S.CreateCountdown(PK, Time, Name) : S.CreateGoto(PK, Time, Name);
    };
    auto Rename = [&](int32_t PK, int32_t Time, const std::string& Name) {
        return Countdown ? S.RenameCountdown(PK, Time, Name) : S.RenameGoto(PK, Time, Name);
    };
    auto Delete = [&](int32_t PK, int32_t Time) { return Countdown ? S.DeleteCountdown(PK, Time) : S.DeleteGoto(PK, Time); };
    // Returns a copy of the marks, because the list they come from ends with the lambda. The
    // preset must exist; the pointer is used unchecked.
    auto MarksOf = [&](int32_t PK) {
        const std::vector<Preset> List = VorlanSim::Presets(IPA);
        const Preset* P = FindPreset(List, PK);
        return Countdown ? P->Countdowns : P->Gotos;
    };

    // The later time is created first, so that the checks below can tell IDs given in order of
    // creation from IDs given in order of time.
    QCOMPARE(Create(1, 8000, "A"), VORLAN_STATUS_OK);
    QCOMPARE(Create(1, 5000, "B"), VORLAN_STATUS_OK);
    QCOMPARE(Create(2, 5000, "C"), VORLAN_STATUS_OK);
    QCOMPARE(Create(42, 5000, "X"), VORLAN_STATUS_FAILED);
    auto Marks = MarksOf(1);
    QCOMPARE(Marks.size(), size_t(2));
    std::vector<int32_t> IDs;
    for (const auto& M : Marks)
    {
        QCOMPARE(M.first, M.second.ID);
        IDs.push_back(M.first);
    }
    std::sort(IDs.begin(), IDs.end());
    QVERIFY(IDs[0] < IDs[1]);
    QVERIFY(MarksOf(2).begin()->first > IDs[1]); // unique across the unit's presets
    QCOMPARE(Marks.at(IDs[0]).Name, std::string("A"));
    QCOMPARE(Marks.at(IDs[0]).TimeMS, 8000);

    // Preset 2 has a mark at 5000 as well; the time is looked up within the named preset.
    QCOMPARE(Rename(1, 5000, "B2"), VORLAN_STATUS_OK);
    QCOMPARE(MarksOf(1).at(IDs[1]).Name, std::string("B2"));
    QCOMPARE(Rename(1, 1234, "none"), VORLAN_STATUS_FAILED);

    QCOMPARE(Delete(1, 8000), VORLAN_STATUS_OK);
    QCOMPARE(MarksOf(1).size(), size_t(1));
    QCOMPARE(MarksOf(1).count(IDs[1]), size_t(1));
    QCOMPARE(Delete(1, 8000), VORLAN_STATUS_FAILED);
    QCOMPARE(MarksOf(2).size(), size_t(1)); // other presets keep theirs
}

// Names are joined by spaces in the order the unit returns them, so the rows fix the order too. An
// empty folder succeeds with an empty list, whereas an unknown folder, a file or an unknown drive
// fails.
void TestVorlanSim::driveListing_data()
{
    QTest::addColumn<QString>("Mount");
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("Ok");
    QTest::addColumn<QString>("Listing"); // folders with a trailing backslash

    QTest::newRow("root") << "E" << "" << true << "Empty\\ Media\\";
    QTest::newRow("folder") << "E" << "\\Media" << true << "Sub\\ new.mov";
    // The drive may come with its colon and the folder with a closing backslash; the result is the
    // same as in the row above.
    QTest::newRow("trailing separators") << "E:" << "\\Media\\" << true << "Sub\\ new.mov";
    QTest::newRow("nested") << "E" << "\\Media\\Sub" << true << "deep.mp4";
    QTest::newRow("empty folder") << "E" << "\\Empty" << true << "";
    QTest::newRow("asset folder") << "C" << "\\Assets" << true << "clip.mov";
    QTest::newRow("unknown folder") << "E" << "\\Nope" << false << "";
    QTest::newRow("a file") << "E" << "\\Media\\new.mov" << false << "";
    QTest::newRow("unknown drive") << "Z" << "" << false << "";
    QTest::newRow("no drive") << "" << "" << false << "";
}

void TestVorlanSim::driveListing()
{
    QFETCH(QString, Mount);
    QFETCH(QString, Path);
    QFETCH(bool, Ok);
    QFETCH(QString, Listing);
    Session S(IPA, 1);
    std::vector<ExternalAsset> List;
    QCOMPARE(S.GetDiskAssets(List, Mount.toStdString(), Path.toStdString()),
             Ok ? VORLAN_STATUS_OK : VORLAN_STATUS_FAILED);
    QStringList Names;
    for (const ExternalAsset& E : List)
        Names << QString::fromStdString(E.Filename) + (E.IsDirectory ? "\\" : "");
    QCOMPARE(Names.join(' '), Listing);
    if (!List.empty() && !List.back().IsDirectory)
        QVERIFY(QString::fromStdString(List.back().FullPath).endsWith("\\" + QString::fromStdString(List.back().Filename)));
}

// Follows a 4000 byte file from the external drive to a ready asset. The stages add up: half is
// copied after 1500 ms, all of it after 3000, and 1000 more of processing make it ready.
void TestVorlanSim::ingest()
{
    EventLog Log; // outlives the session that calls it
    Session S(IPA, 1);
    Log.Register(S);
    const std::string Target = "C:\\Assets\\new.mov";

    QCOMPARE(S.InstallAsset("E:\\Media"), VORLAN_STATUS_FAILED);          // a folder
    QCOMPARE(S.InstallAsset("E:\\Media\\gone.mov"), VORLAN_STATUS_FAILED); // no such file
    QCOMPARE(S.InstallAsset("new.mov"), VORLAN_STATUS_FAILED);
    QCOMPARE(S.InstallAsset("E:\\Media\\new.mov"), VORLAN_STATUS_OK);
    // The target is taken from the moment the copy begins, not just once it has finished.
    QCOMPARE(S.InstallAsset("E:\\Media\\new.mov"), VORLAN_STATUS_FAILED); // already there

    struct Stage
    {
        // Milliseconds since the stage before, not since the start.
        int64_t After;
        AssetState Status;
        int64_t Copied;
    };
    const Stage Stages[] = {{0, VORLAN_ASSETSTATE_INGESTING, 0},
                            {1500, VORLAN_ASSETSTATE_INGESTING, 2000},
                            {1500, VORLAN_ASSETSTATE_PROCESSING, 4000},
                            {1000, VORLAN_ASSETSTATE_READY, 4000}};
    for (const Stage& St : Stages)
    {
        VorlanSim::Advance(St.After);
        const std::vector<Asset> Assets = VorlanSim::Assets(IPA);
        const Asset* A = FindAsset(Assets, Target);
        QVERIFY(A);
        QCOMPARE(A->Status, St.Status);
        QCOMPARE(A->TotalSize, int64_t(4000));
        QCOMPARE(A->CurrentSize, St.Copied);
        // The checksum appears with the ready state; while copying and processing it is empty.
        QCOMPARE(A->Checksum.empty(), St.Status != VORLAN_ASSETSTATE_READY);
    }
    // Callbacks run on the library's thread, so the count is complete only after this.
    VorlanSim::WaitForEvents();
    QVERIFY(Log.Of(VORLAN_STATE_ASSETS) >= 14); // appears, 11 progress steps, processing, ready

    AssetMetadata M;
    QCOMPARE(S.ReadAssetMetadata(Target, M), VORLAN_STATUS_OK);
    QCOMPARE(M.FilePath, Target);
    QVERIFY(M.Duration > 0 && M.Resolution.Width > 0);
    QCOMPARE(S.ReadAssetMetadata("C:\\Assets\\none.mov", M), VORLAN_STATUS_FAILED);
    std::vector<ExternalAsset> List;
    QCOMPARE(S.GetDiskAssets(List, "C", "\\Assets"), VORLAN_STATUS_OK);
    // The clip from the start and the new file, which the listing shows without an entry of its
    // own on drive C.
    QCOMPARE(List.size(), size_t(2));

    QCOMPARE(S.DeleteAsset(Target), VORLAN_STATUS_OK);
    QVERIFY(!FindAsset(VorlanSim::Assets(IPA), Target));
    QCOMPARE(S.DeleteAsset(Target), VORLAN_STATUS_FAILED);
}

void TestVorlanSim::powerCommands_data()
{
    QTest::addColumn<QString>("Command");
    QTest::addColumn<int>("AwayMS"); // -1: until PowerOn
    QTest::newRow("soft reboot") << "SoftRebootVorlan" << 5000;
    QTest::newRow("reboot") << "RebootVorlan" << 20000;
    QTest::newRow("shut down") << "ShutdownVorlan" << -1;
}

// Starts a playback and a copy first, so that the power command has something to cut off.
void TestVorlanSim::powerCommands()
{
    QFETCH(QString, Command);
    QFETCH(int, AwayMS);
    Session S(IPA, 1);
    QCOMPARE(S.Take(1), VORLAN_STATUS_OK);
    QCOMPARE(S.InstallAsset("E:\\Media\\new.mov"), VORLAN_STATUS_OK);
    const StatusCode Result = Command == "SoftRebootVorlan" ? S.SoftRebootVorlan()
                              : Command == "RebootVorlan"   ? S.RebootVorlan()
                                                            : S.ShutdownVorlan();
    QCOMPARE(Result, VORLAN_STATUS_OK);
    QCOMPARE(VorlanSim::CallCount(IPA, Command.toStdString()), 1);

    QVERIFY(!S.Connected());
    QVERIFY(!VorlanSim::IsOnline(IPA));
    // The other unit is off line from init(), so the LAN is empty once this one is away.
    QVERIFY(GetLANVorlans().empty());
    std::vector<Asset> Assets;
    QCOMPARE(S.GetAssets(Assets), VORLAN_STATUS_NETWORKERROR);
    QVERIFY(!Session(IPA, 1).Connected());

    // Stops 10 ms short of the return to pin the time down from both sides: a soft reboot is still
    // away at 4990 and back at 5000. After a shutdown a whole minute changes nothing.
    VorlanSim::Advance((AwayMS < 0 ? 60000 : AwayMS) - 10);
    QVERIFY(!VorlanSim::IsOnline(IPA));
    VorlanSim::Advance(10);
    QCOMPARE(VorlanSim::IsOnline(IPA), AwayMS >= 0);
    if (AwayMS < 0)
        VorlanSim::PowerOn(IPA);
    QVERIFY(VorlanSim::IsOnline(IPA));
    QCOMPARE(GetLANVorlans().size(), size_t(1));

    QVERIFY(!S.Connected()); // until the session reconnects
    QCOMPARE(S.Reconnect(""), VORLAN_STATUS_OK);
    QCOMPARE(S.GetAssets(Assets), VORLAN_STATUS_OK);
    // Playback stopped and the cut-off copy is broken.
    QVERIFY(!StateOf(IPA, 1).IsPlaying);
    const Asset* Copy = FindAsset(Assets, "C:\\Assets\\new.mov");
    QVERIFY(Copy);
    // Each row keeps the unit away longer than the 4000 ms a whole ingest takes, so the error
    // shows that the copy was broken off and did not carry on in the background.
    QCOMPARE(Copy->Status, VORLAN_ASSETSTATE_ERROR);
}

void TestVorlanSim::placements_data()
{
    QTest::addColumn<Vorlan::EasyCanvasAlignment>("Alignment");
    QTest::addColumn<QSize>("AssetSize");
    // A null rectangle means that the call must fail.
    QTest::addColumn<QRect>("Expected");

    // Canvas 1920 x 1080.
    const QSize Small(1280, 720), Square(1000, 1000), Wide(3840, 1080);
    QTest::newRow("top left") << VORLAN_ECALIGN_TOPLEFT << Small << QRect(0, 0, 1280, 720);
    QTest::newRow("top centre") << VORLAN_ECALIGN_TOPCENTER << Small << QRect(320, 0, 1280, 720);
    QTest::newRow("bottom right") << VORLAN_ECALIGN_BOTTOMRIGHT << Small << QRect(640, 360, 1280, 720);
    QTest::newRow("centre left") << VORLAN_ECALIGN_CENTERLEFT << Small << QRect(0, 180, 1280, 720);
    // (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
    QTest::newRow("centred") << VORLAN_ECALIGN_CENTERED << Small << QRect(320, 180, 1280, 720);
    // Unscaled alignments keep the native size, so the offset goes negative: (1920 - 3840) / 2 =
    // -960.
    QTest::newRow("native larger than canvas") << VORLAN_ECALIGN_CENTERED << Wide << QRect(-960, 0, 3840, 1080);
    // The smaller of the two ratios counts: 1080 / 1000 against 1920 / 1000 gives 1080 x 1080, and
    // (1920 - 1080) / 2 = 420 remains on either side.
    QTest::newRow("scaled centred, pillarbox") << VORLAN_ECALIGN_SCALED_CENTERED << Square << QRect(420, 0, 1080, 1080);
    QTest::newRow("scaled left") << VORLAN_ECALIGN_SCALED_LEFT << Square << QRect(0, 0, 1080, 1080);
    QTest::newRow("scaled right") << VORLAN_ECALIGN_SCALED_RIGHT << Square << QRect(840, 0, 1080, 1080);
    // Here the width limits the scale: 1920 / 3840 is one half, so the height is 540 and 270 is
    // left above and below.
    QTest::newRow("scaled centred, letterbox") << VORLAN_ECALIGN_SCALED_CENTERED << Wide << QRect(0, 270, 1920, 540);
    QTest::newRow("scaled top") << VORLAN_ECALIGN_SCALED_TOP << Wide << QRect(0, 0, 1920, 540);
    QTest::newRow("scaled bottom") << VORLAN_ECALIGN_SCALED_BOTTOM << Wide << QRect(0, 540, 1920, 540);
    QTest::newRow("scaled up") << VORLAN_ECALIGN_SCALED_CENTERED << Small << QRect(0, 0, 1920, 1080);
    QTest::newRow("stretched") << VORLAN_ECALIGN_STRETCHED << Square << QRect(0, 0, 1920, 1080);
    QTest::newRow("invalid") << VORLAN_ECALIGN_INVALID << Small << QRect();
    QTest::newRow("past the end") << VORLAN_ECALIGN_MAX << Small << QRect();
    // No scale can be derived from a size of zero.
    QTest::newRow("scaled without size") << VORLAN_ECALIGN_SCALED_LEFT << QSize(0, 0) << QRect();
}

void TestVorlanSim::placements()
{
    QFETCH(Vorlan::EasyCanvasAlignment, Alignment);
    QFETCH(QSize, AssetSize);
    QFETCH(QRect, Expected);
    CanvasInfo Canvas;
    // Not the default position, to show further down that attaching leaves the canvas's own index
    // alone.
    Canvas.Index = 2;
    Canvas.CanvasCfg.Dimensions = {1920, 1080};
    const Size2D Resolution{AssetSize.width(), AssetSize.height()};
    const StatusCode Result = AttachAssetToCanvas(Alignment, "C:\\Assets\\a.mov", Resolution, Canvas);
    if (Expected.isNull())
    {
        QVERIFY(Result != VORLAN_STATUS_OK);
        // A refused placement must not leave a half-made asset behind.
        QVERIFY(Canvas.Assets.empty());
        return;
    }
    QCOMPARE(Result, VORLAN_STATUS_OK);
    QCOMPARE(Canvas.Assets.size(), size_t(1));
    const PinnedAsset& A = Canvas.Assets[0];
    QCOMPARE(A.FullPath, std::string("C:\\Assets\\a.mov"));
    QCOMPARE(QRect(A.PinnedCoords.X, A.PinnedCoords.Y, A.PinnedCoords.Width, A.PinnedCoords.Height), Expected);
    QCOMPARE(A.Brightness, 0.0f);
    QCOMPARE(Canvas.Index, 2u);
    // Same inputs, same placement; a second call appends.
    QCOMPARE(AttachAssetToCanvas(Alignment, "C:\\Assets\\a.mov", Resolution, Canvas), VORLAN_STATUS_OK);
    QCOMPARE(Canvas.Assets.size(), size_t(2));
    QCOMPARE(Canvas.Assets[1].PinnedCoords, Canvas.Assets[0].PinnedCoords);
}

// Players are handed to the canvases in order, as many as each has outputs, and a Player value is
// a set of bits with player 1 in the lowest. Outputs of 2, 1, 1 and 1 give canvas 0 players 1 and
// 2 (bits 3), canvas 1 player 3 (bit 4) and canvas 2 player 4 (bit 8).
void TestVorlanSim::playerRanges()
{
    Preset P;
    for (uint32_t Outputs : {2u, 1u, 1u, 1u})
    {
        CanvasInfo C;
        C.Index = static_cast<uint32_t>(P.Canvases.size());
        C.CanvasCfg.NumOutputs = Outputs;
        P.Canvases.push_back(C);
    }
    struct Row
    {
        uint32_t Index;
        uint32_t Bits;
        uint32_t First, Last; // 0: no range
    };
    // The fourth canvas would be player 5: the unit has only four.
    const Row Rows[] = {{0, 3, 1, 2}, {1, 4, 3, 3}, {2, 8, 4, 4}, {3, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Row& R : Rows)
    {
        QCOMPARE(static_cast<uint32_t>(P.GetPlayersForCanvas(R.Index)), R.Bits);
        // The caller owns the returned range, which is null for a canvas without players.
        std::unique_ptr<PlayerRange> Range(P.GetPlayerRangeForCanvas(R.Index));
        QCOMPARE(bool(Range), R.First != 0);
        if (Range)
            QCOMPARE(*Range, PlayerRange(R.First, R.Last));
        // The active player is the canvas's first one, the lowest bit set: 3 & (~3 + 1) = 1, and 0
        // stays 0.
        QCOMPARE(static_cast<uint32_t>(P.GetActivePlayerForCanvas(R.Index)), R.Bits & (~R.Bits + 1u));
    }
    // Compares addresses: the lookup returns the preset's own canvas, not a copy.
    QCOMPARE(P.LookupCanvasByPlayer(VORLAN_PLAYER_1), &P.Canvases[0]);
    QCOMPARE(P.LookupCanvasByPlayer(VORLAN_PLAYER_2), &P.Canvases[0]);
    QCOMPARE(P.LookupCanvasByPlayer(VORLAN_PLAYER_4), &P.Canvases[2]);
    QCOMPARE(P.LookupCanvasByPlayer(VORLAN_PLAYER_INVALID), static_cast<CanvasInfo*>(nullptr));

    QVERIFY(!GetPlayerRange(VORLAN_PLAYER_INVALID));
    // 6 is 2 + 4, the bits of players 2 and 3.
    std::unique_ptr<PlayerRange> Range(GetPlayerRange(static_cast<Player>(6)));
    QVERIFY(Range);
    QCOMPARE(*Range, PlayerRange(2, 3));
}

void TestVorlanSim::eventsFromLibraryThread()
{
    // Declared before the session, so that both logs are still there while the session is being
    // destroyed.
    EventLog Log, Replaced;
    Session S(IPA, 1);
    QCOMPARE(S.SetStateEventCallback(VORLAN_STATE_PRESETS, &EventLog::Callback, &Replaced), VORLAN_STATUS_OK);
    Log.Register(S); // replaces the first registration
    QCOMPARE(S.SetStateEventCallback(VORLAN_STATE_INVALID, &EventLog::Callback, &Log), VORLAN_STATUS_MISUSED);

    QCOMPARE(S.Take(1), VORLAN_STATUS_OK);
    VorlanSim::Advance(1000);
    QCOMPARE(S.End(1), VORLAN_STATUS_OK);
    // Playback has ended, so this second adds no time code events to the ten of the first.
    VorlanSim::Advance(1000);
    QCOMPARE(S.CreateGoto(1, 100, "m"), VORLAN_STATUS_OK);
    KonaHardwareState HW;
    HW.RefreshRate = VORLAN_REFRESH_25;
    VorlanSim::SetHardwareState(IPA, HW);
    VorlanSim::FireEvent(IPA, VORLAN_STATE_ASSETS, 3);
    VorlanSim::FireEvent(IPB, VORLAN_STATE_ASSETS, 3); // another unit
    VorlanSim::WaitForEvents();

    QCOMPARE(Log.Of(VORLAN_STATE_TIMECODE), 10); // every 100 ms while playing
    // Take and End; the steps of the clock in between do not count as a change of state.
    QCOMPARE(Log.Of(VORLAN_STATE_PRESETSTATES), 2);
    QCOMPARE(Log.Of(VORLAN_STATE_PRESETS), 1);
    QCOMPARE(Log.Of(VORLAN_STATE_HWSTATE), 1);
    QCOMPARE(Log.Of(VORLAN_STATE_ASSETS), 3);
    QCOMPARE(Replaced.Of(VORLAN_STATE_PRESETS), 0);
    KonaHardwareState Read;
    QCOMPARE(S.GetKonaHardwareState(Read), VORLAN_STATUS_OK);
    QCOMPARE(Read.RefreshRate, VORLAN_REFRESH_25);

    // A session that is down hears nothing.
    VorlanSim::SetOnline(IPA, false);
    // The unit is back but the session has not reconnected, so the events fired next pass it by.
    VorlanSim::SetOnline(IPA, true);
    VorlanSim::FireEvent(IPA, VORLAN_STATE_ASSETS, 3);
    VorlanSim::WaitForEvents();
    QCOMPARE(Log.Of(VORLAN_STATE_ASSETS), 3);

    // Taken directly to read Threads; the calls of Of(), which lock M themselves, are over by now.
    std::lock_guard<std::mutex> Lock(Log.M);
    QCOMPARE(Log.Threads.size(), size_t(1));
    QVERIFY(*Log.Threads.begin() != std::this_thread::get_id());
}

namespace
{
// Watches callbacks of sessions that the test destroys: none may start or
// still run once the destructor has returned.
struct Watch
{
    // Guards the fields below, which the callbacks and the test's thread share.
    std::mutex M;
    std::condition_variable Entered;
    std::set<int> Destroyed;
    // The Id of the context whose callback is running now, or -1 between callbacks.
    int Running = -1;
    int Calls = 0;
    int Violations = 0;
};
// At file scope, so that a callback can record a violation whatever has become of its session and
// context.
Watch W;

// One for each round; its Id tells the callbacks of one session from those of another.
struct Context
{
    int Id;
    static void Callback(StateEventType, void* Self)
    {
        // Read once at the start; the rest of the callback works with this copy and does not touch
        // the context again.
        const int Id = static_cast<Context*>(Self)->Id;
        {
            // The lock ends with this block, before the long stay below, so that the test can
            // wake, see Running and begin destroying the session meanwhile.
            std::lock_guard<std::mutex> Lock(W.M);
            W.Violations += W.Destroyed.count(Id) ? 1 : 0;
            W.Running = Id;
            ++W.Calls;
        }
        W.Entered.notify_all();
        // Stay inside long enough for the destructor to run into us.
        for (int I = 0; I < 2000; ++I)
            std::this_thread::yield();
        // Checked a second time on the way out: a callback that began in time but outlasted the
        // destructor is a violation too.
        std::lock_guard<std::mutex> Lock(W.M);
        W.Violations += W.Destroyed.count(Id) ? 1 : 0;
        W.Running = -1;
    }
};
} // namespace

// Destroys a session with 50 events on their way, twenty times. Even rounds wait until a callback
// is running; odd rounds go ahead at once, whatever the library's thread is doing.
void TestVorlanSim::noCallbackAfterSessionEnds()
{
    for (int Round = 0; Round < 20; ++Round)
    {
        // Must outlive the session, whose callbacks read it; it is released below after S.
        auto Ctx = std::make_unique<Context>(Context{Round});
        auto S = std::make_unique<Session>(IPA, 1);
        QCOMPARE(S->SetStateEventCallback(VORLAN_STATE_PRESETS, &Context::Callback, Ctx.get()), VORLAN_STATUS_OK);
        VorlanSim::FireEvent(IPA, VORLAN_STATE_PRESETS, 50);
        if (Round % 2 == 0)
        {
            // Destroy it while one of its callbacks runs.
            std::unique_lock<std::mutex> Lock(W.M);
            // The wait gives up the mutex so that the callback can enter, and the block ends
            // before S is reset. Holding the lock during the reset would deadlock: the callback
            // needs it to finish, and the destructor waits for the callback.
            W.Entered.wait(Lock, [&] { return W.Running == Round; });
        }
        S.reset();
        int CallsAtEnd;
        {
            std::lock_guard<std::mutex> Lock(W.M);
            QVERIFY(W.Running != Round);
            // From here on a callback with this Id counts as a violation.
            W.Destroyed.insert(Round);
            CallsAtEnd = W.Calls;
        }
        Ctx.reset();
        // Gives events still queued their chance to arrive wrongly; the number of calls must not
        // move.
        VorlanSim::WaitForEvents();
        std::lock_guard<std::mutex> Lock(W.M);
        QCOMPARE(W.Calls, CallsAtEnd);
    }
    std::lock_guard<std::mutex> Lock(W.M);
    QCOMPARE(W.Violations, 0);
    // The ten even rounds saw at least one callback each. Without this, a library that delivered
    // nothing could pass the checks on violations.
    QVERIFY(W.Calls >= 10);
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
}

// The simulator needs no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestVorlanSim)
#include "tst_vorlansim.moc"
