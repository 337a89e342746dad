// Creating and editing presets from a unit view: the create and edit buttons, saving and
// closing the builder, what reaches the unit, and the builder's link targets.
#include "combochoice.h"
#include "hostilenames.h"
#include "simfixture.h"
#include "streamcapture.h"
#include "viewfixture.h"

#include "assetbrowser.h"
#include "simulator.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextDocument>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <iostream>

using namespace ViewFixture;

namespace
{

const int PKColumn = 1;
const int NameColumn = 2;

std::vector<Vorlan::Preset> ThreePresets()
{
    Vorlan::Preset Intro = MakePreset(4, "Intro", 1);
    Intro.Notes = "house lights down";
    Intro.Loop = 3;
    return {MakePreset(1, "Opening", 0), Intro, MakePreset(6, "Finale", 2)};
}

QStringList Entries(const QComboBox* Box)
{
    QStringList Out;
    for (int I = 0; I < Box->count(); ++I)
        Out << Box->itemText(I);
    return Out;
}

const Vorlan::Preset* ByPK(const std::vector<Vorlan::Preset>& List, int32_t PK)
{
    const auto It = std::find_if(List.begin(), List.end(), [PK](const Vorlan::Preset& P) { return P.PK == PK; });
    return It != List.end() ? &*It : nullptr;
}

const QString Refused = "The unit refused the preset, so it was not saved.";
const QString NoAnswer = "The unit did not answer, so the preset was not saved.";
const QString Gone = "The unit no longer has this preset, so it was not saved. Save again to create it as a new preset.";

const std::string ClipPath = "C:\\Assets\\clip.mov";

// Three presets, a clip in the asset folder of drive C, and outputs running 720p, 1080p,
// 2160p and 1080p, so each output's canvas has a size of its own.
VorlanSim::UnitConfig UnitWithClip()
{
    VorlanSim::UnitConfig U = MakeUnit(ThreePresets());
    Vorlan::Preset Holder;
    AddClip(U, Holder, ClipPath, 60000);
    VorlanSim::DriveConfig C;
    C.Mountpoint = "C";
    U.Drives = {C};
    U.HWState.Resolutions[0] = Vorlan::VORLAN_RES_720P;
    U.HWState.Resolutions[2] = Vorlan::VORLAN_RES_2160P;
    return U;
}


QString MarksText(const std::unordered_map<int32_t, Vorlan::PresetMark>& Marks)
{
    std::map<int32_t, QString> Sorted;
    for (const auto& M : Marks)
        Sorted[M.first] = QStringLiteral("%1@%2 %3").arg(M.second.ID).arg(M.second.TimeMS).arg(QString::fromStdString(M.second.Name));
    QStringList Out;
    for (const auto& M : Sorted)
        Out << M.second;
    return Out.join(", ");
}

// Every field of a preset but its canvases, which the builder owns.
QString FieldsText(const Vorlan::Preset& P)
{
    QStringList Volume;
    for (uint16_t V : P.Volume)
        Volume << QString::number(V);
    QStringList Tabs;
    for (const auto& T : P.TabDisplayOrder)
        Tabs << QStringLiteral("%1:%2/%3").arg(T.first).arg(T.second.TabID).arg(T.second.Index);
    return QStringLiteral("PK %1 name %2 notes %3 colour %4 loop %5 link %6 dissolve %7/%8/%9 fade %10/%11 "
                          "in %12 out %13 freeze %14 volume %15 tabs %16 gotos [%17] countdowns [%18]")
        .arg(P.PK)
        .arg(QString::fromStdString(P.Name), QString::fromStdString(P.Notes), QString::fromStdString(P.Color))
        .arg(P.Loop)
        .arg(P.Link)
        .arg(P.DissolveInMS)
        .arg(P.DissolveOutMS)
        .arg(P.Dissolve)
        .arg(P.FadeInMS)
        .arg(P.FadeOutMS)
        .arg(P.InPosition)
        .arg(P.OutPosition)
        .arg(P.FreezeAtEnd)
        .arg(Volume.join(","), Tabs.join(","), MarksText(P.Gotos), MarksText(P.Countdowns));
}

} // namespace

