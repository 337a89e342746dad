// Commands on the preset table: clone and delete from its buttons, its context menu, and the
// main window's Preset menu.
#include "mainwindow.h"
#include "viewfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

using namespace ViewFixture;

namespace
{

// A preset with something in every field that a copy has to carry over.
Vorlan::Preset RichPreset(int32_t PK, const std::string& Name, int32_t Index)
{
    // MakePreset gives the basic preset, and the lines below set what
    // cloneSendsEachSelectedPresetAsNew later compares through CompareContent. A field added to
    // one of the two functions proves nothing until the other has it too.
    Vorlan::Preset P = MakePreset(PK, Name, Index);
    P.Notes = "house lights down";
    P.Color = "#aa3300";
    Vorlan::CanvasInfo C;
    C.Index = 0;
    C.SinkTypes = Vorlan::VORLAN_SINK_KONA;
    C.CanvasCfg.Dimensions.Width = 1920;
    C.CanvasCfg.Dimensions.Height = 1080;
    Vorlan::PinnedAsset Pin;
    Pin.FullPath = "C:\\Assets\\intro.mov";
    Pin.Brightness = 0.25f;
    C.Assets.push_back(Pin);
    P.Canvases.push_back(C);
    // The map key and the ID inside the mark are both 3, and MarkTexts prints both, so a copy that
    // lost or changed either one is noticed.
    P.Gotos[3] = Vorlan::PresetMark();
    P.Gotos[3].ID = 3;
    P.Gotos[3].TimeMS = 12000;
    P.Gotos[3].Name = "chorus";
    P.Countdowns[5] = Vorlan::PresetMark();
    P.Countdowns[5].ID = 5;
    P.Countdowns[5].TimeMS = 4000;
    P.Countdowns[5].Name = "cue";
    P.Volume = {40000, 50000};
    P.TabDisplayOrder[2] = Vorlan::TabOrdering(2, 7);
    P.Loop = -1;
    P.Link = 1;
    // The four times differ from one another, so a copy that mixed up two of them would fail in
    // CompareContent.
    P.DissolveInMS = 100;
    P.DissolveOutMS = 200;
    P.FadeInMS = 300;
    P.FadeOutMS = 2500;
    P.InPosition = 50000;
    P.OutPosition = 1000;
    P.Dissolve = 1;
    P.FreezeAtEnd = true;
    return P;
}

const Vorlan::Preset* Named(const std::vector<Vorlan::Preset>& List, const std::string& Name)
{
    // Gives the first preset with that name, or null. The pointer leads into List itself, so it
    // holds only while that vector lives unchanged; with a temporary list it is good for a null
    // check and no more.
    const auto It = std::find_if(List.begin(), List.end(), [&Name](const Vorlan::Preset& P) { return P.Name == Name; });
    return It != List.end() ? &*It : nullptr;
}

std::vector<std::string> MarkTexts(const std::unordered_map<int32_t, Vorlan::PresetMark>& Marks)
{
    // An unordered_map has no fixed order, so two equal maps may list their marks differently.
    // Each mark becomes one text, the "chorus" mark of RichPreset for instance "3/3/12000/chorus",
    // and sorting the texts makes equal maps compare equal.
    std::vector<std::string> Texts;
    for (const auto& Entry : Marks)
        Texts.push_back(std::to_string(Entry.first) + "/" + std::to_string(Entry.second.ID) + "/" +
                        std::to_string(Entry.second.TimeMS) + "/" + Entry.second.Name);
    std::sort(Texts.begin(), Texts.end());
    return Texts;
}

std::vector<std::pair<int32_t, int32_t>> TabEntries(const Vorlan::Preset& P)
{
    // Takes the TabID and Index stored in each entry and leaves out the map key. The entry that
    // RichPreset adds comes out as (2, 7).
    std::vector<std::pair<int32_t, int32_t>> Entries;
    for (const auto& Entry : P.TabDisplayOrder)
        Entries.emplace_back(Entry.second.TabID, Entry.second.Index);
    return Entries;
}

// Everything but the name and the number.
void CompareContent(const Vorlan::Preset& Copy, const Vorlan::Preset& Original)
{
    // A failing QCOMPARE returns from this function only, not from the test that called it. A
    // caller with more steps to run has to ask QTest::currentTestFailed() first.
    QCOMPARE(Copy.Notes, Original.Notes);
    QCOMPARE(Copy.Color, Original.Color);
    // Has to come before the loop, which indexes both lists up to the size of Copy's: on a
    // mismatch the function ends here instead of reading past the end of Original's. The asset
    // lists are guarded the same way.
    QCOMPARE(Copy.Canvases.size(), Original.Canvases.size());
    for (size_t I = 0; I < Copy.Canvases.size(); ++I)
    {
        const Vorlan::CanvasInfo& A = Copy.Canvases[I];
        const Vorlan::CanvasInfo& B = Original.Canvases[I];
        QCOMPARE(A.Index, B.Index);
        QCOMPARE(A.SinkTypes, B.SinkTypes);
        QVERIFY(A.CanvasCfg.Dimensions == B.CanvasCfg.Dimensions);
        QCOMPARE(A.Assets.size(), B.Assets.size());
        for (size_t J = 0; J < A.Assets.size(); ++J)
        {
            QCOMPARE(A.Assets[J].FullPath, B.Assets[J].FullPath);
            QCOMPARE(A.Assets[J].Brightness, B.Assets[J].Brightness);
        }
    }
    QCOMPARE(MarkTexts(Copy.Gotos), MarkTexts(Original.Gotos));
    QCOMPARE(MarkTexts(Copy.Countdowns), MarkTexts(Original.Countdowns));
    QCOMPARE(Copy.Volume, Original.Volume);
    QCOMPARE(TabEntries(Copy), TabEntries(Original));
    QCOMPARE(Copy.Loop, Original.Loop);
    QCOMPARE(Copy.Link, Original.Link);
    QCOMPARE(Copy.DissolveInMS, Original.DissolveInMS);
    QCOMPARE(Copy.DissolveOutMS, Original.DissolveOutMS);
    QCOMPARE(Copy.FadeInMS, Original.FadeInMS);
    QCOMPARE(Copy.FadeOutMS, Original.FadeOutMS);
    QCOMPARE(Copy.InPosition, Original.InPosition);
    QCOMPARE(Copy.OutPosition, Original.OutPosition);
    QCOMPARE(Copy.Dissolve, Original.Dissolve);
    QCOMPARE(Copy.FreezeAtEnd, Original.FreezeAtEnd);
}

const std::string OtherIP = "127.20.0.8";

// A second unit like Unit at its own address.
VorlanSim::UnitConfig SecondUnit(VorlanSim::UnitConfig Unit)
{
    // Unit is a copy, so the caller's configuration keeps its own address. Presets and selection
    // stay the same, which lets a test start both tabs alike and tell the units apart by address.
    Unit.IP = OtherIP;
    Unit.GUID = "{7e1a-second-unit}";
    return Unit;
}

// As the chooser does it: each new session's handle spans AddView.
void AddTabs(SessionManager& Registry, MainWindow& Main)
{
    // The order decides the tabs: UnitIP gets tab 0 and OtherIP tab 1, and the Preset menu tests
    // count on that.
    for (const std::string& IP : {UnitIP, OtherIP})
    {
        std::unique_ptr<SessionHandle> Handle = Registry.CreateSessionByIP(IP);
        QVERIFY(Handle && Main.AddView(Handle->GetSession()));
    }
}

} // namespace

