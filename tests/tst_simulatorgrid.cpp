// The simulator grid: one pane per canvas in a row, the layouts it refuses with their log
// lines, ownership of what it is handed, clicks, and its SizingChanged relay.
#include "hostilenames.h"
#include "simfixture.h"
#include "simulator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace SimFixture;
using Simulator::SimulatorPaneWidget;
using Simulator::SimulatorWidget;

namespace
{

int PresetsDeleted = 0;
int StatesDeleted = 0;

// Deleting through a Vorlan::Preset pointer reaches this destructor only because the base
// destructor is virtual.
struct CountedPreset : Vorlan::Preset
{
    ~CountedPreset() override { ++PresetsDeleted; }
};

struct CountedState : Vorlan::PresetState
{
    ~CountedState() override { ++StatesDeleted; }
};

// Makes a valid canvas by default: HD, one output, Single. A clip is attached scaled and centred;
// null leaves the canvas without an asset.
Vorlan::CanvasInfo Canvas(uint32_t Index, const Clip* C = nullptr, Vorlan::Size2D Dimensions = HD, uint32_t Outputs = 1,
                          Vorlan::CanvasOrientationEnum Orientation = Vorlan::CanvasOrientationEnum::Single)
{
    Vorlan::CanvasInfo Result = MakeCanvas(Index, Dimensions, Outputs, Orientation);
    if (C)
        Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, C->Path, C->Resolution, Result);
    return Result;
}

// A preset whose canvas at position 1 or 2 the simulator refuses; canvas 0 is fine.
void FillRefused(Vorlan::Preset& P, const QString& Case)
{
    // The good first canvas lets Refusals show that one bad canvas takes the whole layout with it.
    P.Canvases = {Canvas(0, &Square)};
    if (Case == "two assets")
    {
        Vorlan::CanvasInfo C = Canvas(1, &Square);
        // Attaching adds to the asset that Canvas already placed, which makes two.
        Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_CENTERED, Wide.Path, Wide.Resolution, C);
        P.Canvases.push_back(C);
    }
    else if (Case == "two assets, wrong index")
    {
        Vorlan::CanvasInfo C = Canvas(5, &Square);
        Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_CENTERED, Wide.Path, Wide.Resolution, C);
        P.Canvases.push_back(C);
    }
    else if (Case == "out of order")
    {
        P.Canvases.push_back(Canvas(1));
        P.Canvases.push_back(Canvas(3));
    }
    else if (Case.startsWith("single "))
    {
        // Skips the 7 characters of "single ", so "single 2" asks for 2 outputs and "single 0" for
        // none.
        P.Canvases.push_back(Canvas(1, nullptr, HD, Case.mid(7).toUInt()));
    }
    else if (Case == "landscape 1")
    {
        P.Canvases.push_back(Canvas(1, nullptr, Size(3840, 1080), 1, Vorlan::CanvasOrientationEnum::Landscape));
    }
    else
    {
        // The remaining cases are orientation codes as text. The enumeration has a fixed
        // underlying type, so casting 42 or -7 is well defined. A misspelt case name also lands
        // here, as 0, the code of the "invalid" row.
        P.Canvases.push_back(Canvas(1, nullptr, HD, 1, static_cast<Vorlan::CanvasOrientationEnum>(Case.toInt())));
    }
}

std::vector<SimulatorPaneWidget*> Panes(const SimulatorWidget& Sim)
{
    // Finds hidden panes too, while PaneAt sees only those in the grid; an empty result therefore
    // means that the panes were destroyed, not just hidden.
    std::vector<SimulatorPaneWidget*> Result;
    for (SimulatorPaneWidget* Pane : Sim.findChildren<SimulatorPaneWidget*>())
        Result.push_back(Pane);
    return Result;
}