class TestPresetEditing : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Unit.Close(); }

    void createShowsOrBringsForward();
    void edit_data();
    void edit();
    void save_data();
    void save();
    void saveThatFailsKeepsTheWork_data();
    void saveThatFailsKeepsTheWork();
    void saveKeepsChangesMadeMeanwhile_data();
    void saveKeepsChangesMadeMeanwhile();
    void clipStaysOnItsOutput_data();
    void clipStaysOnItsOutput();
    void unitTextKeptAndContained_data();
    void unitTextKeptAndContained();
    void saveWithoutSessionKeepsTheContent();
    void closeEmpties();
    void linkTargetsFollowTheTable();

private:
    // With Register false no state event reaches the view, so the table changes only when a test redraws it.
    void Open(std::vector<Vorlan::Preset> Presets = ThreePresets(), bool Register = false)
    {
        Open(MakeUnit(std::move(Presets)), Register);
    }
    void Open(const VorlanSim::UnitConfig& Config, bool Register)
    {
        QVERIFY(Unit.Open(Config, Register));
        // In the program the view is a tab page, where its form's application modality has no
        // effect; shown as a window of its own it would block the builder's keys.
        Unit.View->setWindowModality(Qt::NonModal);
        Unit.View->resize(1000, 900);
        Unit.View->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
        QCOMPARE(PresetBuilders().size(), 1);
        Builder = PresetBuilders().first();
        QVERIFY(Builder->isHidden());
    }
    QTreeWidget* Table() const { return Unit.View->PresetsView; }
    QTreeWidgetItem* RowOf(int Number) const { return PresetRow(Table(), Number); }
    void Select(const QList<int>& Numbers) { SelectPresetRows(Table(), Numbers); }
    // Clicks the number cell of a row, which stays in sight however wide its name makes the row.
    void ClickNumberOf(int Number)
    {
        QTreeWidgetItem* Row = RowOf(Number);
        QVERIFY(Row);
        const QRect Cell = Table()->visualRect(Table()->model()->index(Table()->indexOfTopLevelItem(Row), PKColumn));
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
        QCOMPARE(Table()->selectedItems(), QList<QTreeWidgetItem*>{Row});
    }
    void Activate()
    {
        QVERIFY(Builder->isVisible());
        Builder->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Builder));
    }
    // An emptied builder: no name, and the four filler canvases of a new preset.
    bool Empty() const
    {
        const std::unique_ptr<Vorlan::Preset> P = Builder->CompilePreset();
        return Builder->PresetNameBox->text().isEmpty() && Builder->NotesBox->text().isEmpty() && P->PK == 0 &&
               P->Canvases.empty() && Builder->findChildren<QWidget*>("PaneWidget").size() == 4;
    }

    // The main window comes over the builder, as when the operator clicks it.
    void ActivateView()
    {
        Unit.View->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Unit.View.get()));
    }
    void Type(QLineEdit* Box, const QString& Text)
    {
        Box->selectAll();
        QTest::keyClicks(Box, Text);
    }
    std::vector<Simulator::SimulatorPaneWidget*> Panes(QWidget* Owner) const { return SimFixture::ShownPanes(*Owner); }
    // Places the clip on the builder's pane of Output through its browser, as the operator does.
    void PlaceClip(int Output)
    {
        QTest::mouseClick(Panes(Builder)[Output - 1]->findChild<QLabel*>("PaneLabel"), Qt::LeftButton);
        AssetBrowser* Browser = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* B = qobject_cast<AssetBrowser*>(W); B && B->isVisible())
                Browser = B;
        QVERIFY(Browser);
        QTRY_COMPARE(Browser->PathChoice->text(), QString("\\Assets"));
        const QList<QListWidgetItem*> Hits = Browser->AssetBrowserList->findItems("clip.mov", Qt::MatchExactly);
        QCOMPARE(Hits.size(), 1);
        QTest::mouseClick(Browser->AssetBrowserList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Browser->AssetBrowserList->visualItemRect(Hits.first()).center());
        QTest::mouseClick(Browser->SelectButton, Qt::LeftButton);
        QVERIFY(!Browser->isVisible());
        QCOMPARE(Panes(Builder)[Output - 1]->GetCfg().Canvas->Assets.size(), size_t(1));
    }

    Rig Unit;
    PresetBuilder* Builder = nullptr;
};