// Drives the preset table with simulated mouse input and menu actions, then checks two things: how
// many calls of each kind reached the simulated unit, and which presets the unit holds afterwards.
// Tests of a single view go through Open and the Rig, while the Preset menu tests build a
// MainWindow with two tabs.
class TestPresetCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row, failed ones included, so the next one
    // can open its own unit. It also runs after the Preset menu tests, which never open the Rig.
    void cleanup() { Unit.Close(); }

    void cloneSendsEachSelectedPresetAsNew();
    void deleteSendsEveryRowWithoutAsking();
    void rowsTheUnitNoLongerLists();
    // Qt Test pairs the two by name and runs contextMenu once for each row that contextMenu_data
    // adds.
    void contextMenu_data();
    void contextMenu();
    void presetMenuActsOnTheCurrentTab_data();
    void presetMenuActsOnTheCurrentTab();
    void presetMenuCreatesAndEdits();

private:
    // No state event reaches the view, so the table changes only when a test redraws it.
    void Open(std::vector<Vorlan::Preset> Presets)
    {
        QVERIFY(Unit.Open(MakeUnit(std::move(Presets)), false));
        Unit.View->resize(900, 700);
        Unit.View->show();
        // The tests aim clicks at row rectangles and at the native window, so the window has to be
        // up before they start.
        QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
    }
    QTreeWidget* Table() const { return Unit.View->PresetsView; }
    QTreeWidgetItem* RowOf(int Number) const { return PresetRow(Table(), Number); }
    void Select(const QList<int>& Numbers) { SelectPresetRows(Table(), Numbers); }
    // Hidden top-level widgets count too, so comparing the number before and after a command shows
    // a dialog that was left behind even if it is not visible.
    static int TopLevelWindows() { return QApplication::topLevelWidgets().size(); }

    Rig Unit;
};