// Shows one good canvas first, so a test can see its pane go.
void ShowOnePane(SimulatorWidget& Sim, Vorlan::Preset& Good)
{
    // Good is lent, not given, so it has to outlive its display. A failed check leaves only this
    // helper, and the calling test goes on.
    Good.Canvases = {Canvas(0, &Square)};
    QVERIFY(Sim.SetPreset(&Good, nullptr, false));
    QCOMPARE(Panes(Sim).size(), size_t(1));
}

SimulatorPaneWidget* PaneAt(const SimulatorWidget& Sim, int Column)
{
    auto* Grid = qobject_cast<QGridLayout*>(Sim.layout());
    // Row 0 holds one pane per canvas. An empty cell gives null, which the loops over columns take
    // as their end.
    QLayoutItem* Item = Grid ? Grid->itemAtPosition(0, Column) : nullptr;
    return Item ? qobject_cast<SimulatorPaneWidget*>(Item->widget()) : nullptr;
}

// Everything a pane shows the operator, as one text.
QString PaneView(const SimulatorPaneWidget* Pane)
{
    auto* Self = const_cast<SimulatorPaneWidget*>(Pane);
    const Simulator::SimButtonStates S = Self->GetButtonStates();
    // The children are looked up by object name, so a name changed in the pane must change here
    // too.
    const auto* Box = Pane->findChild<QComboBox*>("SizingBox");
    const auto* Picture = Pane->findChild<QWidget*>("PaneWidget");
    const auto* Strip = Pane->findChild<QWidget*>("SimLabelsWidget");
    // One text per pane holds labels, sizes, position, button states and tooltip, so that two
    // panes compare in one step and a failure prints the difference. isHidden tells whether the
    // clear button itself was hidden, whatever its parents do.
    return QStringList{Shown(Pane->findChild<QLabel*>("OutputsLabel")),
                       Shown(Pane->findChild<QLabel*>("ResLabel")),
                       Shown(Pane->findChild<QLabel*>("PaneLabel")),
                       QStringLiteral("picture %1x%2 to %3x%4")
                           .arg(Picture->minimumWidth())
                           .arg(Picture->minimumHeight())
                           .arg(Picture->maximumWidth())
                           .arg(Picture->maximumHeight()),
                       QStringLiteral("at %1,%2 shown %3x%4").arg(Pane->x()).arg(Pane->y()).arg(Picture->width()).arg(Picture->height()),
                       QStringLiteral("strip %1 wide, at most %2").arg(Strip->width()).arg(Strip->maximumWidth()),
                       QStringLiteral("controls %1%2%3%4%5").arg(S.SizerBox).arg(S.Up).arg(S.Down).arg(S.Left).arg(S.Right),
                       QStringLiteral("mode box %1, ").arg(Box->isEnabled() ? "enabled" : "disabled") + Box->toolTip(),
                       Pane->findChild<QPushButton*>("ClearButton")->isHidden() ? "no clear" : "clear",
                       ShownTip(Pane)}
        .join(" | ");
}

QStringList PaneViews(const SimulatorWidget& Sim)
{
    // Left to right, stopping at the first empty column, so panes that wait hidden are left out.
    QStringList Views;
    for (int Column = 0; PaneAt(Sim, Column); ++Column)
        Views.append(PaneView(PaneAt(Sim, Column)));
    return Views;
}

// The preset that a redraw starts from: both assets placed off centre.
Vorlan::Preset RedrawFrom()
{
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Square), Canvas(1, &Wide)};
    Pin(P.Canvases[0], Vorlan::VORLAN_ECALIGN_SCALED_LEFT, Square.Path, Square.Resolution);
    Pin(P.Canvases[1], Vorlan::VORLAN_ECALIGN_STRETCHED, Wide.Path, Wide.Resolution);
    return P;
}

