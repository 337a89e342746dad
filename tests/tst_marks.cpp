// Goto and countdown marks of a unit view: the tables, new marks, renames,
// deletes, go buttons and the countdowns' remaining times.
#include "viewfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace ViewFixture;

namespace
{
// Columns of the goto table and of the countdown table.
constexpr int G_ID = 0, G_GO = 1, G_NAME = 2, G_POSITION = 3;
// Both tables keep the ID in column 0, which RowOf relies on when it searches either of them. The
// name column differs, 2 for gotos and 1 for countdowns, so shared code has to pick it by table.
constexpr int C_ID = 0, C_NAME = 1, C_POSITION = 2, C_REMAINING = 3;

// Key of the preset under test. It differs from 1 and 5, the keys of the other presets used here,
// so a result read back for it cannot be theirs.
constexpr int ShowPK = 4;

} // namespace

// Each test opens its own unit with Open, and cleanup closes it, so marks and edits do not carry
// over. Tests that click or type also call Show. Where Play is used with Show it comes first,
// because Show sets the call counts back to zero and the setup's own calls must not be counted.
class TestMarks : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and each data row, failed ones included. After
    // ClosingWhileEditing it finds Unit.View already destroyed.
    void cleanup() { Unit.Close(); }

    void TablesSortedByID();
    void GoButtonSeeks();
    void NewMark_data();
    void NewMark();
    void NewMarkNeedsTimeCode();
    void Rename_data();
    void Rename();
    void EditorKeysStayInEditor_data();
    void EditorKeysStayInEditor();
    void ClosingWhileEditing();
    void OtherCellsSendNothing_data();
    void OtherCellsSendNothing();
    void DeleteByTime_data();
    void DeleteByTime();
    void CountdownRemaining_data();
    void CountdownRemaining();
    void CountdownWithoutRow();
    void NothingWithoutSelectedRow();
    void UnchangedMarksStay();
    void SameMarksOnAnotherPreset();

