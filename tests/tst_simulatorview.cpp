// The unit view's read-only simulator: where it sits, that it shows the canvases of the
// preset the unit reports as selected, that a placement changed in a pane reaches the unit
// once with nothing else of the preset changed, and that redraws keep the panes without
// sending anything.
#include "hostilenames.h"
#include "simfixture.h"
#include "simulator.h"
#include "viewfixture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using ViewFixture::UnitIP;
using Simulator::SimulatorPaneWidget;
using Simulator::SimulatorWidget;
using SimFixture::Clip;
using SimFixture::CubeText;
using SimFixture::Shown;
using SimFixture::Size;
using SimFixture::Square;
using SimFixture::Wide;

namespace
{

// These keys name the presets that Unit() puts on the simulated unit. WidePK is the one selected
// when a test starts.
constexpr int32_t WidePK = 1;   // landscape canvas over outputs 1-2 and a single canvas
constexpr int32_t SinglePK = 2; // one single canvas
constexpr int32_t PortraitPK = 3;
constexpr int32_t TwinPK = 4; // the canvases of WidePK

// Builds a canvas that holds one clip. AttachAssetToCanvas gets the clip's path and resolution
// with the alignment, so the tests need no hand-typed coordinates.
Vorlan::CanvasInfo Canvas(uint32_t Index, const Clip& C, Vorlan::Size2D Dimensions, uint32_t Outputs,
                          Vorlan::CanvasOrientationEnum Orientation, Vorlan::EasyCanvasAlignment Alignment)
{
    Vorlan::CanvasInfo Result = SimFixture::MakeCanvas(Index, Dimensions, Outputs, Orientation);
    Vorlan::AttachAssetToCanvas(Alignment, C.Path, C.Resolution, Result);
    return Result;
}

// Each call builds a new preset. A test can change one copy as another operator's edit and take a
// second as the unchanged reference. Canvas 0 takes two outputs and canvas 1 one, hence the labels
// "Outputs 1-2" and "Output 3".
Vorlan::Preset WidePreset()
{
    Vorlan::Preset P = ViewFixture::MakePreset(WidePK, "Wide", 0);
    P.Loop = 2;
    P.Canvases = {Canvas(0, Wide, Size(3840, 1080), 2, Vorlan::CanvasOrientationEnum::Landscape,
                         Vorlan::VORLAN_ECALIGN_SCALED_CENTERED),
                  Canvas(1, Square, Size(1920, 1080), 1, Vorlan::CanvasOrientationEnum::Single,
                         Vorlan::VORLAN_ECALIGN_SCALED_CENTERED)};
    return P;
}

VorlanSim::UnitConfig Unit()
{
    // Single has one canvas where WidePK has two, so selecting it makes the row of panes shrink.
    Vorlan::Preset Single = ViewFixture::MakePreset(SinglePK, "Single", 1);
    Single.Canvases = {Canvas(0, Wide, Size(1920, 1080), 1, Vorlan::CanvasOrientationEnum::Single,
                              Vorlan::VORLAN_ECALIGN_STRETCHED)};
    Vorlan::Preset Portrait = ViewFixture::MakePreset(PortraitPK, "Portrait", 2);
    Portrait.Canvases = {Canvas(0, Square, Size(1080, 1920), 1, Vorlan::CanvasOrientationEnum::Portrait,
                                Vorlan::VORLAN_ECALIGN_CENTERED)};
    // Twin has as many canvases as WidePreset but another key, so OpenModeList can tell a change
    // of preset from a change in the number of panes.
    Vorlan::Preset Twin = WidePreset();
    Twin.PK = TwinPK;
    Twin.Name = "Twin";
    // The copy would otherwise repeat WidePreset's value; the other presets are made with 0, 1 and
    // 2.
    Twin.TabDisplayOrder[0] = Vorlan::TabOrdering(0, 3);
    VorlanSim::UnitConfig U = ViewFixture::MakeUnit({WidePreset(), Single, Portrait, Twin}, WidePK);
    // Built only for the Assets and Metadata of the two clips, which are then copied to U so that
    // the clips named by the canvases are on the unit too.
    const VorlanSim::UnitConfig Media = SimFixture::MakeUnit({Square, Wide});
    U.Assets = Media.Assets;
    U.Metadata = Media.Metadata;
    return U;
}

// The result points into Presets, so callers keep the vector in a local while they use it. It is
// null when no preset has the key.
const Vorlan::Preset* UnitPreset(const std::vector<Vorlan::Preset>& Presets, int32_t PK)
{
    for (const Vorlan::Preset& P : Presets)
        if (P.PK == PK)
            return &P;
    return nullptr;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every run
// starts from a freshly opened rig and no change reaches the next one.
class TestSimulatorView : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(View.Open(Unit())); }
    void cleanup() { View.Close(); }