// The preset that a redraw shows, by the name of a case.
Vorlan::Preset RedrawTo(const QString& Case)
{
    // Each case edits a copy of the starting preset. A name that matches no branch, such as
    // "same", returns it unchanged.
    Vorlan::Preset P = RedrawFrom();
    if (Case == "placements moved")
    {
        Pin(P.Canvases[0], Vorlan::VORLAN_ECALIGN_TOPRIGHT, Square.Path, Square.Resolution);
        Pin(P.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Wide.Path, Wide.Resolution);
    }
    else if (Case == "assets swapped")
    {
        Pin(P.Canvases[0], Vorlan::VORLAN_ECALIGN_BOTTOMLEFT, Wide.Path, Wide.Resolution);
        Pin(P.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Square.Path, Square.Resolution);
    }
    else if (Case == "assets removed")
    {
        P.Canvases = {Canvas(0), Canvas(1)};
    }
    else if (Case == "unplaceable asset")
    {
        // The unit holds only Square and Wide, so this path has no metadata.
        Pin(P.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, "C:\\Assets\\unknown.mov", Square.Resolution);
    }
    else if (Case == "other sizes and outputs")
    {
        // The first canvas now takes two outputs, so the second pane's label has to move on to
        // output 3 although it stays in column 1.
        P.Canvases = {Canvas(0, &Wide, Size(3840, 1080), 2, Vorlan::CanvasOrientationEnum::Landscape),
                      Canvas(1, &Square, Size(1280, 720))};
    }
    else if (Case == "one canvas more")
    {
        // Index 2 at position 2, as the simulator refuses a canvas whose Index differs from its
        // position.
        P.Canvases.push_back(Canvas(2, &Square));
    }
    else if (Case == "one canvas less")
    {
        P.Canvases.pop_back();
    }
    else if (Case == "no canvas")
    {
        P.Canvases.clear();
    }
    return P;
}

} // namespace

// The parent widget of an editable simulator, standing in for the preset builder.
class FakeBuilder : public QWidget
{
    Q_OBJECT

public slots:
    void OnPaneClicked(Simulator::SimulatorPaneWidget* Widgy) { Clicked.push_back(Widgy); }

public:
    std::vector<Simulator::SimulatorPaneWidget*> Clicked;
};

// Each test shows presets in a SimulatorWidget whose parent is a FakeBuilder on the stack. The
// builder is declared first so that the simulator is destroyed before it; the other way round the
// parent would delete a child that is not its to delete.
class TestSimulatorGrid : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Opened afresh for each row. The simulators borrow Bench.Cache, so they must be gone
        // before cleanup closes the bench; as locals of the tests they are.
        QVERIFY(Bench.Open(MakeUnit({Square, Wide})));
        PresetsDeleted = StatesDeleted = 0;
    }
    void cleanup() { Bench.Close(); }

    void NoPreset();
    void NoCanvases();
    void FourCanvasesInARow();
    void PanesKeepTheirHeight();
    void Refusals_data();
    void Refusals();
    void Ownership_data();
    void Ownership();
    void Clicks_data();
    void Clicks();
    void SizingChangedRelay();
    void RedrawKeepsPanes_data();
    void RedrawKeepsPanes();
    void HostileAssetPaths_data();
    void HostileAssetPaths();

private:
    Rig Bench;
};

void TestSimulatorGrid::NoPreset()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset P;
    ShowOnePane(Sim, P);

    // Capturing starts after the first preset, so only the lines of the next call are compared.
    Capture Out(std::cout);
    // Null is a valid way to clear the grid: the call returns true and destroys the panes.
    QVERIFY(Sim.SetPreset(nullptr, nullptr, false));
    QCOMPARE(LogLines(Out), QStringList{"DEBUG SetPreset: Called with no preset"});
    QVERIFY(Panes(Sim).empty());
    QVERIFY(!Sim.GetPreset());
}

void TestSimulatorGrid::NoCanvases()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, false);
    Vorlan::Preset P;
    Capture Out(std::cout);
    QVERIFY(Sim.SetPreset(&P, nullptr, false));
    // The outer parentheses keep the comma between the two strings from splitting the macro's
    // arguments.
    QCOMPARE(LogLines(Out), (QStringList{"DEBUG BuildSimulatorPaneConfigs: Success", "DEBUG SetPreset: Success"}));
    QVERIFY(Panes(Sim).empty());
    QCOMPARE(Sim.GetPreset(), &P);
}