private:
    // Preset 4 on a 120 s clip with an out point of 5 s, selected on the unit.
    void Open(int Out = 5000)
    {
        // Config and P are built side by side and joined near the end: P is copied into
        // Config.Presets, so a change made to P after that line would not reach the unit.
        VorlanSim::UnitConfig Config = MakeUnit();
        Vorlan::Preset P = MakePreset(ShowPK, "Show");
        P.OutPosition = Out;
        AddClip(Config, P, "C:\\Assets\\show.mov", 120000);
        // The IDs are given out of order, and the times fall as the IDs rise. By ID the rows read
        // 2, 7, 10, by time 10, 7, 2 and by ID as text 10, 2, 7, so a wrong sort key shows.
        for (const auto& M : {MakeMark(10, 50000, "Ten"), MakeMark(2, 90000, "Two"), MakeMark(7, 70000, "Seven")})
            P.Gotos[M.ID] = M;
        // Here too ID order (1, 3) is the reverse of time order (30000, 60000).
        for (const auto& M : {MakeMark(3, 30000, "Cue"), MakeMark(1, 60000, "Early")})
            P.Countdowns[M.ID] = M;
        Config.Presets = {MakePreset(1, "Other", 1), P};
        Config.SelectedPK = ShowPK;
        QVERIFY(Unit.Open(Config));
    }
    // Needed by tests that use the mouse, the keyboard or focus; the others call the view's
    // methods directly and leave the window hidden.
    void Show()
    {
        Unit.View->resize(1600, 900);
        Unit.View->show();
        // Active, so that the window-wide Return and Escape shortcuts are live as for an operator.
        QApplication::setActiveWindow(Unit.View.get());
        QVERIFY(QTest::qWaitForWindowActive(Unit.View.get()));
        // The refresh comes before the reset, so its own calls to the unit are wiped as well and a
        // test can compare counts with plain numbers.
        Unit.Refresh();
        VorlanSim::ResetCallCounts();
    }
    QTreeWidget* Table(bool Countdowns) const { return Countdowns ? Unit.View->CountdownsView : Unit.View->GotosView; }
    // Returns the texts from top to bottom, so comparing the list checks the order of the rows as
    // well as their content.
    QStringList Column(bool Countdowns, int Col) const
    {
        QStringList Out;
        for (int I = 0; I < Table(Countdowns)->topLevelItemCount(); ++I)
            Out << Table(Countdowns)->topLevelItem(I)->text(Col);
        return Out;
    }
    // Matches the whole ID text, so 1 does not find the row of 10. Gives null when the mark has no
    // row. The pointer lasts only as long as the row: after a rebuild it has to be fetched again.
    QTreeWidgetItem* RowOf(bool Countdowns, int ID) const
    {
        const QList<QTreeWidgetItem*> Hits = Table(Countdowns)->findItems(QString::number(ID), Qt::MatchFixedString, 0);
        return Hits.isEmpty() ? nullptr : Hits.first();
    }
    // Reads the preset from the simulated unit, not from the view. The result is a copy: a test
    // that edits it must hand it back with PutPreset. If the unit has no such preset, a default
    // one without these marks comes back.
    static Vorlan::Preset UnitShow()
    {
        for (const Vorlan::Preset& P : Rig::UnitPresets())
            if (P.PK == ShowPK)
                return P;
        return Vorlan::Preset();
    }
    // The unit's marks by ID, each with its time and name. The map is sorted, so rbegin is the
    // mark with the highest ID, which is how tests find one just created.
    static std::map<int, std::pair<int, std::string>> UnitMarks(bool Countdowns)
    {
        std::map<int, std::pair<int, std::string>> Out;
        // Held in a local because the loop below runs over a reference to one of its two maps.
        const Vorlan::Preset P = UnitShow();
        for (const auto& Entry : Countdowns ? P.Countdowns : P.Gotos)
            Out[Entry.second.ID] = {Entry.second.TimeMS, Entry.second.Name};
        return Out;
    }
    // A double click anywhere on a mark's row (here on its ID) edits its name.
    QLineEdit* OpenNameEditor(bool Countdown, int ID)
    {
        // The table's tab has to be in front, or the clicks below would not land on a visible row.
        Unit.View->GCTabs->setCurrentWidget(Countdown ? Unit.View->CountdownTab : Unit.View->GotoTab);
        QTreeWidget* Marks = Table(Countdown);
        QTreeWidgetItem* Row = RowOf(Countdown, ID);
        const QPoint OnID = Marks->visualItemRect(Row).topLeft() + QPoint(4, 4);
        // The plain click makes the row current before the double click arrives, as it would with
        // a real mouse.
        QTest::mouseClick(Marks->viewport(), Qt::LeftButton, Qt::NoModifier, OnID);
        QTest::mouseDClick(Marks->viewport(), Qt::LeftButton, Qt::NoModifier, OnID);
        // The click lands on the ID cell, but the editor is looked for in the name cell. If none
        // opened there, the result is null, which callers check before typing.
        const QModelIndex Name = Marks->model()->index(Marks->indexOfTopLevelItem(Row), Countdown ? C_NAME : G_NAME);
        return qobject_cast<QLineEdit*>(Marks->indexWidget(Name));
    }
    // Puts the preset on air and then moves it, through a session of its own instead of the view.
    // Position counts down to the clip's end: 120000 is the start of the clip.
    void Play(int Position)
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        QVERIFY(H->GetSession()->Take(ShowPK) == Vorlan::VORLAN_STATUS_OK);
        QVERIFY(H->GetSession()->SeekTo(ShowPK, Position) == Vorlan::VORLAN_STATUS_OK);
    }

    // Shared by the tests in turn; holds the view and gives access to the simulated unit behind
    // it.
    Rig Unit;
};

