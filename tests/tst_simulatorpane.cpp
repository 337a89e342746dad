// One canvas pane of the simulator: the placement table behind its controls, recognition of a
// stored placement, its size and labels, and what its arrows, Reset, mode box and clear button
// do to the canvas.
#include "simfixture.h"
#include "simulator.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace SimFixture;
using Simulator::SimButtonStates;
using Simulator::SimulatorPaneConfig;
using Simulator::SimulatorPaneWidget;

namespace
{

// Further clip sizes on a 1920 x 1080 canvas.
const Clip Full{"C:\\Assets\\full.mov", Size(1920, 1080)};
// As wide (or high) as the canvas and larger the other way: Native placements fall together
// along one axis while Scale shrinks the clip.
const Clip FullWidth{"C:\\Assets\\fullwidth.mov", Size(1920, 1200)};
// On a 1920 x 1080 canvas the spare height is 1080 - 1080 = 0, so top, centre and bottom land on
// the same rows. Scale has to shrink it by 1920 / 2000 = 0.96, which keeps the Scale placements
// apart from the Native ones.
const Clip FullHeight{"C:\\Assets\\fullheight.mov", Size(2000, 1080)};
// Paired with a 0 x 0 canvas, so that stretching and centring yield the same empty rectangle.
const Clip NoSize{"C:\\Assets\\sound.wav", Size(0, 0)};
const std::string Gone = "C:\\Assets\\gone.mov"; // not on the unit

// The values double as indexes into the mode box and into the names in Name(), so their order has
// to follow the order of the entries in the box.
enum Mode : uint32_t
{
    Native = 0,
    Scale = 1,
    Stretch = 2
};

// The placement table as the operator's controls give it.
struct TableRow
{
    // Brace initialisers fill this in the order mode, up, down, left, right. Swapping two arrows
    // in a row would still compile and silently expect a different placement.
    SimButtonStates States;
    Vorlan::EasyCanvasAlignment Alignment;
};
// Holds 15 rows: nine for Native, one for Stretch and five for Scale. A combination without a row
// counts as unknown, for instance Scale with two arrows or Stretch with one. The table serves both
// directions, from controls to placement and from a stored placement back to controls.
const TableRow PlacementTable[] = {
    {{Native, false, false, false, false}, Vorlan::VORLAN_ECALIGN_CENTERED},
    {{Native, false, false, true, false}, Vorlan::VORLAN_ECALIGN_CENTERLEFT},
    {{Native, false, false, false, true}, Vorlan::VORLAN_ECALIGN_CENTERRIGHT},
    {{Native, false, true, false, false}, Vorlan::VORLAN_ECALIGN_BOTTOMCENTER},
    {{Native, true, false, false, false}, Vorlan::VORLAN_ECALIGN_TOPCENTER},
    {{Native, true, false, true, false}, Vorlan::VORLAN_ECALIGN_TOPLEFT},
    {{Native, true, false, false, true}, Vorlan::VORLAN_ECALIGN_TOPRIGHT},
    {{Native, false, true, true, false}, Vorlan::VORLAN_ECALIGN_BOTTOMLEFT},
    {{Native, false, true, false, true}, Vorlan::VORLAN_ECALIGN_BOTTOMRIGHT},
    {{Stretch, false, false, false, false}, Vorlan::VORLAN_ECALIGN_STRETCHED},
    {{Scale, true, false, false, false}, Vorlan::VORLAN_ECALIGN_SCALED_TOP},
    {{Scale, false, true, false, false}, Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM},
    {{Scale, false, false, true, false}, Vorlan::VORLAN_ECALIGN_SCALED_LEFT},
    {{Scale, false, false, false, true}, Vorlan::VORLAN_ECALIGN_SCALED_RIGHT},
    {{Scale, false, false, false, false}, Vorlan::VORLAN_ECALIGN_SCALED_CENTERED},
};

// "Native", "Scale up+left", "mode 3 down" and so on.
QString Name(const SimButtonStates& S)
{
    // The bound check keeps the index inside the array, because the table test also passes a mode
    // of 3, which comes out as "mode 3".
    static const char* const Modes[] = {"Native", "Scale", "Stretch"};
    QString Text = S.SizerBox < 3 ? QString(Modes[S.SizerBox]) : QStringLiteral("mode %1").arg(S.SizerBox);
    QStringList Arrows;
    if (S.Up)
        Arrows << "up";
    if (S.Down)
        Arrows << "down";
    if (S.Left)
        Arrows << "left";
    if (S.Right)
        Arrows << "right";
    return Arrows.isEmpty() ? Text : Text + " " + Arrows.join('+');
}

// Compared with whole log lines, so it has to match the widget's message character for character.
const QString UnknownState = "ERROR ApplySizingFromButtonStates: Unknown state for sizing buttons!";
// Stretch with every arrow pressed: no placement gives it, so recognition can be seen to act.
const SimButtonStates Sentinel{Stretch, true, true, true, true};

// The configuration keeps the bare pointers it is given. Canvas and State must therefore outlive
// the pane, which is why the tests declare them before it.
SimulatorPaneConfig Config(Vorlan::CanvasInfo* Canvas, bool ReadOnly = false, Vorlan::PresetState* State = nullptr,
                           Vorlan::Player Players = Vorlan::VORLAN_PLAYER_1)
{
    SimulatorPaneConfig Cfg;
    Cfg.Canvas = Canvas;
    // The size is worked out with the same ReadOnly flag that goes into the configuration below;
    // the two kinds of pane have different base heights.
    Cfg.ScaledSize = SimulatorPaneConfig::CalcWidget2D(Canvas->CanvasCfg.Dimensions, ReadOnly);
    Cfg.CurPresetState = State;
    Cfg.Players = Players;
    Cfg.ReadOnly = ReadOnly;
    return Cfg;
}

// Returns a canvas holding one asset, pinned where Alignment puts it. Tests that need an unusual
// state alter the coordinates or the path afterwards, before the pane is built.
Vorlan::CanvasInfo PinnedCanvas(const Clip& C, Vorlan::EasyCanvasAlignment Alignment, Vorlan::Size2D Dimensions = HD)
{
    Vorlan::CanvasInfo Canvas = MakeCanvas(0, Dimensions);
    Vorlan::AttachAssetToCanvas(Alignment, C.Path, C.Resolution, Canvas);
    return Canvas;
}

// Never returns null: a missing name, or a child of another type under that name, ends the program
// through qFatal. Callers can use the result directly. QVERIFY would not fit here, since its plain
// return does not compile in a function that returns a value.
template <typename T> T* Child(QWidget* Pane, const char* Name)
{
    T* W = Pane->findChild<T*>(Name);
    if (!W)
        qFatal("no child %s", Name);
    return W;
}

// Chooses a mode in the box as the operator would, one change of index.
void ChooseMode(QComboBox* Box, int Target)
{
    // One key press gives one index change, and so one run of the mode handler, which the signal
    // counts rely on. Home reaches 0 and End reaches 2 in a single jump, while Scale is one step
    // down from 0 or one step up from 2. The box must not already be at Scale, or Up would move it
    // to Native and the check below would fail.
    if (Target == Native)
        QTest::keyClick(Box, Qt::Key_Home);
    else if (Target == Stretch)
        QTest::keyClick(Box, Qt::Key_End);
    else
        QTest::keyClick(Box, Box->currentIndex() == Native ? Qt::Key_Down : Qt::Key_Up);
    // A failed check returns from this helper only. The calling test carries on with the failure
    // recorded.
    QCOMPARE(Box->currentIndex(), Target);
}

// Clicks the button or picks the mode named by Step.
void Operate(SimulatorPaneWidget& Pane, const QString& Step)
{
    // Maps the words used in the step lists to the object names of the buttons, so these strings
    // have to change together with the names set in the widget.
    static const QHash<QString, const char*> Buttons = {{"up", "TopArrow"},
                                                        {"down", "BottomArrow"},
                                                        {"left", "LeftArrow"},
                                                        {"right", "RightArrow"},
                                                        {"reset", "ResetButton"}};
    static const QHash<QString, int> Modes = {{"native", Native}, {"scale", Scale}, {"stretch", Stretch}};
    if (Buttons.contains(Step))
    {
        auto* Button = Child<QPushButton>(&Pane, Buttons.value(Step));
        // A click on a disabled button does nothing, so the state is checked first; otherwise the
        // failure would only surface later as a wrong placement.
        QVERIFY2(Button->isEnabled(), qPrintable(Step));
        QTest::mouseClick(Button, Qt::LeftButton);
        return;
    }
    // QHash::value gives 0 for a missing key, which is Native. Without this check a misspelt step
    // would quietly select Native.
    QVERIFY2(Modes.contains(Step), qPrintable(Step));
    ChooseMode(Child<QComboBox>(&Pane, "SizingBox"), Modes.value(Step));
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test from the slot of the
// same name ending in _data. init and cleanup surround every data row, so rows start from a newly
// opened unit.
class TestSimulatorPane : public QObject
{
    Q_OBJECT

private slots:
    // The list leaves out Gone on purpose of the look-up tests: its path must not be found among
    // the unit's assets.
    void init() { QVERIFY(Bench.Open(MakeUnit({Square, Wide, Full, FullWidth, FullHeight, NoSize}))); }
    void cleanup() { Bench.Close(); }

    void PlacementTableWithEveryUnknownState_data();
    void PlacementTableWithEveryUnknownState();
    void RecognitionTakesFirstInTrialOrder_data();
    void RecognitionTakesFirstInTrialOrder();
    void RecognitionWithoutMatchKeepsControls_data();
    void RecognitionWithoutMatchKeepsControls();
    void PaneSizes_data();
    void PaneSizes();
    void ReadOnlyBaseOnSmallScreen();
    void OutputsAndResolutionLabels_data();
    void OutputsAndResolutionLabels();
    void PictureShowsPathAsWritten_data();
    void PictureShowsPathAsWritten();
    void HandlerSequences_data();
    void HandlerSequences();
    void HandlersWithoutAssetOnlyMoveControls();
    void MissingMetadataIsLogged();
    void ClearButton();
    void ModeBoxFollowsPlayback_data();
    void ModeBoxFollowsPlayback();
    void PressesOnThePaneEmitClicked();

private:
    // Panes are handed the cache of this rig by reference. They are locals of the test functions,
    // so they are destroyed before cleanup closes the rig.
    Rig Bench;
};

// Crosses 4 mode values with 16 arrow patterns, 64 rows in all. The 15 in the placement table
// expect their alignment and the other 49 expect the unknown state.
void TestSimulatorPane::PlacementTableWithEveryUnknownState_data()
{
    QTest::addColumn<uint>("Box");
    QTest::addColumn<int>("Arrows"); // bits: up 1, down 2, left 4, right 8
    QTest::addColumn<int>("Expected"); // alignment, or 0 for an unknown state
    for (uint Box = 0; Box <= 3; ++Box)
        for (int Arrows = 0; Arrows < 16; ++Arrows)
        {
            // Arrows is read as four bits: 5 is 1 + 4, so up and left are pressed. With Box 0 that
            // makes "Native up+left" and expects the top left placement.
            const SimButtonStates S{Box, bool(Arrows & 1), bool(Arrows & 2), bool(Arrows & 4), bool(Arrows & 8)};
            // Stays at the invalid value unless a row matches in mode and all four arrows.
            int Expected = Vorlan::VORLAN_ECALIGN_INVALID;
            for (const TableRow& Row : PlacementTable)
                if (Row.States == S)
                    Expected = Row.Alignment;
            QTest::newRow(qPrintable(Name(S))) << Box << Arrows << Expected;
        }
}

// Hands the states straight to ApplySizingFromButtonStates without touching the controls, so
// placement is tested apart from the handlers. Both clips run through each row because a placement
// may coincide with another for one shape and not for the other.
void TestSimulatorPane::PlacementTableWithEveryUnknownState()
{
    QFETCH(uint, Box);
    QFETCH(int, Arrows);
    QFETCH(int, Expected);
    const SimButtonStates States{Box, bool(Arrows & 1), bool(Arrows & 2), bool(Arrows & 4), bool(Arrows & 8)};

    for (const Clip& C : {Square, Wide})
    {
        Vorlan::CanvasInfo Canvas = PinnedCanvas(C, Vorlan::VORLAN_ECALIGN_CENTERED);
        // Somewhere no control state puts it, so any placement shows.
        Canvas.Assets[0].PinnedCoords.X = 7;
        Canvas.Assets[0].PinnedCoords.Y = 3;
        // Taken after the shift to 7, 3. An unknown state has to leave even these odd coordinates
        // alone.
        const QString Before = CanvasText(Canvas);
        // Recognition already runs during construction. It finds nothing for the shifted
        // coordinates, so the controls stay at Native, as the last check of the loop expects.
        SimulatorPaneWidget Pane(Config(&Canvas), *Bench.Cache);
        QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);

        // Starts after the pane is built, so the lines compared below come from the one call under
        // test.
        Capture Err(std::cerr);
        Pane.ApplySizingFromButtonStates(States, C.Path);
        if (Expected == Vorlan::VORLAN_ECALIGN_INVALID)
        {
            QCOMPARE(LogLines(Err), QStringList{UnknownState});
            QCOMPARE(CanvasText(Canvas), Before);
        }
        else
        {
            QCOMPARE(LogLines(Err), QStringList());
            QCOMPARE(Canvas.Assets.size(), size_t(1));
            QCOMPARE(Canvas.Assets[0].FullPath, C.Path);
            const auto Alignment = static_cast<Vorlan::EasyCanvasAlignment>(Expected);
            // The expected coordinates are worked out for this canvas and the clip's own
            // resolution rather than written down as numbers.
            QCOMPARE(CubeText(Canvas.Assets[0].PinnedCoords), CubeText(PlacementOf(Canvas, Alignment, C.Resolution)));
        }
        // The controls are the handlers' business.
        QCOMPARE(Changed.count(), 0);
        QCOMPARE(Name(Pane.GetButtonStates()), QString("Native"));
    }
}

// Several placements can produce identical coordinates, and then the stored value cannot tell
// which one was meant. These rows fix which one the controls show, so reordering the trials in the
// widget changes the expected texts here.
void TestSimulatorPane::RecognitionTakesFirstInTrialOrder_data()
{
    QTest::addColumn<QSize>("CanvasSize");
    QTest::addColumn<QString>("ClipPath");
    QTest::addColumn<int>("Stored");
    QTest::addColumn<QString>("Shown");

    const QSize HDSize(1920, 1080);
    // Placements that give the same coordinates: the earlier one in the trial order is shown.
    QTest::newRow("one size for all: Scale first") << HDSize << QString::fromStdString(Full.Path)
                                                   << int(Vorlan::VORLAN_ECALIGN_CENTERED) << "Scale";
    QTest::newRow("letterbox: scaled left is scaled centred")
        << HDSize << QString::fromStdString(Wide.Path) << int(Vorlan::VORLAN_ECALIGN_SCALED_LEFT) << "Scale";
    QTest::newRow("pillarbox: scaled bottom is scaled centred")
        << HDSize << QString::fromStdString(Square.Path) << int(Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM) << "Scale";
    QTest::newRow("no size: Stretch before Native centred")
        << QSize(0, 0) << QString::fromStdString(NoSize.Path) << int(Vorlan::VORLAN_ECALIGN_CENTERED) << "Stretch";
    // The clip is 1920 wide on a canvas of 1920, so the spare width is 0 and left, centre and
    // right share one X. Only the vertical position is left to tell placements apart, and the
    // variant with the right arrow is the one found first.
    QTest::newRow("full width: top centre is top right")
        << HDSize << QString::fromStdString(FullWidth.Path) << int(Vorlan::VORLAN_ECALIGN_TOPCENTER) << "Native up+right";
    QTest::newRow("full width: bottom left is bottom right") << HDSize << QString::fromStdString(FullWidth.Path)
                                                             << int(Vorlan::VORLAN_ECALIGN_BOTTOMLEFT)
                                                             << "Native down+right";
    QTest::newRow("full width: centred is centre right")
        << HDSize << QString::fromStdString(FullWidth.Path) << int(Vorlan::VORLAN_ECALIGN_CENTERED) << "Native right";
    // Here the spare height is 0, so top right, centre right and bottom right coincide. Of these,
    // bottom right is found first.
    QTest::newRow("full height: top right is bottom right") << HDSize << QString::fromStdString(FullHeight.Path)
                                                            << int(Vorlan::VORLAN_ECALIGN_TOPRIGHT)
                                                            << "Native down+right";
    QTest::newRow("full height: centre left is bottom left") << HDSize << QString::fromStdString(FullHeight.Path)
                                                             << int(Vorlan::VORLAN_ECALIGN_CENTERLEFT)
                                                             << "Native down+left";
    // Horizontally centred placements coincide too, but among them the top one wins, unlike at the
    // left and right edges where the bottom one does.
    QTest::newRow("full height: centred is top centre")
        << HDSize << QString::fromStdString(FullHeight.Path) << int(Vorlan::VORLAN_ECALIGN_CENTERED) << "Native up";

    // Where the geometry tells them apart, every placement is shown as itself.
    for (const TableRow& Row : PlacementTable)
    {
        // Scaled top and bottom differ from scaled centred only when the fitted clip leaves room
        // above and below, which Wide does. Square fills the height and leaves room at the sides,
        // so it serves the remaining rows.
        const bool AlongFittedHeight = Row.Alignment == Vorlan::VORLAN_ECALIGN_SCALED_TOP ||
                                       Row.Alignment == Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM;
        const Clip& C = AlongFittedHeight ? Wide : Square;
        QTest::newRow(qPrintable("distinct: " + Name(Row.States)))
            << HDSize << QString::fromStdString(C.Path) << int(Row.Alignment) << Name(Row.States);
    }
}

void TestSimulatorPane::RecognitionTakesFirstInTrialOrder()
{
    QFETCH(QSize, CanvasSize);
    QFETCH(QString, ClipPath);
    QFETCH(int, Stored);
    QFETCH(QString, Shown);
    // The row carries only the path, so the clip is looked up again to recover its resolution.
    const Clip* C = nullptr;
    for (const Clip* Candidate : {&Square, &Wide, &Full, &FullWidth, &FullHeight, &NoSize})
        if (Candidate->Path == ClipPath.toStdString())
            C = Candidate;
    QVERIFY(C);

    for (bool ReadOnly : {false, true})
    {
        Vorlan::CanvasInfo Canvas = MakeCanvas(0, Size(CanvasSize.width(), CanvasSize.height()));
        Pin(Canvas, static_cast<Vorlan::EasyCanvasAlignment>(Stored), C->Path, C->Resolution);
        const QString Before = CanvasText(Canvas);

        SimulatorPaneWidget Pane(Config(&Canvas, ReadOnly), *Bench.Cache);
        // Checks the recognition done by the constructor; the reload further down checks the
        // explicit call.
        QCOMPARE(Name(Pane.GetButtonStates()), Shown);

        // Both spies are in place before the sentinel is loaded, so they cover setting the
        // controls from code as well as recognising them. Neither may look like an operator's
        // action, and neither may alter the canvas.
        QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);
        QSignalSpy Clicked(&Pane, &SimulatorPaneWidget::Clicked);
        Pane.LoadButtonStates(Sentinel);
        Pane.LoadButtonStatesFromPreset();
        QCOMPARE(Name(Pane.GetButtonStates()), Shown);
        QCOMPARE(CanvasText(Canvas), Before);
        QCOMPARE(Changed.count(), 0);
        QCOMPARE(Clicked.count(), 0);
    }
}