void TestSimulatorGrid::FourCanvasesInARow()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Square), Canvas(1), Canvas(2, &Wide), Canvas(3)};
    QVERIFY(Sim.SetPreset(&P, nullptr, false));

    QCOMPARE(Panes(Sim).size(), size_t(4));
    const QString Tips[] = {QString::fromStdString(Square.Path), "No asset", QString::fromStdString(Wide.Path),
                            "No asset"};
    for (int Column = 0; Column < 4; ++Column)
    {
        SimulatorPaneWidget* Pane = PaneAt(Sim, Column);
        QVERIFY(Pane);
        QCOMPARE(ShownTip(Pane), Tips[Column]);
        // The pane points into the preset rather than at a copy, so P.Canvases must not be
        // reallocated while it is shown.
        QCOMPARE(Pane->GetCfg().Canvas, &P.Canvases[Column]);
        // Outputs are numbered across the row; with one per canvas, column 0 shows Output 1 and
        // column 3 Output 4.
        QCOMPARE(Shown(Pane->findChild<QLabel*>("OutputsLabel")), QStringLiteral("Output %1").arg(Column + 1));
        QVERIFY(Pane->GetCfg().ReadOnly);
    }
    const std::unique_ptr<std::vector<Simulator::SimulatorPaneConfig>> Configs = Sim.GetPaneConfigs();
    QCOMPARE(Configs->size(), size_t(4));
    for (size_t I = 0; I < Configs->size(); ++I)
    {
        QCOMPARE((*Configs)[I].Canvas, &P.Canvases[I]);
        QCOMPARE((*Configs)[I].CurPreset, &P);
    }

    // The tooltip is set when the pane is made, not when its asset changes.
    auto* First = PaneAt(Sim, 0);
    P.Canvases[0].Assets.clear();
    First->SetConfig(First->GetCfg());
    QCOMPARE(ShownTip(First), QString::fromStdString(Square.Path));
}

void TestSimulatorGrid::PanesKeepTheirHeight()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Wide, Size(3840, 1080), 2, Vorlan::CanvasOrientationEnum::Landscape), Canvas(1, &Square)};
    QVERIFY(Sim.SetPreset(&P, nullptr, false));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));
    for (int Column = 0; Column < 2; ++Column)
    {
        SimulatorPaneWidget* Pane = PaneAt(Sim, Column);
        QVERIFY(Pane);
        // The label strip under a taller pane is not squeezed away by a shorter neighbour.
        auto* Strip = Pane->findChild<QWidget*>("SimLabelsWidget");
        auto* Picture = Pane->findChild<QWidget*>("PaneWidget");
        QVERIFY(Strip->height() > 0);
        QVERIFY2(Strip->geometry().top() >= Picture->geometry().bottom(), qPrintable(QString::number(Column)));
        QVERIFY(Strip->geometry().bottom() < Pane->height());
    }
    // The landscape canvas uses outputs 1 and 2, so counting goes on at 3.
    QCOMPARE(Shown(PaneAt(Sim, 0)->findChild<QLabel*>("OutputsLabel")), QString("Outputs 1-2"));
    QCOMPARE(Shown(PaneAt(Sim, 1)->findChild<QLabel*>("OutputsLabel")), QString("Output 3"));
}

