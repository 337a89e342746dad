// Device records and enumerations: defaults, comparisons and copies that the program relies on.
#include "include/libvorlan.h"

#include <QtTest>

#include <type_traits>

using namespace Vorlan;

// Widths, scoping and the values exchanged with units as numbers.
static_assert(std::is_same_v<std::underlying_type_t<StatusCode>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<CanvasOrientationEnum>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<Player>, uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<StateEventType>, uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<AssetState>, uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<SinkType>, uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<KonaAudioConfig>, uint32_t>);
static_assert(std::is_convertible_v<StateEventType, uint32_t>, "plain enumerations convert to numbers");
static_assert(!std::is_convertible_v<CanvasOrientationEnum, int32_t>, "canvas orientations are scoped");
static_assert(VORLAN_STATUS_INVALID == -1 && VORLAN_STATUS_OK == 0);
static_assert(VORLAN_STATE_PRESETS == 1 && VORLAN_STATE_PRESETSTATES == 2 && VORLAN_STATE_ASSETS == 3 &&
              VORLAN_STATE_HWSTATE == 4 && VORLAN_STATE_TIMECODE == 5);
// Each player is one bit: 1, 2, 4 and 8. MAXVALUE is the last player's own bit, not the 15 that
// all four add up to.
static_assert(VORLAN_PLAYER_1 == 1 && VORLAN_PLAYER_2 == 2 && VORLAN_PLAYER_3 == 4 && VORLAN_PLAYER_4 == 8 &&
              VORLAN_PLAYER_MAXVALUE == 8);
// MAXVALUE is 4 while BMD is 8, so it is no upper bound for the sink values.
static_assert(VORLAN_SINK_KONA == 2 && VORLAN_SINK_BMD == 8 && VORLAN_SINK_MAXVALUE == 4);
// The dual mode flag is the bit above MAX_SDI, 8, so both fit in one number; MAX, 17, is the flag
// plus 1.
static_assert(VORLAN_KAC_MAX_SDI == 8 && VORLAN_KAC_DUALMODE_FLAG == 16 && VORLAN_KAC_MAX == 17);
static_assert(VORLAN_ASSETSTATE_READY == 1 && VORLAN_ASSETSTATE_PROCESSING == 4);
static_assert(static_cast<int32_t>(CanvasOrientationEnum::Single) == 2 &&
              static_cast<int32_t>(CanvasOrientationEnum::Landscape) == 4);
static_assert(NUM_KONA_OUTS == 4 && NUM_KONA_AUDIO_CHANNELS == 16);
static_assert(std::extent_v<decltype(KonaHardwareState::Resolutions)> == NUM_KONA_OUTS);
// Records can be destroyed through Object; the geometry records stay plain.
static_assert(std::has_virtual_destructor_v<Object> && std::is_base_of_v<Object, Preset> &&
              std::is_base_of_v<Object, KonaHardwareState> && std::is_base_of_v<Object, TabOrdering>);
// Without a virtual destructor a Cube must not be deleted through a pointer to Rect or another
// base.
static_assert(!std::is_polymorphic_v<Cube> && !std::is_base_of_v<Object, Cube>);
static_assert(std::is_base_of_v<Size2D, Rect> && std::is_base_of_v<Coords2D, Rect> && std::is_base_of_v<Rect, Cube>);

// QtTest needs the metatype to carry a Cube in a data column; the macro has to stand at global
// scope, ahead of addColumn and QFETCH.
Q_DECLARE_METATYPE(Vorlan::Cube)

namespace
{
// The order is Rect's four numbers first, then Z and Depth: (10, 20, 300, 400, 5, 6) gives Width
// 300 and Depth 6.
Cube MakeCube(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t Z, int32_t D)
{
    Cube C;
    C.X = X;
    C.Y = Y;
    C.Width = W;
    C.Height = H;
    C.Z = Z;
    C.Depth = D;
    return C;
}
} // namespace

// QtTest runs the private slots in the order declared; it does not run the _data slot as a test
// but calls it for the rows of geometryEquality.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void zeroedDefaults();
    void geometryEquality_data();
    void geometryEquality();
    void presetCopyIsDeep();
    void tabOrderLookupInsertsZero();
    void canvasOrientation();
};

