// The simulator grid: one pane per canvas in a row, the layouts it refuses with their log
// lines, ownership of what it is handed, clicks, and its SizingChanged relay.
#include "simfixture.h"
#include "simulator.h"

#include <QGridLayout>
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

struct CountedPreset : Vorlan::Preset
{
    ~CountedPreset() override { ++PresetsDeleted; }
};

struct CountedState : Vorlan::PresetState
{
    ~CountedState() override { ++StatesDeleted; }
};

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
    P.Canvases = {Canvas(0, &Square)};
    if (Case == "two assets")
    {
        Vorlan::CanvasInfo C = Canvas(1, &Square);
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
        P.Canvases.push_back(Canvas(1, nullptr, HD, Case.mid(7).toUInt()));
    }
    else if (Case == "landscape 1")
    {
        P.Canvases.push_back(Canvas(1, nullptr, Size(3840, 1080), 1, Vorlan::CanvasOrientationEnum::Landscape));
    }
    else
    {
        P.Canvases.push_back(Canvas(1, nullptr, HD, 1, static_cast<Vorlan::CanvasOrientationEnum>(Case.toInt())));
    }
}

std::vector<SimulatorPaneWidget*> Panes(const SimulatorWidget& Sim)
{
    std::vector<SimulatorPaneWidget*> Result;
    for (SimulatorPaneWidget* Pane : Sim.findChildren<SimulatorPaneWidget*>())
        Result.push_back(Pane);
    return Result;
}

// Shows one good canvas first, so a test can see its pane go.
void ShowOnePane(SimulatorWidget& Sim, Vorlan::Preset& Good)
{
    Good.Canvases = {Canvas(0, &Square)};
    QVERIFY(Sim.SetPreset(&Good, nullptr, false));
    QCOMPARE(Panes(Sim).size(), size_t(1));
}

SimulatorPaneWidget* PaneAt(const SimulatorWidget& Sim, int Column)
{
    auto* Grid = qobject_cast<QGridLayout*>(Sim.layout());
    QLayoutItem* Item = Grid ? Grid->itemAtPosition(0, Column) : nullptr;
    return Item ? qobject_cast<SimulatorPaneWidget*>(Item->widget()) : nullptr;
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

class TestSimulatorGrid : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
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

private:
    Rig Bench;
};

void TestSimulatorGrid::NoPreset()
{
    FakeBuilder Builder;
    SimulatorWidget Sim(&Builder, *Bench.Cache, true);
    Vorlan::Preset P;
    ShowOnePane(Sim, P);

    Capture Out(std::cout);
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
        QCOMPARE(Pane->toolTip(), Tips[Column]);
        QCOMPARE(Pane->GetCfg().Canvas, &P.Canvases[Column]);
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
    QCOMPARE(First->toolTip(), QString::fromStdString(Square.Path));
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
    Capture Out(std::cout), Err(std::cerr);
    QVERIFY(!Sim.SetPreset(&Refused, nullptr, false));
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
    QSignalSpy Changed(&Sim, &SimulatorWidget::SizingChanged);
    Vorlan::Preset P;
    P.Canvases = {Canvas(0, &Wide), Canvas(1, &Square)};
    QVERIFY(Sim.SetPreset(&P, nullptr, false));
    Builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Builder));
    // Showing a preset changes nothing.
    QCOMPARE(Changed.count(), 0);

    QTest::mouseClick(PaneAt(Sim, 1)->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    QCOMPARE(Changed.count(), 1);
    QTest::mouseClick(PaneAt(Sim, 0)->findChild<QPushButton*>("TopArrow"), Qt::LeftButton);
    QCOMPARE(Changed.count(), 2);
    QCOMPARE(P.Canvases[1].Assets.size(), size_t(1));
    QCOMPARE(CubeText(P.Canvases[1].Assets[0].PinnedCoords),
             CubeText(PlacementOf(P.Canvases[1], Vorlan::VORLAN_ECALIGN_SCALED_LEFT, Square.Resolution)));
}

QTEST_MAIN(TestSimulatorGrid)
#include "tst_simulatorgrid.moc"