void TestSimulatorGrid::Refusals_data()
{
    QTest::addColumn<QString>("Case");
    QTest::addColumn<QString>("Line");
    QTest::newRow("two assets on canvas 1")
        << "two assets" << "WARNING BuildSimulatorPaneConfigs: Canvas 1 contains multiple assets, unsupported. Bailing out.";
    QTest::newRow("assets are checked before the index")
        << "two assets, wrong index"
        << "WARNING BuildSimulatorPaneConfigs: Canvas 1 contains multiple assets, unsupported. Bailing out.";
    QTest::newRow("canvas 2 carries Index 3")
        << "out of order"
        << "ERROR BuildSimulatorPaneConfigs: Improperly sorted canvases, Canvas.Index of 3 does not match the array index of 2!";
    QTest::newRow("single with 2 outputs")
        << "single 2" << "ERROR BuildSimulatorPaneConfigs: Output count 2 on a \"Single\" layout!";
    QTest::newRow("single with 0 outputs")
        << "single 0" << "ERROR BuildSimulatorPaneConfigs: Output count 0 on a \"Single\" layout!";
    QTest::newRow("landscape with 1 output")
        << "landscape 1" << "ERROR BuildSimulatorPaneConfigs: Less than 2 outputs for a Landscape layout! Output count: 1";
    // Single, 2, and Landscape, 4, are the supported orientations and so are not in this list; the
    // other codes share one wording, ending in the number itself.
    const auto Orientation = [](const char* Name, int Code) {
        QTest::newRow(Name) << QString::number(Code)
                            << QStringLiteral("WARNING BuildSimulatorPaneConfigs: Unsupported orientation with integer code %1")
                                   .arg(Code);
    };
    Orientation("portrait", 5);
    Orientation("invalid", 0);
    Orientation("custom", 1);
    Orientation("standard", 3);
    Orientation("outside the enumeration", 42);
    Orientation("negative", -7);
}

void TestSimulatorGrid::Refusals()
{
    QFETCH(QString, Case);
    QFETCH(QString, Line);
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset Good;
    ShowOnePane(Sim, Good);

    Vorlan::Preset Refused;
    FillRefused(Refused, Case);
    // Debug lines go to std::cout, warnings and errors to std::cerr; capturing both keeps them
    // apart.
    Capture Out(std::cout), Err(std::cerr);
    QVERIFY(!Sim.SetPreset(&Refused, nullptr, false));
    // The whole list is compared: one line for the reason, one from SetPreset, and nothing about
    // later canvases.
    QCOMPARE(LogLines(Err), (QStringList{Line, "WARNING SetPreset: Failed to build pane configs"}));
    QVERIFY(!LogLines(Out).contains("DEBUG SetPreset: Success"));
    // Not even canvas 0 is shown; the preset is still the simulator's.
    QVERIFY(Panes(Sim).empty());
    QCOMPARE(Sim.GetPreset(), &Refused);
}

void TestSimulatorGrid::Ownership_data()
{
    QTest::addColumn<bool>("Owned");
    QTest::addColumn<bool>("WithState");
    QTest::addColumn<bool>("Refused");
    QTest::addColumn<bool>("ByDestruction"); // else by the next SetPreset
    QTest::newRow("owned, next SetPreset") << true << true << false << false;
    QTest::newRow("owned, destroyed") << true << true << false << true;
    QTest::newRow("owned without state") << true << false << false << false;
    QTest::newRow("owned and refused") << true << true << true << false;
    QTest::newRow("owned and refused, destroyed") << true << true << true << true;
    QTest::newRow("lent, next SetPreset") << false << true << false << false;
    QTest::newRow("lent, destroyed") << false << true << false << true;
}

void TestSimulatorGrid::Ownership()
{
    QFETCH(bool, Owned);
    QFETCH(bool, WithState);
    QFETCH(bool, Refused);
    QFETCH(bool, ByDestruction);

    auto P = std::make_unique<CountedPreset>();
    if (Refused)
        FillRefused(*P, "single 2");
    else
        P->Canvases = {Canvas(0, &Square), Canvas(1, &Wide)};
    auto S = WithState ? std::make_unique<CountedState>() : nullptr;

    FakeBuilder Builder;
    auto Sim = std::make_unique<SimulatorWidget>(&Builder, *Bench.Cache, true);
    QCOMPARE(Sim->SetPreset(P.get(), S.get(), Owned), !Refused);
    QCOMPARE(Sim->GetPreset(), P.get());
    QCOMPARE(PresetsDeleted + StatesDeleted, 0);
    if (Owned)
    {
        // With Owned set the simulator deletes both, even after a refusal, so the test has to let
        // go of them. Lent ones stay with the unique_ptrs and the counts must remain 0.
        P.release();
        S.release();
    }

    if (ByDestruction)
        Sim.reset();
    else
        QVERIFY(Sim->SetPreset(nullptr, nullptr, false));
    QCOMPARE(PresetsDeleted, Owned ? 1 : 0);
    QCOMPARE(StatesDeleted, Owned && WithState ? 1 : 0);
    if (!ByDestruction)
    {
        Sim.reset();
        // Clearing has already deleted the preset once; destruction must leave the count at 1, or
        // at 0 when lent.
        QCOMPARE(PresetsDeleted, Owned ? 1 : 0);
    }
}