void TestMarks::TablesSortedByID()
{
    Open();
    QCOMPARE(Column(false, G_ID), QStringList({"2", "7", "10"}));
    QCOMPARE(Column(false, G_NAME), QStringList({"Two", "Seven", "Ten"}));
    // Positions count to the out point, 5 s before the clip's end.
    QCOMPARE(Column(false, G_POSITION), QStringList({"00:01:25", "00:01:05", "00:00:45"}));
    QCOMPARE(Column(true, C_ID), QStringList({"1", "3"}));
    QCOMPARE(Column(true, C_NAME), QStringList({"Early", "Cue"}));
    // Mark times are measured from the clip's end, so the 5 s out point is taken off: "Early" at
    // 60000 shows 60000 - 5000 = 55000 ms, which is 00:00:55.
    QCOMPARE(Column(true, C_POSITION), QStringList({"00:00:55", "00:00:25"}));
    // Blank because no time code has reached the view yet.
    QCOMPARE(Column(true, C_REMAINING), QStringList({"", ""}));
    for (int I = 0; I < 3; ++I)
    {
        QTreeWidgetItem* Row = Table(false)->topLevelItem(I);
        // Without this flag a double click could not open the name editor.
        QVERIFY(Row->flags() & Qt::ItemIsEditable);
        QVERIFY(qobject_cast<QPushButton*>(Table(false)->itemWidget(Row, G_GO)));
    }

    // A rebuild from a changed preset replaces the rows.
    Vorlan::Preset P = UnitShow();
    // One mark goes and another comes, so the number of rows stays three and only their content
    // can show that the table was rebuilt.
    P.Gotos.erase(7);
    P.Gotos[5] = MakeMark(5, 20000, "Five");
    VorlanSim::PutPreset(UnitIP, P);
    Unit.Refresh();
    QCOMPARE(Column(false, G_ID), QStringList({"2", "5", "10"}));
    // The new mark at 20000 shows 20000 - 5000 = 15000 ms, and it lands between 2 and 10 by its
    // ID.
    QCOMPARE(Column(false, G_POSITION), QStringList({"00:01:25", "00:00:15", "00:00:45"}));
}

void TestMarks::GoButtonSeeks()
{
    Open();
    // Starts well away from the mark at 50000, so the seek makes a visible difference.
    Play(100000);
    Show();
    Unit.View->GCTabs->setCurrentWidget(Unit.View->GotoTab);

    auto* Go = qobject_cast<QPushButton*>(Table(false)->itemWidget(RowOf(false, 10), G_GO));
    // Visible only because the window is shown and the goto tab is in front.
    QVERIFY(Go && Go->isVisible());
    QTest::mouseClick(Go, Qt::LeftButton);
    QCOMPARE(Rig::Calls("SeekTo"), 1);
    // The seek uses the mark's stored time of 50000, not the 45 s its row shows after taking off
    // the out point.
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, ShowPK), 50000);
}

void TestMarks::NewMark_data()
{
    QTest::addColumn<bool>("Countdown");
    QTest::addColumn<int>("Out");
    // -1 means that the preset is not played at all.
    QTest::addColumn<int>("PlayingAt");
    QTest::addColumn<int>("Time");
    QTest::addColumn<QString>("Name");

    // A stopped preset gets its mark at the clip's start; a playing one where it plays.
    QTest::newRow("goto, stopped") << false << 0 << -1 << 120000 << "00:02:00";
    // The stored time stays 120000, while the name takes off the out point: 120000 - 5000 = 115000
    // ms, 00:01:55.
    QTest::newRow("goto, stopped, out point") << false << 5000 << -1 << 120000 << "00:01:55";
    QTest::newRow("goto, playing") << false << 5000 << 65000 << 65000 << "00:01:00";
    QTest::newRow("countdown, stopped") << true << 0 << -1 << 120000 << "00:02:00";
    // 41000 - 5000 = 36000 ms, hence the name 00:00:36.
    QTest::newRow("countdown, playing") << true << 5000 << 41000 << 41000 << "00:00:36";
}

void TestMarks::NewMark()
{
    QFETCH(bool, Countdown);
    QFETCH(int, Out);
    QFETCH(int, PlayingAt);
    QFETCH(int, Time);
    QFETCH(QString, Name);

    Open(Out);
    if (PlayingAt >= 0)
        Play(PlayingAt);
    Show();
    // The marks of the other kind, kept to prove that a new goto leaves the countdowns alone and
    // the reverse.
    const auto Before = UnitMarks(!Countdown);

    QTest::mouseClick(Countdown ? Unit.View->CDNewButton : Unit.View->GotosNewButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls(Countdown ? "CreateCountdown" : "CreateGoto"), 1);
    QCOMPARE(Rig::Calls(Countdown ? "CreateGoto" : "CreateCountdown"), 0);
    auto After = UnitMarks(Countdown);
    // Open makes three gotos and two countdowns; one more is expected.
    QCOMPARE(After.size(), size_t(Countdown ? 3 : 4));
    // Takes the new mark to be the one with the highest ID, above the 10 of the gotos or the 3 of
    // the countdowns.
    const auto New = After.rbegin()->second;
    QCOMPARE(New.first, Time);
    QCOMPARE(QString::fromStdString(New.second), Name);
    QVERIFY(UnitMarks(!Countdown) == Before);

    // Listed once the unit reports the change; named after its own position.
    Unit.Refresh();
    QTreeWidgetItem* Row = RowOf(Countdown, After.rbegin()->first);
    QVERIFY(Row);
    QCOMPARE(Row->text(Countdown ? C_NAME : G_NAME), Name);
    QCOMPARE(Row->text(Countdown ? C_POSITION : G_POSITION), Name);
}