// Create on a shown builder brings it to the front as it is; on a hidden one it starts a new preset.
void TestPresetEditing::createShowsOrBringsForward()
{
    Open(ThreePresets(), true);
    QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isVisible());
    QVERIFY(Empty());
    Activate();
    QTest::keyClicks(Builder->PresetNameBox, "Half typed");
    ActivateView();
    Unit.Refresh();

    QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isVisible());
    QTRY_VERIFY(Builder->isActiveWindow());
    QCOMPARE(Builder->PresetNameBox->text(), QString("Half typed"));

    // An edit likewise, also through the Preset menu's way in.
    Select({4});
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    QTest::keyClicks(Builder->NotesBox, ", then up");
    ActivateView();
    Unit.Refresh();
    Unit.View->ToggleCreatePreset();
    QTRY_VERIFY(Builder->isActiveWindow());
    QCOMPARE(Builder->PresetNameBox->text(), QString("Intro"));
    QCOMPARE(Builder->NotesBox->text(), QString("house lights down, then up"));
    QCOMPARE(Builder->CompilePreset()->PK, 4);

    // Closed, the next Create starts afresh.
    QTest::mouseClick(Builder->CloseButton, Qt::LeftButton);
    QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isVisible());
    QVERIFY(Empty());
    QCOMPARE(Rig::Calls("CreatePreset") + Rig::Calls("UpdatePreset"), 0);
}

void TestPresetEditing::edit_data()
{
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<QString>("Shown");

    QTest::newRow("no row") << QList<int>{} << "";
    QTest::newRow("one row") << QList<int>{4} << "Intro";
    // The first selected row.
    QTest::newRow("three rows") << QList<int>{1, 4, 6} << "Opening";
}

void TestPresetEditing::edit()
{
    QFETCH(QList<int>, Selected);
    QFETCH(QString, Shown);
    Open();
    Select(Selected);
    VorlanSim::ResetCallCounts();

    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);

    if (Shown.isEmpty())
    {
        QVERIFY(Builder->isHidden());
        QCOMPARE(Rig::Calls("GetPresets"), 0);
        QVERIFY(Empty());
        return;
    }
    QVERIFY(Builder->isVisible());
    QCOMPARE(Builder->PresetNameBox->text(), Shown);
    const std::unique_ptr<Vorlan::Preset> P = Builder->CompilePreset();
    QCOMPARE(QString::fromStdString(P->Name), Shown);
    QCOMPARE(P->PK, Table()->selectedItems().first()->text(PKColumn).toInt());
    if (P->PK == 4)
    {
        QCOMPARE(Builder->NotesBox->text(), QString("house lights down"));
        QCOMPARE(Builder->LoopSpin->value(), 3);
    }

    // An open builder stays open and shows the next preset edited.
    Select({6});
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isVisible());
    QCOMPARE(Builder->PresetNameBox->text(), QString("Finale"));
    QCOMPARE(Rig::Calls("CreatePreset") + Rig::Calls("UpdatePreset"), 0);
}

void TestPresetEditing::save_data()
{
    QTest::addColumn<bool>("Edit");
    QTest::addColumn<bool>("ByReturn");

    QTest::newRow("edited preset, Save") << true << false;
    QTest::newRow("edited preset, Return") << true << true;
    QTest::newRow("new preset, Save") << false << false;
    QTest::newRow("new preset, Return") << false << true;
}