void TestSimulatorGrid::Clicks_data()
{
    QTest::addColumn<bool>("ReadOnly");
    QTest::newRow("read-only") << true;
    QTest::newRow("editable") << false;
}

void TestSimulatorGrid::Clicks()
{
    QFETCH(bool, ReadOnly);
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, ReadOnly);
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Square), Canvas(1)};
    QVERIFY(Sim.SetPreset(&P, nullptr, false));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));

    SimulatorPaneWidget* Second = PaneAt(Sim, 1);
    // The click lands on a label inside the pane, yet the builder must be told of the pane. A
    // read-only simulator tells it nothing.
    QTest::mouseClick(Second->findChild<QLabel*>("PaneLabel"), Qt::LeftButton);
    if (ReadOnly)
        QVERIFY(Builder.Clicked.empty());
    else
        QCOMPARE(Builder.Clicked, std::vector<SimulatorPaneWidget*>{Second});
}

void TestSimulatorGrid::SizingChangedRelay()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    // Listens before SetPreset, so a signal sent merely by showing the preset would be counted.
    QSignalSpy Changed(&Sim, &SimulatorWidget::SizingChanged);
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Wide), Canvas(1, &Square)};
    QVERIFY(Sim.SetPreset(&P, nullptr, false));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));
    // Showing a preset changes nothing.
    QCOMPARE(Changed.count(), 0);

    // The simulator is read-only, yet the arrows still work: the flag stops the reports to the
    // builder, not the placement.
    QTest::mouseClick(PaneAt(Sim, 1)->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    QCOMPARE(Changed.count(), 1);
    QTest::mouseClick(PaneAt(Sim, 0)->findChild<QPushButton*>("TopArrow"), Qt::LeftButton);
    QCOMPARE(Changed.count(), 2);
    // Each relay names the canvas whose placement changed.
    QCOMPARE(Changed.at(0).at(0).toUInt(), 1u);
    QCOMPARE(Changed.at(1).at(0).toUInt(), 0u);
    // The asset was moved in place; a second one would make the canvas unsupported.
    QCOMPARE(P.Canvases[1].Assets.size(), size_t(1));
    QCOMPARE(CubeText(P.Canvases[1].Assets[0].PinnedCoords),
             CubeText(PlacementOf(P.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_LEFT, Square.Resolution)));
}

void TestSimulatorGrid::RedrawKeepsPanes_data()
{
    QTest::addColumn<bool>("ReadOnly");
    QTest::addColumn<QString>("Case");
    QTest::addColumn<int>("StateAfter"); // 0 none, 1 stopped, 2 playing
    QTest::addColumn<int>("Kept"); // of the two panes shown before
    // The view's simulator and the builder's keep their panes alike.
    for (const bool ReadOnly : {true, false})
    {
        // Fills the ReadOnly column and the row name, then returns the row so that the other three
        // columns can be chained on.
        const auto Row = [ReadOnly](const char* Name) -> QTestData& {
            return QTest::addRow("%s, %s", ReadOnly ? "read-only" : "editable", Name) << ReadOnly;
        };
        Row("same preset again") << "same" << 2 << 2;
        Row("placements moved") << "placements moved" << 2 << 2;
        Row("assets swapped, stopped") << "assets swapped" << 1 << 2;
        Row("assets removed") << "assets removed" << 1 << 2;
        Row("asset without metadata") << "unplaceable asset" << 1 << 2;
        Row("other sizes and outputs") << "other sizes and outputs" << 2 << 2;
        Row("no state") << "placements moved" << 0 << 2;
        Row("one canvas more") << "one canvas more" << 2 << 2;
        Row("one canvas less") << "one canvas less" << 2 << 1;
        // The first step hides a pane and the second needs it again, so both count as kept.
        Row("one canvas less, then back") << "one canvas less, then back" << 2 << 2;
        Row("no canvas") << "no canvas" << 2 << 0;
    }
}