void TestSimulatorPane::RecognitionWithoutMatchKeepsControls_data()
{
    QTest::addColumn<QString>("Case");
    QTest::addColumn<int>("AssetReads"); // reads of the unit's asset list; -1 not counted
    QTest::newRow("no asset") << "no asset" << 0;
    // Recognition stops at the first look-up that finds nothing.
    QTest::newRow("asset not on the unit") << "gone" << 1;
    QTest::newRow("asset list refused") << "refused" << 1;
    QTest::newRow("no placement gives the coordinates") << "odd" << -1;
}

// Starts from a placement that is recognised, spoils one thing, then loads the sentinel and tries
// again. If recognition reset the controls on failure, the sentinel would be gone.
void TestSimulatorPane::RecognitionWithoutMatchKeepsControls()
{
    QFETCH(QString, Case);
    QFETCH(int, AssetReads);
    Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_TOPLEFT);
    SimulatorPaneWidget Pane(Config(&Canvas), *Bench.Cache);
    QCOMPARE(Name(Pane.GetButtonStates()), QString("Native up+left"));

    // The refused case has no branch here: its canvas stays valid and the failure is armed further
    // down.
    if (Case == "no asset")
        Canvas.Assets.clear();
    else if (Case == "gone")
        Canvas.Assets[0].FullPath = Gone;
    else if (Case == "odd")
        Canvas.Assets[0].PinnedCoords.X += 1;
    const QString Before = CanvasText(Canvas);
    Pane.LoadButtonStates(Sentinel);
    // Counting starts after construction, because building the pane runs a recognition of its own.
    // The refusal is armed later still, so that it meets the call under test and not the
    // constructor.
    VorlanSim::ResetCallCounts();
    if (Case == "refused")
        VorlanSim::FailNext(UnitIP, "GetAssets", 1);

    QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);
    Capture Out(std::cout), Err(std::cerr);
    Pane.LoadButtonStatesFromPreset();
    QCOMPARE(Name(Pane.GetButtonStates()), Name(Sentinel));
    QCOMPARE(CanvasText(Canvas), Before);
    QCOMPARE(LogLines(Out) + LogLines(Err), QStringList());
    QCOMPARE(Changed.count(), 0);
    // With no asset on the canvas the list is not read at all. The other counted cases stop after
    // one read, so a refused list is not asked for again.
    if (AssetReads >= 0)
        QCOMPARE(VorlanSim::CallCount(UnitIP, "GetAssets"), AssetReads);
}