void TestMarks::NewMarkNeedsTimeCode()
{
    Open();
    Play(65000);
    Show();
    // Set after Show, whose refresh could otherwise use up the refusal. The click then finds no
    // current position, and the view must not send a mark without one.
    VorlanSim::FailNext(UnitIP, "GetTimeCode", 1);
    QTest::mouseClick(Unit.View->GotosNewButton, Qt::LeftButton);
    QCOMPARE(Rig::Calls("CreateGoto"), 0);
    QCOMPARE(UnitMarks(false).size(), size_t(3));
}

void TestMarks::Rename_data()
{
    QTest::addColumn<bool>("Countdown");
    // Refusals is how many renames the unit turns down, Calls how many it receives in all, and
    // Shown the name that both the row and the unit end up with.
    QTest::addColumn<int>("Refusals");
    QTest::addColumn<int>("Calls");
    QTest::addColumn<QString>("Shown");

    QTest::newRow("goto renamed") << false << 0 << 1 << "Encore";
    QTest::newRow("goto refused once: old name put back and sent again") << false << 1 << 2 << "Seven";
    // "Encore" is refused, so the cell goes back to "Seven", and that change is sent as a second
    // rename. It is refused too, and the count of 2 shows that no third one follows.
    QTest::newRow("goto refused twice: handling ends") << false << 2 << 2 << "Seven";
    QTest::newRow("countdown renamed") << true << 0 << 1 << "Encore";
    QTest::newRow("countdown refused once") << true << 1 << 2 << "Cue";
    QTest::newRow("countdown refused twice") << true << 2 << 2 << "Cue";
}

void TestMarks::Rename()
{
    QFETCH(bool, Countdown);
    QFETCH(int, Refusals);
    QFETCH(int, Calls);
    QFETCH(QString, Shown);

    Open();
    Show();
    const int ID = Countdown ? 3 : 7;
    const int NameCol = Countdown ? C_NAME : G_NAME;
    const std::string Op = Countdown ? "RenameCountdown" : "RenameGoto";
    QTreeWidget* Marks = Table(Countdown);
    // The pointer stays good to the end because nothing here rebuilds the table.
    QTreeWidgetItem* Row = RowOf(Countdown, ID);

    QLineEdit* Editor = OpenNameEditor(Countdown, ID);
    QVERIFY(Editor);
    // Opening the editor must not count as an edit.
    QCOMPARE(Rig::Calls(Op), 0);

    VorlanSim::FailNext(UnitIP, Op, Refusals);
    // Selects the old name so that typing replaces it instead of adding to it.
    Editor->selectAll();
    QTest::keyClicks(Editor, "Encore");
    // Leaving the editor commits it.
    Marks->setFocus();
    QCOMPARE(Rig::Calls(Op), Calls);
    QCOMPARE(Row->text(NameCol), Shown);
    // Cell and unit are checked separately, since a refused rename could leave them with different
    // names.
    QCOMPARE(QString::fromStdString(UnitMarks(Countdown).at(ID).second), Shown);
    QCOMPARE(Rig::Calls("Take"), 0);
}

void TestMarks::EditorKeysStayInEditor_data()
{
    QTest::addColumn<bool>("Countdown");
    QTest::addColumn<int>("Key");
    QTest::addColumn<QString>("Shown");

    QTest::newRow("return commits a goto") << false << int(Qt::Key_Return) << "Encore";
    // Qt reports the keypad's Enter as a key of its own, apart from Return, so it needs its own
    // case.
    QTest::newRow("keypad enter commits a countdown") << true << int(Qt::Key_Enter) << "Encore";
    QTest::newRow("escape abandons a countdown") << true << int(Qt::Key_Escape) << "Cue";
}