void TestRecords::zeroedDefaults()
{
    // Declared without braces, since braces could zero a field that the record itself leaves unset
    // and so hide a missing default.
    const Preset P;
    QVERIFY(P.Name.empty() && P.Notes.empty() && P.Color.empty());
    QVERIFY(P.Canvases.empty() && P.Gotos.empty() && P.Countdowns.empty());
    QVERIFY(P.Volume.empty() && P.TabDisplayOrder.empty());
    QCOMPARE(P.PK, 0);
    QCOMPARE(P.Loop, 0);
    QCOMPARE(P.Link, 0);
    QCOMPARE(P.InPosition, 0);
    QCOMPARE(P.OutPosition, 0);
    QCOMPARE(P.FadeOutMS, 0);
    QCOMPARE(P.Dissolve, 0);
    QCOMPARE(P.FreezeAtEnd, false);

    const KonaHardwareState HW;
    for (ResolutionMode Mode : HW.Resolutions)
        QCOMPARE(Mode, VORLAN_RES_INVALID);
    QCOMPARE(HW.RefreshRate, VORLAN_REFRESH_INVALID);
    QCOMPARE(HW.HDRMode, VORLAN_HDR_DISABLED);
    QCOMPARE(HW.EOTFSetting, VORLAN_EOTF_NORMAL);
    QCOMPARE(HW.AudioConfig, VORLAN_KAC_DISABLED);
    QCOMPARE(HW.ConstLumin, false);

    // Filled by the library after a failed read; the program shows these values.
    const AssetMetadata MD;
    QCOMPARE(MD.Resolution, Size2D{});
    QCOMPARE(MD.Duration, 0);
    QCOMPARE(MD.FPS, 0u);
    const PresetState State;
    QVERIFY(State.PK == 0 && State.TRT == 0 && !State.IsPlaying && !State.IsPaused && !State.IsSelected);
}

// After the first row each row changes one field by 1, so a comparison that forgets a field fails
// under that field's name. Rect knows nothing of Z and Depth, hence true and false in the last two
// rows.
void TestRecords::geometryEquality_data()
{
    QTest::addColumn<Cube>("Other");
    QTest::addColumn<bool>("RectEqual");
    QTest::addColumn<bool>("CubeEqual");

    QTest::newRow("same fields") << MakeCube(10, 20, 300, 400, 5, 6) << true << true;
    QTest::newRow("X differs") << MakeCube(11, 20, 300, 400, 5, 6) << false << false;
    QTest::newRow("Y differs") << MakeCube(10, 21, 300, 400, 5, 6) << false << false;
    QTest::newRow("Width differs") << MakeCube(10, 20, 301, 400, 5, 6) << false << false;
    QTest::newRow("Height differs") << MakeCube(10, 20, 300, 401, 5, 6) << false << false;
    QTest::newRow("Z differs") << MakeCube(10, 20, 300, 400, 4, 6) << true << false;
    QTest::newRow("Depth differs") << MakeCube(10, 20, 300, 400, 5, 7) << true << false;
}

void TestRecords::geometryEquality()
{
    QFETCH(Cube, Other);
    QFETCH(bool, RectEqual);
    QFETCH(bool, CubeEqual);

    const Cube Base = MakeCube(10, 20, 300, 400, 5, 6);

    // The casts select Rect's operators; without them Cube's would be chosen and the Z and Depth
    // rows would fail.
    QCOMPARE(static_cast<const Rect&>(Base) == static_cast<const Rect&>(Other), RectEqual);
    QCOMPARE(static_cast<const Rect&>(Base) != static_cast<const Rect&>(Other), !RectEqual);
    QCOMPARE(Base == Other, CubeEqual);
    QCOMPARE(Base != Other, !CubeEqual);
    QCOMPARE(Other == Base, CubeEqual);
}