// The height is a base of 128, or 72 for a read-only pane on a small screen, times the factor. The
// width follows from the aspect ratio and is cut to a whole number. For 1280 x 1024 that is 128 *
// 0.75 = 96 high and 96 * 1280 / 1024 = 120 wide; read-only gives 54 high and 67.5, cut to 67,
// wide.
void TestSimulatorPane::PaneSizes_data()
{
    QTest::addColumn<QSize>("Canvas");
    QTest::addColumn<double>("Factor");
    QTest::addColumn<QSize>("Editable");
    QTest::addColumn<QSize>("SmallScreen");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.0 << QSize(227, 128) << QSize(128, 72);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << 1.25 << QSize(284, 160) << QSize(160, 90);
    QTest::newRow("1280x720") << QSize(1280, 720) << 0.75 << QSize(170, 96) << QSize(96, 54);
    // The factor depends on the total canvas width, so two outputs side by side get 1.25 although
    // each is only 1920 wide.
    QTest::newRow("3840x1080, two outputs") << QSize(3840, 1080) << 1.25 << QSize(568, 160) << QSize(320, 90);
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 0.75 << QSize(120, 96) << QSize(67, 54);
    // One pixel past the limit: 1920 still gives 1.0 and 1921 gives 1.25. The next row does the
    // same for 1280 and 1281.
    QTest::newRow("1921 wide") << QSize(1921, 1080) << 1.25 << QSize(284, 160) << QSize(160, 90);
    QTest::newRow("1281 wide") << QSize(1281, 720) << 1.0 << QSize(227, 128) << QSize(128, 72);
    // No aspect ratio: the base height and no width.
    QTest::newRow("height 0") << QSize(1920, 0) << 1.0 << QSize(0, 128) << QSize(0, 72);
    QTest::newRow("no size") << QSize(0, 0) << 0.75 << QSize(0, 96) << QSize(0, 54);
    QTest::newRow("negative height") << QSize(1920, -1080) << 1.0 << QSize(0, 128) << QSize(0, 72);
    // A negative width falls below the lowest limit and so takes the smallest factor: 128 * 0.75 =
    // 96.
    QTest::newRow("negative width") << QSize(-1920, 1080) << 0.75 << QSize(0, 96) << QSize(0, 54);
    // Wider than any widget can be: held to the largest widget width.
    QTest::newRow("absurdly wide") << QSize(2147483647, 1) << 1.25 << QSize(QWIDGETSIZE_MAX, 160)
                                   << QSize(QWIDGETSIZE_MAX, 90);
}