void TestPresetEditing::save()
{
    QFETCH(bool, Edit);
    QFETCH(bool, ByReturn);
    Vorlan::Preset Five = MakePreset(5, "Walk-in", 3);
    Five.Volume = {1000, 2000};
    std::vector<Vorlan::Preset> Presets = ThreePresets();
    Presets.push_back(Five);
    Open(Presets);

    if (Edit)
    {
        Select({5});
        QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    }
    else
        QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    Activate();
    Builder->PresetNameBox->selectAll();
    QTest::keyClicks(Builder->PresetNameBox, "Doors");
    QTest::keyClicks(Builder->NotesBox, "at seven");
    VorlanSim::ResetCallCounts();

    Capture Err(std::cerr);
    if (ByReturn)
        QTest::keyClick(Builder->NotesBox, Qt::Key_Return);
    else
        QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);

    QCOMPARE(Rig::Calls("UpdatePreset"), Edit ? 1 : 0);
    QCOMPARE(Rig::Calls("CreatePreset"), Edit ? 0 : 1);
    QCOMPARE(Err.Text(), std::string());
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());
    QVERIFY(Builder->MessageLabel->text().isEmpty());

    const std::vector<Vorlan::Preset> OnUnit = Rig::UnitPresets();
    QCOMPARE(OnUnit.size(), size_t(Edit ? 4 : 5));
    const auto It = std::find_if(OnUnit.begin(), OnUnit.end(), [](const Vorlan::Preset& P) { return P.Name == "Doors"; });
    QVERIFY(It != OnUnit.end());
    QCOMPARE(It->Notes, std::string("at seven"));
    if (Edit)
    {
        QCOMPARE(It->PK, 5);
        QCOMPARE(It->Volume, (std::vector<uint16_t>{1000, 2000}));
        QCOMPARE(It->TabDisplayOrder.at(0).Index, 3);
    }
    else
    {
        QVERIFY(It->PK != 0 && !ByPK(Presets, It->PK));
        QVERIFY(It->Canvases.empty());
        QCOMPARE(It->Volume, std::vector<uint16_t>(16, 65535));
        QCOMPARE(It->TabDisplayOrder.size(), size_t(1));
        QCOMPARE(It->TabDisplayOrder.at(0).Index, 0);
    }

    // Redrawn from the unit, the table shows it.
    Unit.View->AcceptPresetStates();
    QTreeWidgetItem* Row = RowOf(It->PK);
    QVERIFY(Row);
    QCOMPARE(Row->text(NameColumn), QString("Doors"));
}

void TestPresetEditing::saveThatFailsKeepsTheWork_data()
{
    QTest::addColumn<bool>("Edit");
    QTest::addColumn<QString>("Failure");
    QTest::addColumn<QString>("Message");
    QTest::addColumn<QString>("Sent");
    QTest::addColumn<QString>("SentAgain");

    QTest::newRow("new preset refused") << false << "refused" << Refused << "CreatePreset" << "CreatePreset";
    QTest::newRow("edit refused") << true << "refused" << Refused << "UpdatePreset" << "UpdatePreset";
    QTest::newRow("new preset, unit off line") << false << "off line" << Refused << "CreatePreset" << "";
    // Its copy on the unit cannot be read, so nothing of the unit's would be kept: nothing is sent.
    QTest::newRow("edit, unit off line") << true << "off line" << NoAnswer << "" << "";
    // Not brought back unasked; the next save creates it anew.
    QTest::newRow("edited preset deleted meanwhile") << true << "deleted" << Gone << "" << "CreatePreset";
}

// The builder comes back with the operator's work and says why; the console line stays.
void TestPresetEditing::saveThatFailsKeepsTheWork()
{
    QFETCH(bool, Edit);
    QFETCH(QString, Failure);
    QFETCH(QString, Message);
    QFETCH(QString, Sent);
    QFETCH(QString, SentAgain);
    Open(ThreePresets(), true);
    if (Edit)
    {
        Select({4});
        QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    }
    else
        QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    Activate();
    Type(Builder->PresetNameBox, "Doors");
    Type(Builder->NotesBox, "at seven");
    Builder->LoopSpin->setValue(5);

    if (Failure == "refused")
        VorlanSim::FailNext(UnitIP, Edit ? "UpdatePreset" : "CreatePreset", 1);
    else if (Failure == "off line")
        VorlanSim::SetOnline(UnitIP, false);
    else
    {
        QCOMPARE(Unit.Session()->GetSession()->DeletePreset(4), Vorlan::VORLAN_STATUS_OK);
        Unit.Refresh();
    }
    const std::vector<Vorlan::Preset> Before = Rig::UnitPresets();
    VorlanSim::ResetCallCounts();

    {
        Capture Err(std::cerr);
        QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
        QCOMPARE(Err.Text(), std::string("Failed to create preset with Name Doors\n"));
    }
    QCOMPARE(Rig::Calls("CreatePreset"), Sent == "CreatePreset" ? 1 : 0);
    QCOMPARE(Rig::Calls("UpdatePreset"), Sent == "UpdatePreset" ? 1 : 0);
    QCOMPARE(Rig::UnitPresets().size(), Before.size());

    QVERIFY(Builder->isVisible());
    QCOMPARE(Builder->MessageLabel->text(), Message);
    QCOMPARE(Builder->MessageLabel->textFormat(), Qt::PlainText);
    QVERIFY(Builder->MessageLabel->isVisible());
    // The unit's refreshes leave the work alone.
    Unit.Refresh();
    QTest::qWait(250);
    QCOMPARE(Builder->PresetNameBox->text(), QString("Doors"));
    QCOMPARE(Builder->NotesBox->text(), QString("at seven"));
    QCOMPARE(Builder->LoopSpin->value(), 5);
    QCOMPARE(Builder->MessageLabel->text(), Message);
    if (SentAgain.isEmpty())
        return;

    // Saved once the unit takes it: emptied, hidden, no message.
    VorlanSim::ResetCallCounts();
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls(SentAgain.toStdString()), 1);
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());
    QVERIFY(Builder->MessageLabel->text().isEmpty());
    const std::vector<Vorlan::Preset> After = Rig::UnitPresets();
    const auto It = std::find_if(After.begin(), After.end(), [](const Vorlan::Preset& P) { return P.Name == "Doors"; });
    QVERIFY(It != After.end());
    QCOMPARE(It->Notes, std::string("at seven"));
    QCOMPARE(It->Loop, 5);
    if (Edit && SentAgain == "UpdatePreset")
        QCOMPARE(It->PK, 4);
    else
        QVERIFY(It->PK != 0 && !ByPK(Before, It->PK));
}