// Puts RedrawFrom on screen, redraws it as the case asks and compares the result with a new
// simulator that never showed anything else. The kept panes must be the same objects, yet look and
// work like new ones.
void TestSimulatorGrid::RedrawKeepsPanes()
{
    QFETCH(bool, ReadOnly);
    QFETCH(QString, Case);
    QFETCH(int, StateAfter);
    QFETCH(int, Kept);

    // Side by side, each laid out as in the unit view.
    FakeBuilder Builder;
    auto* Row = new QHBoxLayout(&Builder);
    const auto Sim = std::make_unique<SimulatorWidget>(&Builder, *Bench.Cache, ReadOnly);
    // Both simulators get the same place and alignment in the row, so their sizes can be compared;
    // AlignTop keeps them from being stretched to the row's height.
    Row->addWidget(Sim.get(), 0, Qt::AlignTop);
    QSignalSpy Changed(Sim.get(), &SimulatorWidget::SizingChanged);
    auto* Playing = new Vorlan::PresetState;
    Playing->IsPlaying = true;
    // Handed over with true, so the next SetPreset deletes this preset and state; a kept pane that
    // still pointed at its old canvas would be left with a dangling pointer.
    QVERIFY(Sim->SetPreset(new Vorlan::Preset(RedrawFrom()), Playing, true));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));
    // QPointer turns null when its pane is destroyed, so the test can look at a pane that may be
    // gone.
    const std::vector<QPointer<SimulatorPaneWidget>> Before = {PaneAt(*Sim, 0), PaneAt(*Sim, 1)};

    // Makes a new state on each call, as each simulator deletes its own: 0 gives none, 1 a stopped
    // one, 2 a playing one.
    const auto NewState = [StateAfter]() -> Vorlan::PresetState* {
        if (StateAfter == 0)
            return nullptr;
        auto* S = new Vorlan::PresetState;
        S->IsPlaying = StateAfter == 2;
        return S;
    };
    if (Case.endsWith(", then back"))
    {
        // Cutting the suffix leaves "one canvas less". Once a single pane is shown, the case
        // becomes "placements moved", which has two canvases again.
        QVERIFY(Sim->SetPreset(new Vorlan::Preset(RedrawTo(Case.chopped(QString(", then back").size()))), NewState(), true));
        QTRY_COMPARE(PaneViews(*Sim).size(), 1);
        Case = "placements moved";
    }
    QVERIFY(Sim->SetPreset(new Vorlan::Preset(RedrawTo(Case)), NewState(), true));

    // What a simulator made for that preset alone shows.
    SimulatorWidget Fresh(&Builder, *Bench.Cache, ReadOnly);
    Row->addWidget(&Fresh, 0, Qt::AlignTop);
    QVERIFY(Fresh.SetPreset(new Vorlan::Preset(RedrawTo(Case)), NewState(), true));
    // Panes become visible from the event loop, so the comparison waits for them; with no canvas
    // there is none to wait for.
    QTRY_VERIFY(Fresh.isVisible() && (!PaneAt(Fresh, 0) || PaneAt(Fresh, 0)->isVisible()));
    QTRY_COMPARE(PaneViews(*Sim), PaneViews(Fresh));
    QCOMPARE(Sim->size(), Fresh.size());
    // Counts hidden panes as well: "one canvas more" gives 3, "one canvas less" stays at 2.
    QCOMPARE(Sim->findChildren<SimulatorPaneWidget*>().size(), std::max(2, PaneViews(Fresh).size()));
    for (int Column = 0; PaneAt(*Sim, Column); ++Column)
        QCOMPARE(PaneAt(*Sim, Column)->GetCfg().Canvas, &Sim->GetPreset()->Canvases[Column]);

    // True for the first Kept columns only. With one canvas less, Kept is 1: column 0 has its old
    // pane, column 1 is empty and gives false.
    for (int Column = 0; Column < 2; ++Column)
        QCOMPARE(!Before[Column].isNull() && Before[Column].data() == PaneAt(*Sim, Column), Column < Kept);
    // Those not needed wait hidden for a preset with more canvases.
    for (int Column = Kept; Column < 2; ++Column)
        QVERIFY(!Before[Column].isNull() && !Before[Column]->isVisible());
    QCOMPARE(Changed.count(), 0);

    if (!PaneAt(*Sim, 0))
        return;
    // A kept pane works on the new copy as a new pane would; without an asset nothing changes.
    QTest::mouseClick(PaneAt(*Sim, 0)->findChild<QPushButton*>("ResetButton"), Qt::LeftButton);
    QTest::mouseClick(PaneAt(Fresh, 0)->findChild<QPushButton*>("ResetButton"), Qt::LeftButton);
    QCOMPARE(CanvasText(Sim->GetPreset()->Canvases[0]), CanvasText(Fresh.GetPreset()->Canvases[0]));
    // ResetButton reports a change only when there is an asset to place: "assets removed" expects
    // 0 signals, a canvas with an asset 1.
    const bool Placed = !Sim->GetPreset()->Canvases[0].Assets.empty();
    QCOMPARE(Changed.count(), Placed ? 1 : 0);
    if (Placed)
        QCOMPARE(Changed.at(0).at(0).toUInt(), 0u);
}