void TestSimulatorPane::PaneSizes()
{
    QFETCH(QSize, Canvas);
    QFETCH(double, Factor);
    QFETCH(QSize, Editable);
    QFETCH(QSize, SmallScreen);
    const QRect Screen = QGuiApplication::primaryScreen()->geometry();
    // The read-only sizes in the table hold only for a screen below 1920 x 1080, so a larger one
    // fails here with a clear message instead of with wrong numbers.
    QVERIFY2(Screen.width() < 1920 || Screen.height() < 1080, "the test screen is a small one");

    const Vorlan::Size2D Res = Size(Canvas.width(), Canvas.height());
    QCOMPARE(SimulatorPaneConfig::GetSizeMultiplier(Res), Factor);
    {
        // The block ends the capture before the read-only call, so just the line of the editable
        // calculation is compared.
        Capture Out(std::cout);
        const Vorlan::Size2D Got = SimulatorPaneConfig::CalcWidget2D(Res, false);
        QCOMPARE(QSize(Got.Width, Got.Height), Editable);
        QCOMPARE(LogLines(Out), QStringList{QStringLiteral("DEBUG CalcWidget2D: Got Size2D Width %1 Height %2")
                                              .arg(Editable.width())
                                              .arg(Editable.height())});
    }
    const Vorlan::Size2D Got = SimulatorPaneConfig::CalcWidget2D(Res, true);
    QCOMPARE(QSize(Got.Width, Got.Height), SmallScreen);

    // The picture area takes that size exactly, and the label strip its width.
    Vorlan::CanvasInfo C = MakeCanvas(0, Res);
    SimulatorPaneWidget Pane(Config(&C), *Bench.Cache);
    if (Editable.width() == QWIDGETSIZE_MAX)
        return; // Qt leaves such a minimum open
    auto* Picture = Child<QWidget>(&Pane, "PaneWidget");
    QCOMPARE(Picture->minimumSize(), Editable);
    QCOMPARE(Picture->maximumSize(), Editable);
    QCOMPARE(Child<QWidget>(&Pane, "SimLabelsWidget")->maximumWidth(), Editable.width());
}