void TestPresetEditing::saveKeepsChangesMadeMeanwhile_data()
{
    QTest::addColumn<QString>("Change");

    for (const char* Change : {"gotos", "countdowns", "trims", "levels", "order", "colour and dissolves", "everything"})
        QTest::newRow(Change) << Change;
}

// What is changed on the unit while the builder is open stays; the builder sends its own fields.
void TestPresetEditing::saveKeepsChangesMadeMeanwhile()
{
    QFETCH(QString, Change);
    std::vector<Vorlan::Preset> Presets = ThreePresets();
    Vorlan::Preset& Intro = Presets[1];
    Intro.Gotos[1] = MakeMark(1, 20000, "chorus");
    Intro.Countdowns[1] = MakeMark(1, 5000, "out");
    Intro.Volume = {500, 600};
    Intro.InPosition = 50000;
    Open(Presets, true);
    Select({4});
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();

    // Another operator, or this one in the unit view, changes the preset meanwhile.
    Vorlan::Preset Changed = *ByPK(Rig::UnitPresets(), 4);
    const bool All = Change == "everything";
    if (All || Change == "gotos")
    {
        Changed.Gotos[2] = MakeMark(2, 10000, "bridge");
        Changed.Gotos[1].TimeMS = 21000;
    }
    if (All || Change == "countdowns")
        Changed.Countdowns.clear();
    if (All || Change == "trims")
    {
        Changed.InPosition = 40000;
        Changed.OutPosition = 1000;
    }
    if (All || Change == "levels")
        Changed.Volume = {700, 800};
    if (All || Change == "order")
        Changed.TabDisplayOrder[0].Index = 2;
    if (All || Change == "colour and dissolves")
    {
        Changed.Color = "#ff8000";
        Changed.DissolveInMS = 300;
        Changed.DissolveOutMS = 400;
        Changed.Dissolve = 1;
        Changed.FadeInMS = 500;
    }
    VorlanSim::PutPreset(UnitIP, Changed);
    Unit.Refresh();
    QTest::qWait(250);

    QTest::keyClicks(Builder->NotesBox, ", then up");
    Builder->LoopSpin->setValue(6);
    VorlanSim::ResetCallCounts();
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);

    QCOMPARE(Rig::Calls("UpdatePreset"), 1);
    Vorlan::Preset Expected = Changed;
    Expected.Notes = "house lights down, then up";
    Expected.Loop = 6;
    QCOMPARE(FieldsText(*ByPK(Rig::UnitPresets(), 4)), FieldsText(Expected));
}

void TestPresetEditing::clipStaysOnItsOutput_data()
{
    QTest::addColumn<bool>("Edit");
    QTest::addColumn<int>("Output");

    QTest::newRow("new preset, output 1") << false << 1;
    QTest::newRow("new preset, output 3") << false << 3;
    QTest::newRow("new preset, output 4") << false << 4;
    // The preset's own clip on output 1 is taken off first.
    QTest::newRow("edited preset, moved to output 2") << true << 2;
}