    void SimulatorTakesThePlaceholder();
    void ShowsTheUnitsSelectedPreset();
    void PlacementChangeSendsOneUpdate();
    void RedrawKeepsPanesWithoutSending();
    void PlacementKeepsOtherChanges_data();
    void PlacementKeepsOtherChanges();
    void PlacementForAReplacedAssetIsNotSent();
    void HostileAssetPaths_data();
    void HostileAssetPaths();
    void OpenModeList_data();
    void OpenModeList();
    void ModeBoxLockedWhilePlaying();

private:
    SimulatorWidget* Sim() const { return View.View->findChild<SimulatorWidget*>(); }
    // Reads the grid instead of searching the children, so the result follows what is laid out in
    // row 0. Past the last pane it is null, and PaneCount() relies on that to stop.
    SimulatorPaneWidget* Pane(int Column) const
    {
        auto* Grid = qobject_cast<QGridLayout*>(Sim()->layout());
        QLayoutItem* Item = Grid ? Grid->itemAtPosition(0, Column) : nullptr;
        return Item ? qobject_cast<SimulatorPaneWidget*>(Item->widget()) : nullptr;
    }
    // The panes in the row; panes put aside for later are out of it.
    int PaneCount() const
    {
        int Count = 0;
        while (Pane(Count))
            ++Count;
        return Count;
    }
    // Packs the state of a pane's controls into five digits: mode box, up, down, left, right. The
    // first is 0 for Native, 1 for Scale and 2 for Stretch, so "10010" reads as Scale with the
    // left arrow set. The column must hold a pane.
    QString Controls(int Column) const
    {
        const Simulator::SimButtonStates S = Pane(Column)->GetButtonStates();
        return QStringLiteral("%1%2%3%4%5").arg(S.SizerBox).arg(S.Up).arg(S.Down).arg(S.Left).arg(S.Right);
    }
    // Needed before a test clicks, types, opens the mode list or waits for the view's own tick.
    // Tests that only call View.Refresh() do without it.
    void Show()
    {
        View.View->show();
        QVERIFY(QTest::qWaitForWindowExposed(View.View.get()));
    }

    ViewFixture::Rig View;
};

// Checks the simulator both as a child of the frame and as an item of its layout, because a widget
// can have the right parent and still not be laid out.
void TestSimulatorView::SimulatorTakesThePlaceholder()
{
    QVERIFY(!View.View->findChild<QLabel*>("SimulatorPlaceholder"));
    auto* Area = View.View->findChild<QFrame*>("SimulatorLayoutWidget");
    auto* Layout = Area->findChild<QGridLayout*>("SimulatorLayout");
    QVERIFY(Sim());
    QCOMPARE(Sim()->parentWidget(), Area);
    QCOMPARE(Layout->itemAtPosition(0, 1)->widget(), Sim());
    // (72 + 16) x 2 on the small test screen.
    QCOMPARE(Area->minimumHeight(), 176);
}