void TestSimulatorPane::ReadOnlyBaseOnSmallScreen()
{
    // The offscreen test screen is 800 x 600, below 1920 x 1080.
    const QRect Screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(Screen.width() < 1920 || Screen.height() < 1080);
    // This is the base before the factor: 72 * 1.25 = 90 and 72 * 0.75 = 54 are the other
    // read-only heights expected by PaneSizes.
    QCOMPARE(SimulatorPaneConfig::CalcROBaseSize(), 72u);
}

void TestSimulatorPane::OutputsAndResolutionLabels_data()
{
    // Players is a bit mask in which player 1 is 1, player 2 is 2, player 3 is 4 and player 4 is
    // 8. The value 14 is 2 + 4 + 8, hence "Outputs 2-4".
    QTest::addColumn<int>("Players");
    QTest::addColumn<QSize>("Canvas");
    QTest::addColumn<QString>("Outputs");
    QTest::addColumn<QString>("Resolution");
    QTest::newRow("players 1 and 2") << 3 << QSize(3840, 1080) << "Outputs 1-2" << "3840x1080";
    QTest::newRow("player 3 alone") << 4 << QSize(1920, 1080) << "Output 3" << "1920x1080";
    QTest::newRow("players 2 to 4") << 14 << QSize(5760, 1080) << "Outputs 2-4" << "5760x1080";
    // An empty mask leaves the outputs label blank, while the resolution is still shown.
    QTest::newRow("no player") << 0 << QSize(1280, 720) << "" << "1280x720";
}