void TestMarks::EditorKeysStayInEditor()
{
    QFETCH(bool, Countdown);
    QFETCH(int, Key);
    QFETCH(QString, Shown);

    // The preset plays, so a stray take, pause or end would show on the unit.
    Open();
    Play(100000);
    Show();
    const int ID = Countdown ? 3 : 7;
    QLineEdit* Editor = OpenNameEditor(Countdown, ID);
    QVERIFY(Editor);
    Editor->selectAll();
    QTest::keyClicks(Editor, "Encore");
    QTest::keyClick(Editor, Qt::Key(Key));

    QCOMPARE(RowOf(Countdown, ID)->text(Countdown ? C_NAME : G_NAME), Shown);
    QCOMPARE(QString::fromStdString(UnitMarks(Countdown).at(ID).second), Shown);
    // Return and Enter send one rename; Escape sends none.
    QCOMPARE(Rig::Calls(Countdown ? "RenameCountdown" : "RenameGoto"), Key == Qt::Key_Escape ? 0 : 1);
    // Counts cannot be negative, so a sum of zero means that none of the three was called.
    QCOMPARE(Rig::Calls("Take") + Rig::Calls("Pause") + Rig::Calls("End"), 0);
    const Vorlan::PresetState S = VorlanSim::PresetStates(UnitIP).at(1);
    QCOMPARE(S.PK, ShowPK);
    QVERIFY(S.IsPlaying && !S.IsPaused);
    // Qt may delete a closed editor only later, from the event loop, so one that still exists but
    // is hidden counts as closed too.
    QVERIFY(!Table(Countdown)->viewport()->findChild<QLineEdit*>() ||
            !Table(Countdown)->viewport()->findChild<QLineEdit*>()->isVisible());
}

void TestMarks::ClosingWhileEditing()
{
    Open();
    Show();
    QLineEdit* Editor = OpenNameEditor(false, 7);
    QVERIFY(Editor);
    Editor->selectAll();
    QTest::keyClicks(Editor, "Encore");

    // The editor commits as the view's widgets go; nothing of the view may run then.
    Unit.View.reset();
    // Editor, the tables and their rows are gone by now, so both checks ask the simulated unit.
    QCOMPARE(Rig::Calls("RenameGoto"), 0);
    QCOMPARE(UnitMarks(false).at(7).second, std::string("Seven"));
}

void TestMarks::OtherCellsSendNothing_data()
{
    QTest::addColumn<bool>("Countdown");
    // The name column is left out because a change there is what sends a rename, and the go column
    // because it holds a button.
    QTest::addColumn<int>("Col");

    QTest::newRow("goto ID") << false << G_ID;
    QTest::newRow("goto position") << false << G_POSITION;
    QTest::newRow("countdown ID") << true << C_ID;
    QTest::newRow("countdown position") << true << C_POSITION;
    QTest::newRow("countdown remaining") << true << C_REMAINING;
}

void TestMarks::OtherCellsSendNothing()
{
    QFETCH(bool, Countdown);
    QFETCH(int, Col);

    Open();
    QTreeWidgetItem* Row = RowOf(Countdown, Countdown ? 1 : 2);
    const QString Old = Row->text(Col);
    // Changing the text from code raises the same item change as a finished edit, so neither a
    // window nor an editor is needed.
    Row->setText(Col, "99");
    QCOMPARE(Rig::Calls("RenameGoto") + Rig::Calls("RenameCountdown"), 0);

    // The next rebuild shows the unit's texts again.
    Unit.View->AcceptPresetStates();
    // The row is looked up afresh by its ID. In the ID cases the cell had been set to 99, so it is
    // found at all only if the rebuild restored it.
    QCOMPARE(RowOf(Countdown, Countdown ? 1 : 2)->text(Col), Old);
}

void TestMarks::DeleteByTime_data()
{
    QTest::addColumn<bool>("Countdown");
    QTest::addColumn<QList<int>>("Chosen");
    // In ascending order, to match the sorted map that the remaining IDs are read from.
    QTest::addColumn<QList<int>>("Left");

    QTest::newRow("two gotos") << false << QList<int>{2, 10} << QList<int>{7};
    QTest::newRow("one countdown") << true << QList<int>{3} << QList<int>{1};
    QTest::newRow("none chosen") << false << QList<int>{} << QList<int>{2, 7, 10};
}