void TestSimulatorView::ShowsTheUnitsSelectedPreset()
{
    QCOMPARE(PaneCount(), 2);
    QCOMPARE(Sim()->GetPreset()->PK, WidePK);
    QCOMPARE(Shown(Pane(0)->findChild<QLabel*>("OutputsLabel")), QString("Outputs 1-2"));
    QCOMPARE(Shown(Pane(0)->findChild<QLabel*>("ResLabel")), QString("3840x1080"));
    QCOMPARE(Shown(Pane(0)->findChild<QLabel*>("PaneLabel")), QString::fromStdString(Wide.Path));
    QCOMPARE(Shown(Pane(1)->findChild<QLabel*>("OutputsLabel")), QString("Output 3"));
    QCOMPARE(Controls(1), QString("10000")); // Scale, no arrow
    // This test never shows the window, so isVisible() would be false for any button. isHidden()
    // asks about the button itself.
    for (int Column = 0; Column < 2; ++Column)
        QVERIFY(Pane(Column)->findChild<QPushButton*>("ClearButton")->isHidden());

    // The unit selects another preset: the simulator follows on the next refresh.
    View.Session()->GetSession()->SelectPreset(SinglePK);
    View.Refresh();
    QCOMPARE(PaneCount(), 1);
    QCOMPARE(Sim()->GetPreset()->PK, SinglePK);
    QCOMPARE(Controls(0), QString("20000")); // Stretch
    QCOMPARE(SimFixture::ShownTip(Pane(0)), QString::fromStdString(Wide.Path));

    // A layout that the simulator refuses shows no pane.
    View.Session()->GetSession()->SelectPreset(PortraitPK);
    View.Refresh();
    // The pane of the preset shown before must leave the row as well; a stale picture would count
    // as 1 here.
    QCOMPARE(PaneCount(), 0);
    QCOMPARE(View.Calls("UpdatePreset"), 0);
}

void TestSimulatorView::PlacementChangeSendsOneUpdate()
{
    Show();
    QTest::mouseClick(Pane(1)->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    QCOMPARE(View.Calls("UpdatePreset"), 1);

    const std::vector<Vorlan::Preset> Presets = View.UnitPresets();
    const Vorlan::Preset* Sent = UnitPreset(Presets, WidePK);
    QVERIFY(Sent);
    // The reference comes from a new WidePreset() and not from the view's copy, which the click
    // may have altered.
    const Vorlan::Preset Before = WidePreset();
    QCOMPARE(Sent->Canvases.size(), size_t(2));
    QCOMPARE(SimFixture::CanvasText(Sent->Canvases[0]), SimFixture::CanvasText(Before.Canvases[0]));
    QCOMPARE(Sent->Canvases[1].Assets.size(), size_t(1));
    // The expected coordinates are computed from the original canvas with the scaled left
    // alignment, so the test checks the resulting position and not just that something moved.
    QCOMPARE(CubeText(Sent->Canvases[1].Assets[0].PinnedCoords),
             CubeText(SimFixture::PlacementOf(Before.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_LEFT, Square.Resolution)));
    QCOMPARE(Sent->Name, Before.Name);
    QCOMPARE(Sent->Loop, Before.Loop);

    // The unit reports the change; the redraw shows it and sends nothing more.
    View.Refresh();
    QCOMPARE(Controls(1), QString("10010")); // Scale, left
    QCOMPARE(View.Calls("UpdatePreset"), 1);
}

void TestSimulatorView::RedrawKeepsPanesWithoutSending()
{
    Show();
    // A QPointer turns null when its pane is destroyed, so the later comparison fails for a
    // rebuilt pane even if the new one got the same address.
    const QPointer<SimulatorPaneWidget> Old = Pane(1);

    // Another operator moves the asset; the view's next tick shows it in the same pane.
    Vorlan::Preset Changed = WidePreset();
    Vorlan::CanvasInfo& C = Changed.Canvases[1];
    C.Assets.clear();
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_RIGHT, Square.Path, Square.Resolution, C);
    VorlanSim::PutPreset(UnitIP, Changed);
    // QTRY_COMPARE keeps the event loop running while it retries, which lets the view's tick fetch
    // the change without a call to Refresh().
    QTRY_COMPARE(Controls(1), QString("10001")); // Scale, right
    QCOMPARE(Pane(1), Old.data());
    QCOMPARE(PaneCount(), 2);

    // An event without a change redraws as well.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    View.Refresh();
    QCOMPARE(Controls(1), QString("10001"));
    QCOMPARE(Pane(1), Old.data());
    QCOMPARE(View.Calls("UpdatePreset"), 0);
}

void TestSimulatorView::PlacementKeepsOtherChanges_data()
{
    QTest::addColumn<bool>("ByModeBox");
    QTest::newRow("arrow") << false;
    QTest::newRow("mode box") << true;
}