void TestSimulatorPane::OutputsAndResolutionLabels()
{
    QFETCH(int, Players);
    QFETCH(QSize, Canvas);
    QFETCH(QString, Outputs);
    QFETCH(QString, Resolution);
    Vorlan::CanvasInfo C = MakeCanvas(0, Size(Canvas.width(), Canvas.height()));
    SimulatorPaneWidget Pane(Config(&C, true, nullptr, static_cast<Vorlan::Player>(Players)), *Bench.Cache);
    QCOMPARE(Shown(Child<QLabel>(&Pane, "OutputsLabel")), Outputs);
    QCOMPARE(Shown(Child<QLabel>(&Pane, "ResLabel")), Resolution);
}

void TestSimulatorPane::PictureShowsPathAsWritten_data()
{
    QTest::addColumn<QString>("Path"); // empty: no asset
    QTest::newRow("no asset") << QString();
    QTest::newRow("plain path") << "C:\\Assets\\clip.mov";
    QTest::newRow("markup in the name") << "C:\\Assets\\<b>big</b> & <font color=red>co</font>.mov";
    QTest::newRow("entity in the name") << "C:\\Assets\\fish &amp; chips.mov";
}

// A file name may contain characters that a rich text label would read as markup. What the label
// displays has to equal the path, with tags and entities spelled out.
void TestSimulatorPane::PictureShowsPathAsWritten()
{
    QFETCH(QString, Path);
    Vorlan::CanvasInfo C = MakeCanvas(0, HD);
    if (!Path.isEmpty())
        Pin(C, Vorlan::VORLAN_ECALIGN_CENTERED, Path.toStdString(), Size(100, 100));
    SimulatorPaneWidget Pane(Config(&C), *Bench.Cache);
    auto* Picture = Child<QLabel>(&Pane, "PaneLabel");
    if (Path.isEmpty())
    {
        // The label's own text carries markup here, so the raw string and the displayed words are
        // checked separately.
        QCOMPARE(Picture->text(), QString("<b><font color=\"red\">No asset</font></b>"));
        QCOMPARE(Shown(Picture), QString("No asset"));
    }
    else
    {
        QCOMPARE(Shown(Picture), Path);
    }
}