void TestMarks::DeleteByTime()
{
    QFETCH(bool, Countdown);
    QFETCH(QList<int>, Chosen);
    QFETCH(QList<int>, Left);

    Open();
    Show();
    Unit.View->GCTabs->setCurrentWidget(Countdown ? Unit.View->CountdownTab : Unit.View->GotoTab);
    QTreeWidget* Marks = Table(Countdown);
    // Control adds each row to the selection; a plain click would replace the one before.
    for (int ID : Chosen)
        QTest::mouseClick(Marks->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          Marks->visualItemRect(RowOf(Countdown, ID)).center());
    // Makes sure the clicks landed, so that a wrong count below points to the delete button.
    QCOMPARE(Marks->selectedItems().size(), Chosen.size());

    QTest::mouseClick(Countdown ? Unit.View->CDDeleteButton : Unit.View->GotosDeleteButton, Qt::LeftButton);
    // One call goes out for each chosen mark, and none when nothing is chosen.
    QCOMPARE(Rig::Calls(Countdown ? "DeleteCountdown" : "DeleteGoto"), Chosen.size());
    QList<int> Kept;
    for (const auto& Entry : UnitMarks(Countdown))
        Kept << Entry.first;
    QCOMPARE(Kept, Left);
}

void TestMarks::CountdownRemaining_data()
{
    QTest::addColumn<int>("Time");
    // The time code minus the mark's time, never below zero: 45000 - 30000 = 15000 ms, 00:00:15.
    // Both are measured from the clip's end, so the out point plays no part.
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Word");

    // The countdown "Cue" stands at 30000.
    QTest::newRow("ahead") << 45000 << "00:00:15" << "yellow";
    QTest::newRow("far ahead") << 60000 << "00:00:30" << "white";
    QTest::newRow("reached") << 30000 << "00:00:00" << "red";
    // 25000 - 30000 is negative, so the text stays at zero and the colour at red.
    QTest::newRow("passed") << 25000 << "00:00:00" << "red";
}

void TestMarks::CountdownRemaining()
{
    QFETCH(int, Time);
    QFETCH(QString, Text);
    QFETCH(QString, Word);

    Open();
    // The time code is handed straight to the view, so the preset need not play and the position
    // is exact.
    Vorlan::TimeCode TC;
    TC.PK = ShowPK;
    TC.Time = Time;
    TC.VUData = {0, 0};
    Unit.View->AcceptTimeCodes({{ShowPK, TC}});
    QTreeWidgetItem* Row = RowOf(true, 3);
    QCOMPARE(Row->text(C_REMAINING), Text);
    QCOMPARE(Row->foreground(C_REMAINING).color(), QColor(Word));
    // "Early" at 60000 counts too.
    QCOMPARE(RowOf(true, 1)->text(C_REMAINING), QTime(0, 0).addMSecs(std::max(0, Time - 60000)).toString("HH:mm:ss"));
}

void TestMarks::CountdownWithoutRow()
{
    Open();
    // Created behind the view's back and without a refresh: the unit now has three countdowns, the
    // table still two rows.
    Unit.Session()->GetSession()->CreateCountdown(ShowPK, 40000, "Late");
    const int NewID = UnitMarks(true).rbegin()->first;
    Vorlan::TimeCode TC;
    TC.PK = ShowPK;
    TC.Time = 50000;
    Unit.View->AcceptTimeCodes({{ShowPK, TC}});
    QCOMPARE(Table(true)->topLevelItemCount(), 2);
    // The countdown without a row must not keep the others from being updated: 50000 - 30000 gives
    // 20 s.
    QCOMPARE(RowOf(true, 3)->text(C_REMAINING), QString("00:00:20"));

    Unit.Refresh();
    Unit.View->AcceptTimeCodes({{ShowPK, TC}});
    // Once the refresh has made the row, the same time code fills it: 50000 - 40000 gives 10 s.
    QCOMPARE(RowOf(true, NewID)->text(C_REMAINING), QString("00:00:10"));
}