void TestPresetCommands::cloneSendsEachSelectedPresetAsNew()
{
    const Vorlan::Preset Intro = RichPreset(4, "Intro", 1);
    Open({MakePreset(1, "Opening", 0), Intro, MakePreset(6, "Finale", 2)});
    Select({4, 6});
    // Taken after Open, so the view's own windows are already in the number.
    const int Windows = TopLevelWindows();

    QTest::mouseClick(Unit.View->DupPresetsButton, Qt::LeftButton);

    // The unit refuses a creation that carries a number, so both copies went out as new presets.
    QCOMPARE(Rig::Calls("CreatePreset"), 2);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
    // Three presets plus two copies make the five expected here.
    std::vector<Vorlan::Preset> OnUnit = Rig::UnitPresets();
    QCOMPARE(OnUnit.size(), size_t(5));
    const Vorlan::Preset* Copy = Named(OnUnit, "Intro - copy");
    QVERIFY(Copy);
    QVERIFY(Copy->PK != 4);
    CompareContent(*Copy, Intro);
    // CompareContent can only end itself, so a mismatch found there has to stop this test here.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Named(OnUnit, "Finale - copy"));
    // The originals stay as they were.
    QVERIFY(Named(OnUnit, "Intro"));
    QVERIFY(Named(OnUnit, "Finale"));
    QCOMPARE(TopLevelWindows(), Windows);

    // A copy cloned later is copied again under its own name.
    const int CopyPK = Copy->PK;
    // Redraws the table from the unit. Without it the copy has no row yet that Select could pick.
    Unit.View->AcceptPresetStates();
    Select({CopyPK});
    QTest::mouseClick(Unit.View->DupPresetsButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls("CreatePreset"), 3);
    // This replaces the list that Copy points into, so Copy must not be used from here on.
    OnUnit = Rig::UnitPresets();
    const Vorlan::Preset* Second = Named(OnUnit, "Intro - copy - copy");
    QVERIFY(Second);
    // Compared with the first original rather than with the copy in between, so nothing may get
    // lost over two rounds.
    CompareContent(*Second, Intro);
}