// Saved and shown again by the unit view, the clip plays on the output where it was placed.
void TestPresetEditing::clipStaysOnItsOutput()
{
    QFETCH(bool, Edit);
    QFETCH(int, Output);
    VorlanSim::UnitConfig Config = UnitWithClip();
    // Intro plays the clip on output 1.
    Vorlan::CanvasInfo& OnFirst = Config.Presets[1].Canvases.emplace_back();
    OnFirst.CanvasCfg.Orientation = Vorlan::CanvasOrientation(Vorlan::CanvasOrientationEnum::Single);
    OnFirst.CanvasCfg.Dimensions.Width = 1280;
    OnFirst.CanvasCfg.Dimensions.Height = 720;
    OnFirst.CanvasCfg.NumOutputs = 1;
    OnFirst.SinkTypes = Vorlan::VORLAN_SINK_KONA;
    OnFirst.Assets.resize(1);
    OnFirst.Assets[0].FullPath = ClipPath;
    Open(Config, true);

    if (Edit)
    {
        Select({4});
        QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
        Activate();
        // A click on the pane that shows the clip takes it off.
        QTest::mouseClick(Panes(Builder)[0]->findChild<QLabel*>("PaneLabel"), Qt::LeftButton);
        QVERIFY(Panes(Builder)[0]->GetCfg().Canvas->Assets.empty());
    }
    else
    {
        QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
        Activate();
        Type(Builder->PresetNameBox, "Side screen");
    }
    PlaceClip(Output);
    const int32_t Height = Output == 1 ? 720 : Output == 3 ? 2160 : 1080;
    QCOMPARE(Panes(Builder)[Output - 1]->GetCfg().Canvas->CanvasCfg.Dimensions.Height, Height);
    VorlanSim::ResetCallCounts();
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls(Edit ? "UpdatePreset" : "CreatePreset"), 1);

    // On the unit: the canvases of the outputs before it stay, empty, those after it are gone.
    const std::vector<Vorlan::Preset> OnUnit = Rig::UnitPresets();
    const auto It = std::find_if(OnUnit.begin(), OnUnit.end(), [Edit](const Vorlan::Preset& P) {
        return P.Name == (Edit ? "Intro" : "Side screen");
    });
    QVERIFY(It != OnUnit.end());
    QCOMPARE(It->Canvases.size(), size_t(Output));
    for (int I = 0; I < Output; ++I)
    {
        QCOMPARE(It->Canvases[I].Index, uint32_t(I));
        QCOMPARE(It->Canvases[I].Assets.empty(), I != Output - 1);
    }
    QCOMPARE(It->Canvases.back().CanvasCfg.Dimensions.Height, Height);
    QCOMPARE(It->GetPlayersForCanvas(uint32_t(Output - 1)), static_cast<Vorlan::Player>(1u << (Output - 1)));

    // The unit view's simulator shows it so once the preset is the selected one.
    Unit.Refresh();
    Select({It->PK});
    QTRY_COMPARE(VorlanSim::SelectedPK(UnitIP), It->PK);
    Unit.Refresh();
    const std::vector<Simulator::SimulatorPaneWidget*> Shown = Panes(Unit.View.get());
    QCOMPARE(Shown.size(), size_t(Output));
    for (int I = 0; I < Output; ++I)
    {
        const QString Label = Shown[I]->findChild<QLabel*>("PaneLabel")->text();
        QCOMPARE(Shown[I]->findChild<QLabel*>("OutputsLabel")->text(), QStringLiteral("Output %1").arg(I + 1));
        QCOMPARE(Label == QString::fromStdString(ClipPath), I == Output - 1);
    }
}

void TestPresetEditing::unitTextKeptAndContained_data()
{
    QTest::addColumn<QByteArray>("Text");
    for (const HostileName& N : HostileNames())
        QTest::newRow(N.Tag) << QByteArray::fromStdString(N.Text);
    QTest::newRow("bytes that are no UTF-8") << QByteArray("caf\xe9 \xff\xfe");
}