// Controls is the state after the last step, while Placed is the last placement that succeeded.
// The two part ways when a sequence ends in an unknown state.
void TestSimulatorPane::HandlerSequences_data()
{
    QTest::addColumn<QString>("Steps");
    QTest::addColumn<QString>("Controls");
    QTest::addColumn<int>("Placed");
    QTest::addColumn<int>("Unknown"); // "Unknown state" lines
    const auto Row = [](const char* Name, const char* Steps, const char* Controls, Vorlan::EasyCanvasAlignment A,
                        int Unknown = 0) {
        QTest::newRow(Name) << Steps << Controls << int(A) << Unknown;
    };
    Row("left then right", "left right", "Native right", Vorlan::VORLAN_ECALIGN_CENTERRIGHT);
    // Left and right release each other, but the vertical arrows are independent of them, so up
    // joins right.
    Row("left, right, up", "left right up", "Native up+right", Vorlan::VORLAN_ECALIGN_TOPRIGHT);
    Row("then reset", "left right up reset", "Native", Vorlan::VORLAN_ECALIGN_CENTERED);
    Row("up then down", "up down", "Native down", Vorlan::VORLAN_ECALIGN_BOTTOMCENTER);
    Row("bottom left", "down left", "Native down+left", Vorlan::VORLAN_ECALIGN_BOTTOMLEFT);
    // Changing the mode releases the arrows, so the left arrow pressed before does not carry over
    // into Scale.
    Row("scale releases left", "left scale", "Scale", Vorlan::VORLAN_ECALIGN_SCALED_CENTERED);
    Row("scale left", "scale left", "Scale left", Vorlan::VORLAN_ECALIGN_SCALED_LEFT);
    // The second step places the clip scaled left. Adding up gives a combination without a
    // placement, so the button stays pressed, one line is logged and the canvas keeps the result
    // of the second step.
    Row("scale left, then up is unknown", "scale left up", "Scale up+left", Vorlan::VORLAN_ECALIGN_SCALED_LEFT, 1);
    Row("reset in scale", "scale right reset", "Scale", Vorlan::VORLAN_ECALIGN_SCALED_CENTERED);
    Row("stretch", "stretch", "Stretch", Vorlan::VORLAN_ECALIGN_STRETCHED);
    Row("arrow in stretch is unknown", "stretch down", "Stretch down", Vorlan::VORLAN_ECALIGN_STRETCHED, 1);
    // Reset releases the arrows but keeps the mode, which turns the unknown state back into plain
    // Stretch.
    Row("stretch with an arrow, then reset", "stretch down reset", "Stretch", Vorlan::VORLAN_ECALIGN_STRETCHED, 1);
    Row("back to native", "left stretch native", "Native", Vorlan::VORLAN_ECALIGN_CENTERED);
}

void TestSimulatorPane::HandlerSequences()
{
    QFETCH(QString, Steps);
    QFETCH(QString, Controls);
    QFETCH(int, Placed);
    QFETCH(int, Unknown);
    for (bool ReadOnly : {false, true})
    {
        Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERED);
        // Marks the original asset with a level that differs from the default, so that its
        // replacement by a new one can be seen below.
        Canvas.Assets[0].Brightness = 0.25f;
        SimulatorPaneWidget Pane(Config(&Canvas, ReadOnly), *Bench.Cache);
        Pane.show();
        // The steps are real key and mouse events, so the window has to be up before they are
        // sent.
        QVERIFY(QTest::qWaitForWindowExposed(&Pane));
        QCOMPARE(Name(Pane.GetButtonStates()), QString("Native"));
        QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);

        const QStringList List = Steps.split(' ');
        Capture Err(std::cerr);
        for (const QString& Step : List)
            Operate(Pane, Step);

        QCOMPARE(Name(Pane.GetButtonStates()), Controls);
        QCOMPARE(Canvas.Assets.size(), size_t(1));
        QCOMPARE(Canvas.Assets[0].FullPath, Square.Path);
        const auto Alignment = static_cast<Vorlan::EasyCanvasAlignment>(Placed);
        QCOMPARE(CubeText(Canvas.Assets[0].PinnedCoords), CubeText(PlacementOf(Canvas, Alignment, Square.Resolution)));
        // A new pinned asset replaces the old one with the library's picture levels.
        QCOMPARE(Canvas.Assets[0].Brightness, 0.0f);
        // Builds a list of as many copies of the message as expected; 0 gives an empty list,
        // meaning that nothing else may be logged either.
        QCOMPARE(LogLines(Err), QStringList(QVector<QString>(Unknown, UnknownState).toList()));
        // Every step reports, also one that placed nothing.
        QCOMPARE(Changed.count(), List.size());
        // The signal carries the sending pane, which lets a receiver serving several panes tell
        // them apart.
        for (const QList<QVariant>& Args : Changed)
            QCOMPARE(Args.at(0).value<SimulatorPaneWidget*>(), &Pane);
    }
}

// With an empty canvas the handlers still move the controls, but they stop before looking up
// metadata: no signal, no log line and no read of the asset list.
void TestSimulatorPane::HandlersWithoutAssetOnlyMoveControls()
{
    Vorlan::CanvasInfo Canvas = MakeCanvas(0, HD);
    SimulatorPaneWidget Pane(Config(&Canvas), *Bench.Cache);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);
    Capture Out(std::cout), Err(std::cerr);
    // Left and up are released by the change to Scale, so only the right arrow pressed afterwards
    // remains.
    for (const char* Step : {"left", "up", "scale", "right"})
        Operate(Pane, Step);
    QCOMPARE(Name(Pane.GetButtonStates()), QString("Scale right"));
    QVERIFY(Canvas.Assets.empty());
    QCOMPARE(Changed.count(), 0);
    QCOMPARE(LogLines(Out) + LogLines(Err), QStringList());
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetAssets"), 0);
}

void TestSimulatorPane::MissingMetadataIsLogged()
{
    Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERED);
    // The path is swapped after pinning, so the canvas holds an asset with coordinates whose
    // resolution cannot be looked up.
    Canvas.Assets[0].FullPath = Gone;
    const QString Before = CanvasText(Canvas);
    SimulatorPaneWidget Pane(Config(&Canvas, true), *Bench.Cache);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);
    Capture Err(std::cerr);
    Operate(Pane, "left");
    QCOMPARE(LogLines(Err), QStringList{"ERROR ApplySizingFromButtonStates: Unable to retrieve metadata for asset " +
                                      QString::fromStdString(Gone)});
    QCOMPARE(CanvasText(Canvas), Before);
    QCOMPARE(Name(Pane.GetButtonStates()), QString("Native left"));
    // Unlike with an empty canvas, the signal is sent although nothing was placed: an asset is
    // there, so the step counts as reported.
    QCOMPARE(Changed.count(), 1);
}