void TestPresetCommands::deleteSendsEveryRowWithoutAsking()
{
    Open({MakePreset(1, "Opening", 0), MakePreset(4, "Intro", 1), MakePreset(6, "Finale", 2)});
    const int Windows = TopLevelWindows();

    // Nothing selected: nothing is read or sent.
    QVERIFY(Table()->selectedItems().isEmpty());
    QTest::mouseClick(Unit.View->DeletePresetsButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls("DeletePreset"), 0);
    QCOMPARE(Rig::Calls("GetPresets"), 0);

    Select({6, 1});
    // Clears the counts after selecting, so that only what the click causes is counted.
    VorlanSim::ResetCallCounts();
    QTest::mouseClick(Unit.View->DeletePresetsButton, Qt::LeftButton);

    QCOMPARE(Rig::Calls("DeletePreset"), 2);
    const std::vector<Vorlan::Preset> OnUnit = Rig::UnitPresets();
    QCOMPARE(OnUnit.size(), size_t(1));
    QCOMPARE(OnUnit[0].PK, 4);
    // A question box left open would show as one more top-level window or as an active popup.
    QCOMPARE(TopLevelWindows(), Windows);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestPresetCommands::rowsTheUnitNoLongerLists()
{
    Open({MakePreset(1, "Opening", 0), MakePreset(4, "Intro", 1)});
    Select({1, 4});
    // Another operator removes preset 4; this table still shows it.
    QCOMPARE(Unit.Session()->GetSession()->DeletePreset(4), Vorlan::VORLAN_STATUS_OK);
    // The other operator's deletion went through the same call and must not count as one of this
    // view's.
    VorlanSim::ResetCallCounts();

    QTest::mouseClick(Unit.View->DupPresetsButton, Qt::LeftButton);
    // Two rows are selected, but the unit lists only preset 1 now, so a single copy goes out.
    QCOMPARE(Rig::Calls("CreatePreset"), 1);
    QVERIFY(Named(Rig::UnitPresets(), "Opening - copy"));

    // Delete still sends the row's number.
    QTest::mouseClick(Unit.View->DeletePresetsButton, Qt::LeftButton);
    // One call for each selected row, 1 and 4, although the unit has already lost preset 4.
    QCOMPARE(Rig::Calls("DeletePreset"), 2);
    QVERIFY(!Named(Rig::UnitPresets(), "Opening"));
}

void TestPresetCommands::contextMenu_data()
{
    // Choice is the text of the menu entry to click, and empty means the menu is dismissed. Edited
    // is the name the builder should show, and empty means it stays hidden.
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<bool>("EditEnabled");
    QTest::addColumn<QString>("Choice");
    QTest::addColumn<int>("Creates");
    QTest::addColumn<int>("Deletes");
    QTest::addColumn<QString>("Edited");

    QTest::newRow("no row, dismissed") << QList<int>{} << true << "" << 0 << 0 << "";
    QTest::newRow("one row, dismissed") << QList<int>{4} << true << "" << 0 << 0 << "";
    QTest::newRow("one row, clone") << QList<int>{4} << true << "Clone" << 1 << 0 << "";
    // Edit takes one preset at a time, so it is disabled for several rows, while Clone sends one
    // creation per row.
    QTest::newRow("three rows, clone") << QList<int>{1, 4, 6} << false << "Clone" << 3 << 0 << "";
    QTest::newRow("two rows, delete") << QList<int>{1, 6} << false << "Delete" << 0 << 2 << "";
    QTest::newRow("one row, edit") << QList<int>{4} << true << "Edit" << 0 << 0 << "Intro";
}

void TestPresetCommands::contextMenu()
{
    QFETCH(QList<int>, Selected);
    QFETCH(bool, EditEnabled);
    QFETCH(QString, Choice);
    QFETCH(int, Creates);
    QFETCH(int, Deletes);
    QFETCH(QString, Edited);

    Open({MakePreset(1, "Opening", 0), MakePreset(4, "Intro", 1), MakePreset(6, "Finale", 2)});
    Select(Selected);
    VorlanSim::ResetCallCounts();

    // On the last row when one is selected, else below the rows.
    const QTreeWidgetItem* LastRow = Table()->topLevelItem(Table()->topLevelItemCount() - 1);
    // Click is in viewport coordinates. Right-clicking a row that is already selected leaves the
    // other rows selected, which the cases with several rows need.
    const QPoint Click = Selected.isEmpty() ? QPoint(40, Table()->visualItemRect(LastRow).bottom() + 20)
                                            : QPoint(40, Table()->visualItemRect(RowOf(Selected.last())).center().y());
    const QPoint Global = Table()->viewport()->mapToGlobal(Click);
    if (Selected.isEmpty())
        QVERIFY2(!Table()->itemAt(Click), "the click below the rows must miss every row");

    // The menu blocks in its own event loop; this looks at it from there and makes the choice.
    QStringList Texts;
    QList<bool> Enabled;
    QPoint MenuAt;
    bool Seen = false;
    // Has to be set up before the right click, because that call returns only once the menu has
    // closed. The locals captured by reference are still alive when this runs inside the menu's
    // loop.
    QTimer::singleShot(0, this, [&] {
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Menu)
            return;
        Seen = true;
        MenuAt = Menu->pos();
        QAction* Chosen = nullptr;
        for (QAction* Action : Menu->actions())
        {
            Texts << Action->text();
            Enabled << Action->isEnabled();
            if (Action->text() == Choice)
                Chosen = Action;
        }
        // One of the two branches has to close the menu, otherwise its loop would go on and the
        // test would hang.
        if (Chosen)
            QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Chosen).center());
        else
            QTest::keyClick(Menu, Qt::Key_Escape);
    });
    // Sent to the native window instead of the viewport, because Qt makes the context menu event
    // from window input; a click sent straight to a widget delivers mouse events only. The
    // position is therefore mapped to window coordinates.
    QTest::mouseClick(Table()->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      Table()->viewport()->mapTo(Table()->window(), Click));

    QVERIFY(Seen);
    QCOMPARE(Texts, (QStringList{"Edit", "Clone", "Delete"}));
    QCOMPARE(Enabled, (QList<bool>{EditEnabled, true, true}));
    QCOMPARE(MenuAt, Global);
    QCOMPARE(Rig::Calls("CreatePreset"), Creates);
    QCOMPARE(Rig::Calls("DeletePreset"), Deletes);
    // Edit shows the builder with the preset, and nothing else does.
    QCOMPARE(PresetBuilders().size(), 1);
    // The view's builder exists whatever was chosen, hidden and with an empty name until Edit
    // fills and shows it.
    PresetBuilder* Builder = PresetBuilders().first();
    QCOMPARE(Builder->isVisible(), !Edited.isEmpty());
    QCOMPARE(Builder->PresetNameBox->text(), Edited);
    // The menu went with the handler.
    for (QWidget* Window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMenu*>(Window));
}

