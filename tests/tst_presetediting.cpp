// Creating and editing presets from a unit view: the create and edit buttons, saving and
// closing the builder, what reaches the unit, and the builder's link targets.
#include "combochoice.h"
#include "streamcapture.h"
#include "viewfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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

} // namespace

class TestPresetEditing : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Unit.Close(); }

    void createToggles();
    void edit_data();
    void edit();
    void save_data();
    void save();
    void saveWithoutSessionKeepsTheContent();
    void closeEmpties();
    void linkTargetsFollowTheTable();

private:
    // With Register false no state event reaches the view, so the table changes only when a test redraws it.
    void Open(std::vector<Vorlan::Preset> Presets = ThreePresets(), bool Register = false)
    {
        QVERIFY(Unit.Open(MakeUnit(std::move(Presets)), Register));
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

    Rig Unit;
    PresetBuilder* Builder = nullptr;
};

void TestPresetEditing::createToggles()
{
    Open();
    QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isVisible());
    QVERIFY(Empty());
    QTest::keyClicks(Builder->PresetNameBox, "Half typed");

    QTest::mouseClick(Unit.View->AddPresetButton, Qt::LeftButton);
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());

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
    QTest::addColumn<bool>("Refused");
    QTest::addColumn<bool>("ByReturn");

    QTest::newRow("edited preset, Save") << true << false << false;
    QTest::newRow("edited preset, Return") << true << false << true;
    QTest::newRow("new preset, Save") << false << false << false;
    QTest::newRow("new preset, Return") << false << false << true;
    QTest::newRow("edited preset refused") << true << true << false;
    QTest::newRow("new preset refused") << false << true << false;
}

void TestPresetEditing::save()
{
    QFETCH(bool, Edit);
    QFETCH(bool, Refused);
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
    const std::string Operation = Edit ? "UpdatePreset" : "CreatePreset";
    if (Refused)
        VorlanSim::FailNext(UnitIP, Operation, 1);
    VorlanSim::ResetCallCounts();

    Capture Err(std::cerr);
    if (ByReturn)
        QTest::keyClick(Builder->NotesBox, Qt::Key_Return);
    else
        QTest::mouseClick(Builder->CreateButton, Qt::LeftButton);

    QCOMPARE(Rig::Calls("UpdatePreset"), Edit ? 1 : 0);
    QCOMPARE(Rig::Calls("CreatePreset"), Edit ? 0 : 1);
    QCOMPARE(Err.Text(), Refused ? std::string("Failed to create preset with Name Doors\n") : std::string());
    // Emptied and hidden, saved or refused.
    QVERIFY(Builder->isHidden());
    QVERIFY(Empty());

    const std::vector<Vorlan::Preset> OnUnit = Rig::UnitPresets();
    QCOMPARE(OnUnit.size(), size_t(Edit || Refused ? 4 : 5));
    if (Refused)
    {
        QCOMPARE(ByPK(OnUnit, 5)->Name, std::string("Walk-in"));
        return;
    }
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