void TestMarks::NothingWithoutSelectedRow()
{
    Open();
    Show();
    // The unit still has its selected preset and the tables stay filled; just the choice of a row
    // in the preset list is gone.
    Unit.View->PresetsView->clearSelection();
    Unit.View->GCTabs->setCurrentWidget(Unit.View->GotoTab);
    // Gives the delete button a mark that it could act on, so its silence comes from the missing
    // preset row.
    Table(false)->setCurrentItem(RowOf(false, 2));

    QTest::mouseClick(Unit.View->GotosNewButton, Qt::LeftButton);
    QTest::mouseClick(Unit.View->CDNewButton, Qt::LeftButton);
    QTest::mouseClick(Unit.View->GotosDeleteButton, Qt::LeftButton);
    RowOf(false, 2)->setText(G_NAME, "Renamed");
    int Sent = 0;
    for (const char* Op : {"CreateGoto", "CreateCountdown", "DeleteGoto", "RenameGoto"})
        Sent += Rig::Calls(Op);
    QCOMPARE(Sent, 0);
    QCOMPARE(UnitMarks(false).at(2).second, std::string("Two"));
    // Nothing to put back either: the cell stays as edited until the next rebuild.
    QCOMPARE(RowOf(false, 2)->text(G_NAME), QString("Renamed"));
}

// A refresh that finds the marks as they are leaves the rows, the operator's choice of them
// and an open name editor alone.
void TestMarks::UnchangedMarksStay()
{
    Open();
    Show();
    Unit.View->GCTabs->setCurrentWidget(Unit.View->GotoTab);
    // Rows are kept as pointers and compared by identity later, which tells a row left alone from
    // a new one with the same texts.
    QTreeWidgetItem* Seven = RowOf(false, 7);
    QTest::mouseClick(Table(false)->viewport(), Qt::LeftButton, Qt::NoModifier, Table(false)->visualItemRect(Seven).center());
    QTreeWidgetItem* Early = RowOf(true, 1);
    QLineEdit* Editor = OpenNameEditor(true, 1);
    QVERIFY(Editor);
    // Half-typed text that has not been committed; it must survive the refresh without being sent.
    Editor->setText("Ear");

    // Announces a change although the presets are as before, so the view has to find out by itself
    // that nothing differs.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    Unit.Refresh();
    QCOMPARE(RowOf(false, 7), Seven);
    QCOMPARE(Table(false)->selectedItems(), QList<QTreeWidgetItem*>{Seven});
    QCOMPARE(RowOf(true, 1), Early);
    const QModelIndex Name = Table(true)->model()->index(Table(true)->indexOfTopLevelItem(Early), C_NAME);
    QCOMPARE(Table(true)->indexWidget(Name), Editor);
    QCOMPARE(Editor->text(), QString("Ear"));
    QCOMPARE(Rig::Calls("RenameCountdown"), 0);

    // A countdown renamed on the unit: that table is made again from the unit, the other stays.
    Vorlan::Preset P = UnitShow();
    P.Countdowns[3].Name = "Cue renamed";
    VorlanSim::PutPreset(UnitIP, P);
    Unit.Refresh();
    QCOMPARE(Column(true, C_NAME), QStringList({"Early", "Cue renamed"}));
    // The same pointer as at the start, so the goto table was not rebuilt along with the
    // countdowns.
    QCOMPARE(RowOf(false, 7), Seven);
}

// Another preset with marks of the same numbers, names and places: its go buttons seek it.
void TestMarks::SameMarksOnAnotherPreset()
{
    Open();
    // A copy of the whole preset, so its marks match and only what is changed below tells the two
    // apart.
    Vorlan::Preset Twin = UnitShow();
    Twin.PK = 5;
    Twin.Name = "Twin";
    Twin.TabDisplayOrder[0].Index = 5;
    VorlanSim::PutPreset(UnitIP, Twin);
    Play(100000);
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        QVERIFY(H->GetSession()->Take(5) == Vorlan::VORLAN_STATUS_OK);
        QVERIFY(H->GetSession()->SeekTo(5, 100000) == Vorlan::VORLAN_STATUS_OK);
    }
    Show();
    SelectPresetRows(Unit.View->PresetsView, {5});
    // Waits, because the selection may reach the unit only after events have been processed.
    QTRY_COMPARE(VorlanSim::SelectedPK(UnitIP), 5);
    Unit.Refresh();
    Unit.View->GCTabs->setCurrentWidget(Unit.View->GotoTab);

    // Fetched after the switch, so this is the button that the operator would see for the twin.
    auto* Go = qobject_cast<QPushButton*>(Table(false)->itemWidget(RowOf(false, 10), G_GO));
    QVERIFY(Go && Go->isVisible());
    QTest::mouseClick(Go, Qt::LeftButton);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 5), 50000);
    // Both presets started at 100000, so a button still tied to the first one would have moved
    // this one instead.
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, ShowPK), 100000);
}

// Supplies main with the application object that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMarks)
#include "tst_marks.moc"