void TestPresetCommands::presetMenuActsOnTheCurrentTab_data()
{
    // Entry is the object name by which the action is found in the main window, and Operation is
    // the call it should cause on the unit.
    QTest::addColumn<QString>("Entry");
    QTest::addColumn<QString>("Operation");
    QTest::newRow("clone") << "ClonePresetMenuItem" << "CreatePreset";
    QTest::newRow("delete") << "DeletePresetMenuItem" << "DeletePreset";
}

void TestPresetCommands::presetMenuActsOnTheCurrentTab()
{
    QFETCH(QString, Entry);
    QFETCH(QString, Operation);
    const std::string Op = Operation.toStdString();

    const VorlanSim::UnitConfig A = MakeUnit({MakePreset(1, "Opening", 0), MakePreset(2, "Finale", 1)}, 1);
    VorlanSim::UseManualClock(true);
    VorlanSim::SetLAN({A, SecondUnit(A)});
    // Declared before Main, so it is destroyed after the window and its views.
    SessionManager Registry;
    MainWindow Main;
    AddTabs(Registry, Main);
    auto* Action = Main.findChild<QAction*>(Entry);
    QVERIFY(Action);
    // Each unit reports preset 1 as selected, so that row is selected in both tabs.
    for (int Tab = 0; Tab < 2; ++Tab)
        QCOMPARE(qobject_cast<VorlanView*>(Main.VorlanTabs->widget(Tab))->PresetsView->selectedItems().size(), 1);
    VorlanSim::ResetCallCounts();

    Action->trigger();
    QCOMPARE(VorlanSim::CallCount(UnitIP, Op), 1);
    QCOMPARE(VorlanSim::CallCount(OtherIP, Op), 0);

    // The same action now has to reach the second unit. The counts run on from the first trigger,
    // so the 1 for UnitIP means that nothing more was sent there.
    Main.VorlanTabs->setCurrentIndex(1);
    Action->trigger();
    QCOMPARE(VorlanSim::CallCount(UnitIP, Op), 1);
    QCOMPARE(VorlanSim::CallCount(OtherIP, Op), 1);
}

void TestPresetCommands::presetMenuCreatesAndEdits()
{
    VorlanSim::UseManualClock(true);
    // The preset names differ so that BuilderOf can tell the two builders apart.
    VorlanSim::SetLAN({MakeUnit({MakePreset(1, "Stage A", 0)}, 1), SecondUnit(MakeUnit({MakePreset(1, "Stage B", 0)}, 1))});
    SessionManager Registry;
    MainWindow Main;
    AddTabs(Registry, Main);
    // Each view's builder offers its own unit's presets.
    auto BuilderOf = [](const QString& PresetName) -> PresetBuilder* {
        // The link list shows presets as number and name, so the builder of the first unit is the
        // one with the entry "1 - Stage A".
        for (PresetBuilder* B : PresetBuilders())
            if (B->LinkSelect->findText("1 - " + PresetName) >= 0)
                return B;
        return nullptr;
    };
    PresetBuilder* OfA = BuilderOf("Stage A");
    PresetBuilder* OfB = BuilderOf("Stage B");
    QVERIFY(OfA && OfB && OfA != OfB);

    Main.CreatePresetMenuItem->trigger();
    QVERIFY(OfA->isVisible());
    QVERIFY(OfB->isHidden());
    QVERIFY(OfA->PresetNameBox->text().isEmpty());

    // Each unit reports preset 1 as selected, so Edit has a row in either tab.
    Main.VorlanTabs->setCurrentIndex(1);
    // The views have separate builders: editing in the second tab leaves the first tab's builder
    // open and still empty.
    Main.EditPresetMenuItem->trigger();
    QVERIFY(OfB->isVisible());
    QCOMPARE(OfB->PresetNameBox->text(), QString("Stage B"));
    QVERIFY(OfA->isVisible());
    QVERIFY(OfA->PresetNameBox->text().isEmpty());

    // Create on the shown builder brings it forward with its content.
    Main.CreatePresetMenuItem->trigger();
    QVERIFY(OfB->isVisible());
    QCOMPARE(OfB->PresetNameBox->text(), QString("Stage B"));
    QVERIFY(OfA->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output follows because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPresetCommands)
#include "tst_presetcommands.moc"