void TestSimulatorGrid::HostileAssetPaths_data()
{
    AddHostileNameRows();
}

void TestSimulatorGrid::HostileAssetPaths()
{
    QFETCH(QString, Name);
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset Plain;
    Plain.Canvases = {Canvas(0, &Square), Canvas(1, &Wide)};
    QVERIFY(Sim.SetPreset(&Plain, nullptr, false));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));
    // Widths measured with ordinary names; the hostile ones must not widen the pane or the grid.
    const int PaneWidth = PaneAt(Sim, 1)->minimumSizeHint().width();
    const int SimWidth = Sim.minimumSizeHint().width();

    Vorlan::Preset Hostile = Plain;
    Pin(Hostile.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Name.toStdString(), Wide.Resolution);
    // Shown in a kept pane, then in a new one.
    for (bool NewPane : {false, true})
    {
        if (NewPane)
        {
            // Null destroys the panes, which forces the next call to make new ones.
            QVERIFY(Sim.SetPreset(nullptr, nullptr, false));
            QVERIFY(Sim.SetPreset(&Hostile, nullptr, false));
        }
        else
        {
            QVERIFY(Sim.SetPreset(&Hostile, nullptr, false));
        }
        SimulatorPaneWidget* Pane = PaneAt(Sim, 1);
        QVERIFY(Pane);
        // Label and tooltip must give the name back character for character.
        QCOMPARE(Shown(Pane->findChild<QLabel*>("PaneLabel")), Name);
        QCOMPARE(ShownTip(Pane), Name);
        QCOMPARE(Pane->minimumSizeHint().width(), PaneWidth);
        // New panes are shown from the event loop.
        QTRY_VERIFY(Pane->isVisible());
        // A layout leaves hidden widgets out of its size hint, so the pane has to be visible
        // first.
        QCOMPARE(Sim.minimumSizeHint().width(), SimWidth);
    }
}

QTEST_MAIN(TestSimulatorGrid)
#include "tst_simulatorgrid.moc"