// A name and notes from the unit are edited and saved exactly as the unit stored them, and
// however long they are the builder keeps the size it has for an ordinary name.
void TestPresetEditing::unitTextKeptAndContained()
{
    QFETCH(QByteArray, Text);
    const std::string Stored = Text.toStdString();
    std::vector<Vorlan::Preset> Presets = ThreePresets();
    Presets[1].Name = Stored;
    Presets[1].Notes = Stored + " notes";
    Open(Presets, true);
    ClickNumberOf(1);
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    const QSize Usual = Builder->minimumSizeHint();
    const int UsualWidth = Builder->sizeHint().width();

    ClickNumberOf(4);
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    QCOMPARE(Builder->PresetNameBox->text(), QString::fromStdString(Stored));
    QCOMPARE(Builder->NotesBox->text(), QString::fromStdString(Stored + " notes"));
    QCOMPARE(Builder->minimumSizeHint(), Usual);
    QCOMPARE(Builder->sizeHint().width(), UsualWidth);

    // The link entry's tooltip shows it as written.
    const int Entry = Builder->LinkSelect->findText("4 - " + QString::fromStdString(Stored));
    QVERIFY(Entry > 0);
    const QString Tip = ToolTipText(Builder->LinkSelect->itemData(Entry, Qt::ToolTipRole).toString());
    auto Folded = [](QString T) { return T.replace(QChar(0x00a0), ' ').replace(QChar(0x2028), ' ').simplified(); };
    QCOMPARE(Folded(Tip), Folded("4 - " + QString::fromStdString(Stored)));

    // Saved untouched: byte for byte as stored.
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QVERIFY(Builder->isHidden());
    const Vorlan::Preset Saved = *ByPK(Rig::UnitPresets(), 4);
    QCOMPARE(QByteArray::fromStdString(Saved.Name), Text);
    QCOMPARE(QByteArray::fromStdString(Saved.Notes), Text + " notes");

    // A change typed at the end keeps the rest whole.
    Unit.Refresh();
    ClickNumberOf(4);
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    Builder->NotesBox->end(false);
    QTest::keyClicks(Builder->NotesBox, " and more");
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(ByPK(Rig::UnitPresets(), 4)->Notes),
             QString::fromStdString(Stored + " notes and more"));
    QCOMPARE(QByteArray::fromStdString(ByPK(Rig::UnitPresets(), 4)->Name), Text);
}

void TestPresetEditing::saveWithoutSessionKeepsTheContent()
{
    Open();
    Select({4});
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Unit.Registry->DeleteSessionByGUID(UnitGUID);
    VorlanSim::ResetCallCounts();

    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QVERIFY(Builder->isHidden());
    QCOMPARE(Builder->PresetNameBox->text(), QString("Intro"));
    QCOMPARE(Builder->CompilePreset()->PK, 4);
    QCOMPARE(VorlanSim::CallCount(UnitIP, "UpdatePreset"), 0);
}

void TestPresetEditing::closeEmpties()
{
    Open();
    Select({4});
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    QTest::keyClicks(Builder->NotesBox, " and up again");

    QTest::mouseClick(Builder->CloseButton, Qt::LeftButton);
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());

    // Escape does the same.
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    QTest::keyClick(Builder->PresetNameBox, Qt::Key_Escape);
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());
    QCOMPARE(Rig::Calls("CreatePreset") + Rig::Calls("UpdatePreset"), 0);
}

void TestPresetEditing::linkTargetsFollowTheTable()
{
    Open(ThreePresets(), true);
    // In the table's order.
    QCOMPARE(Entries(Builder->LinkSelect), (QStringList{"None", "1 - Opening", "4 - Intro", "6 - Finale"}));

    Vorlan::Preset Late = MakePreset(9, "Encore", 3);
    VorlanSim::PutPreset(UnitIP, Late);
    Unit.Refresh();
    QCOMPARE(Entries(Builder->LinkSelect), (QStringList{"None", "1 - Opening", "4 - Intro", "6 - Finale", "9 - Encore"}));

    // Link an edited preset to the new one and save: the unit gets the link.
    Select({1});
    // The unit reports the selection; the redraw keeps the row selected.
    Unit.Refresh();
    QTest::mouseClick(Unit.View->EditPresetButton, Qt::LeftButton);
    Activate();
    ChooseInList(Builder->LinkSelect, "9 - Encore");
    QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);
    QCOMPARE(ByPK(Rig::UnitPresets(), 1)->Link, 9);

    // A unit without presets leaves only "None".
    for (int PK : {1, 4, 6, 9})
        QCOMPARE(Unit.Session()->GetSession()->DeletePreset(PK), Vorlan::VORLAN_STATUS_OK);
    Unit.Refresh();
    QCOMPARE(Entries(Builder->LinkSelect), QStringList{"None"});
}

QTEST_MAIN(TestPresetEditing)
#include "tst_presetediting.moc"