// The click is made while the view still holds an outdated preset. Sending that copy whole would
// undo the other operator's edits, so the test checks that the update carries the new placement on
// top of what the unit holds now.
void TestSimulatorView::PlacementKeepsOtherChanges()
{
    QFETCH(bool, ByModeBox);
    Show();

    // Another operator renames the preset, moves canvas 0 and sets a level on canvas 1, and the
    // view's redraw of it is refused.
    Vorlan::Preset Other = WidePreset();
    Other.Name = "Renamed elsewhere";
    Other.Notes = "notes from elsewhere";
    Other.Loop = 7;
    Vorlan::CanvasInfo& First = Other.Canvases[0];
    First.Assets.clear();
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_LEFT, Wide.Path, Wide.Resolution, First);
    // The level sits on the same asset that is about to be moved, so replacing the whole asset
    // instead of its coordinates would lose it.
    Other.Canvases[1].Assets[0].Hue = 0.25f;
    // Armed before the change is put in, so that the next read is the one refused and the view
    // keeps the old preset.
    VorlanSim::FailNext(UnitIP, "GetPresets", 1);
    VorlanSim::PutPreset(UnitIP, Other);
    QTRY_VERIFY(View.Calls("GetPresets") >= 1);
    // Confirms the precondition: without an outdated view the rest would pass without testing
    // anything.
    QCOMPARE(Sim()->GetPreset()->Name, std::string("Wide"));

    Vorlan::EasyCanvasAlignment Placed = Vorlan::VORLAN_ECALIGN_SCALED_LEFT;
    if (ByModeBox)
    {
        // From Scale one entry up, with the box's own key.
        QComboBox* Box = Pane(1)->findChild<QComboBox*>("SizingBox");
        Box->setFocus();
        // The key moves the box from index 1 to index 0. The check of the text after it makes sure
        // that the placement expected below, centred without scaling, belongs to the mode really
        // chosen.
        QTest::keyClick(Box, Qt::Key_Up);
        QCOMPARE(Box->currentText(), QString("Native"));
        Placed = Vorlan::VORLAN_ECALIGN_CENTERED;
    }
    else
    {
        QTest::mouseClick(Pane(1)->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    }
    QCOMPARE(View.Calls("UpdatePreset"), 1);

    // The unit keeps every other change; only canvas 1's placement is the operator's.
    const std::vector<Vorlan::Preset> Presets = View.UnitPresets();
    const Vorlan::Preset* Sent = UnitPreset(Presets, WidePK);
    QVERIFY(Sent);
    QCOMPARE(Sent->Name, Other.Name);
    QCOMPARE(Sent->Notes, Other.Notes);
    QCOMPARE(Sent->Loop, Other.Loop);
    QCOMPARE(Sent->Canvases.size(), size_t(2));
    QCOMPARE(SimFixture::CanvasText(Sent->Canvases[0]), SimFixture::CanvasText(Other.Canvases[0]));
    // Starts from the other operator's canvas and replaces only the coordinates, so a lost level
    // would show up as a difference from what was sent.
    Vorlan::CanvasInfo Expected = Other.Canvases[1];
    Expected.Assets[0].PinnedCoords = SimFixture::PlacementOf(Expected, Placed, Square.Resolution);
    QCOMPARE(SimFixture::CanvasText(Sent->Canvases[1]), SimFixture::CanvasText(Expected));

    // The unit reports it; the view shows it and sends nothing more.
    QTRY_COMPARE(Sim()->GetPreset()->Name, Other.Name);
    QCOMPARE(Controls(1), ByModeBox ? QString("00000") : QString("10010"));
    QCOMPARE(View.Calls("UpdatePreset"), 1);
}

// The counterpart of PlacementKeepsOtherChanges: there the canvas still held the same clip and the
// placement was merged, here the clip itself differs and the click must send nothing.
void TestSimulatorView::PlacementForAReplacedAssetIsNotSent()
{
    Show();
    // Another operator puts another clip on canvas 1 while the view's redraw is refused.
    Vorlan::Preset Other = WidePreset();
    Vorlan::CanvasInfo& Second = Other.Canvases[1];
    Second.Assets.clear();
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_STRETCHED, Wide.Path, Wide.Resolution, Second);
    VorlanSim::FailNext(UnitIP, "GetPresets", 1);
    VorlanSim::PutPreset(UnitIP, Other);
    QTRY_VERIFY(View.Calls("GetPresets") >= 1);

    // A placement made for the old clip would not fit the new one.
    QTest::mouseClick(Pane(1)->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    QCOMPARE(View.Calls("UpdatePreset"), 0);
    const std::vector<Vorlan::Preset> Presets = View.UnitPresets();
    // The unit's canvas must still be exactly what the other operator put there.
    QCOMPARE(SimFixture::CanvasText(UnitPreset(Presets, WidePK)->Canvases[1]), SimFixture::CanvasText(Second));
    // The next redraw shows what the unit holds.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
    QTRY_COMPARE(Shown(Pane(1)->findChild<QLabel*>("PaneLabel")), QString::fromStdString(Wide.Path));
    QCOMPARE(Controls(1), QString("20000"));
}