void TestSimulatorPane::ClearButton()
{
    Vorlan::CanvasInfo ROCanvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERED);
    SimulatorPaneWidget ReadOnlyPane(Config(&ROCanvas, true), *Bench.Cache);
    // This pane is never shown, so isVisible would be false for its children anyway. isHidden
    // tells whether the button itself was hidden.
    QVERIFY(Child<QPushButton>(&ReadOnlyPane, "ClearButton")->isHidden());

    // Pinned to the left so that the controls differ from their initial state; with a centred
    // clip, a reset of the controls would go unnoticed.
    Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERLEFT);
    SimulatorPaneWidget Pane(Config(&Canvas), *Bench.Cache);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    auto* Clear = Child<QPushButton>(&Pane, "ClearButton");
    QVERIFY(Clear->isVisible());
    QCOMPARE(Name(Pane.GetButtonStates()), QString("Native left"));

    QSignalSpy Changed(&Pane, &SimulatorPaneWidget::SizingChanged);
    QTest::mouseClick(Clear, Qt::LeftButton);
    QVERIFY(Canvas.Assets.empty());
    QCOMPARE(Shown(Child<QLabel>(&Pane, "PaneLabel")), QString("No asset"));
    // Nothing is recognised without an asset, so the controls stay.
    QCOMPARE(Name(Pane.GetButtonStates()), QString("Native left"));
    QCOMPARE(Changed.count(), 1);
}

void TestSimulatorPane::ModeBoxFollowsPlayback_data()
{
    QTest::addColumn<int>("State"); // -1 none, 0 stopped, 1 playing
    QTest::addColumn<bool>("Enabled");
    QTest::addColumn<QString>("ToolTip");
    QTest::newRow("no state") << -1 << true << "Set sizing mode";
    QTest::newRow("stopped") << 0 << true << "Click to change scale mode";
    QTest::newRow("playing") << 1 << false << "Scale mode cannot be changed while the preset is running.";
}

// Playback locks just the mode box. The three cases differ in the tool tip as well, so a pane
// without a preset state is not treated quite like one whose preset is stopped.
void TestSimulatorPane::ModeBoxFollowsPlayback()
{
    QFETCH(int, State);
    QFETCH(bool, Enabled);
    QFETCH(QString, ToolTip);
    Vorlan::PresetState PState;
    // Set before the pane is built, since the box is checked without a further update.
    PState.IsPlaying = State == 1;
    Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERED);
    SimulatorPaneWidget Pane(Config(&Canvas, true, State < 0 ? nullptr : &PState), *Bench.Cache);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    auto* Box = Child<QComboBox>(&Pane, "SizingBox");
    QCOMPARE(Box->isEnabled(), Enabled);
    QCOMPARE(Box->toolTip(), ToolTip);

    // The arrows and Reset stay usable while the preset plays.
    Operate(Pane, "left");
    QCOMPARE(CubeText(Canvas.Assets[0].PinnedCoords),
             CubeText(PlacementOf(Canvas, Vorlan::VORLAN_ECALIGN_CENTERLEFT, Square.Resolution)));
    // Returns the clip to the centre, which proves that Reset works in the locked state too, and
    // not only the arrow.
    Operate(Pane, "reset");
    QCOMPARE(CubeText(Canvas.Assets[0].PinnedCoords),
             CubeText(PlacementOf(Canvas, Vorlan::VORLAN_ECALIGN_CENTERED, Square.Resolution)));
}

void TestSimulatorPane::PressesOnThePaneEmitClicked()
{
    Vorlan::CanvasInfo Canvas = PinnedCanvas(Square, Vorlan::VORLAN_ECALIGN_CENTERED);
    SimulatorPaneWidget Pane(Config(&Canvas), *Bench.Cache);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    QSignalSpy Clicked(&Pane, &SimulatorPaneWidget::Clicked);
    // Three presses, one of them with the right button and one on the label strip, each have to
    // yield one signal.
    QTest::mouseClick(Child<QLabel>(&Pane, "PaneLabel"), Qt::LeftButton);
    QTest::mouseClick(Child<QLabel>(&Pane, "PaneLabel"), Qt::RightButton);
    QTest::mouseClick(Child<QLabel>(&Pane, "ResLabel"), Qt::LeftButton);
    QCOMPARE(Clicked.count(), 3);
    for (const QList<QVariant>& Args : Clicked)
        QCOMPARE(Args.at(0).value<SimulatorPaneWidget*>(), &Pane);
    // A press that a control takes for itself does not reach the pane.
    QTest::mouseClick(Child<QPushButton>(&Pane, "LeftArrow"), Qt::LeftButton);
    // Still the three from before: the arrow button consumed its click.
    QCOMPARE(Clicked.count(), 3);
}

// Creates the application object and runs the slots. The include after it is needed because a
// class with Q_OBJECT is defined in a source file, so its generated code has to be compiled along
// with it.
QTEST_MAIN(TestSimulatorPane)
#include "tst_simulatorpane.moc"