// Fills a preset through nested vectors, a map and strings, changes two copies at several levels,
// then checks that the source still has its first values. A pointer shared between copies would
// let a change through.
void TestRecords::presetCopyIsDeep()
{
    Preset Source;
    Source.Name = "Opening";
    CanvasInfo Canvas;
    PinnedAsset Pinned;
    Pinned.FullPath = "C:\\Assets\\intro.mov";
    Pinned.PinnedCoords = MakeCube(0, 0, 1920, 1080, 0, 0);
    Canvas.Assets.push_back(Pinned);
    Source.Canvases.push_back(Canvas);
    PresetMark Mark;
    Mark.ID = 3;
    Mark.TimeMS = 5000;
    Mark.Name = "Cue";
    Source.Gotos.emplace(Mark.ID, Mark);
    Source.Volume = {100, 200};

    Preset Copy(Source);
    Preset Assigned;
    // Assigned already exists, so this runs the assignment operator, where the line for Copy runs
    // the copy constructor.
    Assigned = Source;
    for (Preset* Changed : {&Copy, &Assigned})
    {
        Changed->Canvases[0].Assets[0].FullPath = "C:\\Assets\\other.mov";
        Changed->Canvases[0].Assets[0].PinnedCoords.Width = 640;
        Changed->Canvases[0].Assets.push_back(Pinned);
        Changed->Gotos[3].Name = "Changed";
        Changed->Gotos[3].TimeMS = 1;
        Changed->Volume[0] = 7;
    }

    QCOMPARE(Source.Canvases.size(), size_t(1));
    QCOMPARE(Source.Canvases[0].Assets.size(), size_t(1));
    QCOMPARE(Source.Canvases[0].Assets[0].FullPath, std::string("C:\\Assets\\intro.mov"));
    QCOMPARE(Source.Canvases[0].Assets[0].PinnedCoords, MakeCube(0, 0, 1920, 1080, 0, 0));
    QCOMPARE(Source.Gotos.at(3).Name, std::string("Cue"));
    QCOMPARE(Source.Gotos.at(3).TimeMS, 5000);
    QCOMPARE(Source.Volume[0], uint16_t(100));
    // Shows that the changes did reach the copy: one copied asset plus one added makes 2.
    QCOMPARE(Copy.Canvases[0].Assets.size(), size_t(2));
}

void TestRecords::tabOrderLookupInsertsZero()
{
    Preset P;
    P.TabDisplayOrder.emplace(2, TabOrdering(2, 9));

    // Reading with operator[] inserts an entry for a missing key, built by TabOrdering's default
    // constructor.
    const TabOrdering& Created = P.TabDisplayOrder[0];
    QCOMPARE(Created.TabID, 0);
    QCOMPARE(Created.Index, 0);
    // Whatever the key, a created entry is (0, 0).
    const TabOrdering& CreatedOther = P.TabDisplayOrder[5];
    QCOMPARE(CreatedOther.TabID, 0);
    QCOMPARE(CreatedOther.Index, 0);
    // One entry placed above and two created by the lookups of keys 0 and 5 make 3. Use at() or
    // find() to look without growing the map.
    QCOMPARE(P.TabDisplayOrder.size(), size_t(3));
    QCOMPARE(P.TabDisplayOrder.at(2).Index, 9);
}

void TestRecords::canvasOrientation()
{
    const CanvasOrientation Default;
    QCOMPARE(static_cast<CanvasOrientationEnum>(Default), CanvasOrientationEnum::Invalid);
    QCOMPARE(Default.CustomCoords, Coords2D{});

    // A null point is accepted and leaves the coordinates at their default.
    const CanvasOrientation NoPoint(CanvasOrientationEnum::Landscape, nullptr);
    QCOMPARE(NoPoint.CustomCoords, Coords2D{});
    // Relies on the implicit conversion to the enumeration; an explicit operator would not compile
    // here.
    const CanvasOrientationEnum Converted = NoPoint;
    QCOMPARE(Converted, CanvasOrientationEnum::Landscape);

    Coords2D Point;
    Point.X = 12;
    Point.Y = -7;
    const CanvasOrientation WithPoint(CanvasOrientationEnum::Custom, &Point);
    // Changed after construction: the orientation must hold its own copy, still 12, not the
    // pointer.
    Point.X = 99;
    QCOMPARE(WithPoint.CustomCoords.X, 12);
    QCOMPARE(WithPoint.CustomCoords.Y, -7);
    QCOMPARE(WithPoint.Orientation, CanvasOrientationEnum::Custom);

    ProjectorCanvasConfig Cfg;
    QCOMPARE(static_cast<CanvasOrientationEnum>(Cfg.Orientation), CanvasOrientationEnum::Invalid);
    QCOMPARE(Cfg.NumOutputs, 0u);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