void TestSimulatorView::HostileAssetPaths_data()
{
    AddHostileNameRows();
}

void TestSimulatorView::HostileAssetPaths()
{
    QFETCH(QString, Name);
    Show();
    // Measured before the path goes in, as the baseline for the check that a long name does not
    // widen the window.
    const int Width = View.View->minimumSizeHint().width();

    Vorlan::Preset Hostile = WidePreset();
    Vorlan::CanvasInfo& Second = Hostile.Canvases[1];
    const Vorlan::PinnedAsset Old = Second.Assets[0];
    Second.Assets[0].FullPath = Name.toStdString();
    VorlanSim::PutPreset(UnitIP, Hostile);
    QTRY_COMPARE(Shown(Pane(1)->findChild<QLabel*>("PaneLabel")), Name);
    QCOMPARE(SimFixture::ShownTip(Pane(1)), Name);
    // The picture keeps its size, and the window its width.
    QCOMPARE(Pane(1)->findChild<QWidget*>("PaneWidget")->size(), QSize(128, 72));
    QCOMPARE(View.View->minimumSizeHint().width(), Width);
    QCOMPARE(View.Calls("UpdatePreset"), 0);
}

void TestSimulatorView::ModeBoxLockedWhilePlaying()
{
    auto* Box = Pane(0)->findChild<QComboBox*>("SizingBox");
    QVERIFY(Box->isEnabled());
    QCOMPARE(Box->toolTip(), QString("Click to change scale mode"));

    View.Session()->GetSession()->Take(WidePK);
    View.Refresh();
    // Looked up again, because the refresh may have changed which box the pane holds.
    Box = Pane(0)->findChild<QComboBox*>("SizingBox");
    QVERIFY(!Box->isEnabled());
    QCOMPARE(Box->toolTip(), QString("Scale mode cannot be changed while the preset is running."));
    // Only the scale mode is locked while the preset runs; the arrows must stay usable.
    QVERIFY(Pane(0)->findChild<QPushButton*>("LeftArrow")->isEnabled());
    QCOMPARE(View.Calls("UpdatePreset"), 0);
}

// An open list may survive a redraw of the same preset. It must close when the preset changes or
// starts, or a choice would land on a preset other than the one it was opened for, or on one whose
// mode is locked.
void TestSimulatorView::OpenModeList_data()
{
    QTest::addColumn<QString>("Change");
    QTest::addColumn<bool>("StaysOpen");
    QTest::newRow("same preset redrawn") << "redraw" << true;
    QTest::newRow("another preset, as many canvases") << "twin" << false;
    QTest::newRow("another preset, fewer canvases") << "single" << false;
    QTest::newRow("the preset starts") << "take" << false;
}

void TestSimulatorView::OpenModeList()
{
    QFETCH(QString, Change);
    QFETCH(bool, StaysOpen);
    Show();
    QComboBox* Box = Pane(1)->findChild<QComboBox*>("SizingBox");
    Box->showPopup();
    QTRY_VERIFY(Box->view()->isVisible());

    // Counted after the list is open, so a higher count later means that a read happened with the
    // list showing.
    const int Reads = View.Calls("GetPresets");
    if (Change == "redraw")
        VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    else if (Change == "take")
        View.Session()->GetSession()->Take(WidePK);
    else
        View.Session()->GetSession()->SelectPreset(Change == "twin" ? TwinPK : SinglePK);
    // The view's own tick redraws.
    QTRY_VERIFY(View.Calls("GetPresets") > Reads);
    // The wait above can end as soon as the read is counted. This delivers the events still queued
    // before the list is checked.
    QCoreApplication::processEvents();
    // In the "single" row this pane has left the row, yet Box is still used: panes no longer
    // needed are put aside, not deleted.
    QCOMPARE(Box->view()->isVisible(), StaysOpen);
    QCOMPARE(View.Calls("UpdatePreset"), 0);
}

QTEST_MAIN(TestSimulatorView)
#include "tst_simulatorview.moc"
