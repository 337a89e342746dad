// The preset table: row texts, order, icons, and the selection shared with the unit.
#include "elidedlabel.h"
#include "viewfixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

using namespace ViewFixture;

namespace
{
// Checks the preset table of a view against a simulated unit: what its rows say, how they are
// sorted, which icons they carry, and how a selection travels between table and unit. A test
// describes the unit in a configuration, opens the view on it through the shared Rig, changes the
// unit by way of a session or the simulator, and then refreshes the view before it reads the
// widgets. Tests of the other direction click or select rows and count the calls that arrive at
// the unit. The enumerators serve directly as column numbers of the tree widget, so their order
// has to match the table's.
enum Col
{
    STATUS,
    PK,
    NAME,
    NOTES,
    TIME,
    TRT,
    LOOP,
    LINK
};
} // namespace

class TestPresetTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test uses one object for the whole run and calls this after each test and after each data
    // row, so the next one starts with the shared Rig closed.
    void cleanup() { Unit.Close(); }

    void RowTexts_data();
    void RowTexts();
    void RowsWithoutStates();
    void OrderByTabZero();
    void StatusIcons();
    void UnitSelectionDrivesDisplays();
    void EmptyListClearsLabels();
    void OperatorSelectionReachesUnit();
    void SelectedPresetsLookUp();
    void RowFoundByWholeNumber();
    void ScrollSurvivesRebuild();

private:
    QTreeWidget* Table() const { return Unit.View->findChild<QTreeWidget*>("PresetsView"); }
    // Compares the whole text, so 12 does not find row 120; null if no row has the number. Tests
    // look a row up again after a refresh, as a rebuild may have deleted the old item.
    QTreeWidgetItem* RowOf(int Number) const
    {
        for (int I = 0; I < Table()->topLevelItemCount(); ++I)
            if (Table()->topLevelItem(I)->text(PK) == QString::number(Number))
                return Table()->topLevelItem(I);
        return nullptr;
    }
    QStringList Numbers() const
    {
        QStringList Out;
        for (int I = 0; I < Table()->topLevelItemCount(); ++I)
            Out << Table()->topLevelItem(I)->text(PK);
        return Out;
    }
    // A label's text; for a label of unit text, the program's own markup before the whole name.
    QString Label(const char* Name) const
    {
        const QLabel* L = Unit.View->findChild<QLabel*>(Name);
        if (const auto* E = qobject_cast<const ElidedLabel*>(L))
            return E->PrefixText() + E->FullText();
        return L->text();
    }
    // The click lands in the middle of the row's visible rectangle, so the view must have been
    // shown and the row must lie inside the viewport. A failed check ends just this helper; the
    // calling test runs on with the failure recorded.
    void Click(int Number, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTreeWidgetItem* Row = RowOf(Number);
        QVERIFY(Row);
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Mods, Table()->visualItemRect(Row).center());
    }
    void Show()
    {
        Unit.View->resize(1600, 900);
        Unit.View->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
    }
    // QIcon has no comparison of its own, so icons are compared by the pixels they give at one
    // fixed size.
    static QImage Image(const QIcon& Icon) { return Icon.pixmap(16, 16).toImage(); }

    Rig Unit;
};

void TestPresetTable::RowTexts_data()
{
    // Times are in milliseconds and count down to the end of the clip: the length is the in point,
    // or the whole clip if that is 0, less the out point. So 90000 - 10000 = 80000 gives 00:01:20,
    // and an in point of 60000 gives 00:01:00.
    QTest::addColumn<int>("In");
    QTest::addColumn<int>("Out");
    QTest::addColumn<int>("Clip");
    QTest::addColumn<int>("Loop");
    QTest::addColumn<int>("Link");
    QTest::addColumn<QString>("Length");
    QTest::addColumn<QString>("LoopText");
    QTest::addColumn<QString>("LinkText");

    // The preset under test is number 5 "Case"; number 1 "Target" is listed beside it.
    QTest::newRow("full clip less out point") << 0 << 10000 << 90000 << 0 << 0 << "00:01:20" << "0" << "";
    QTest::newRow("in point to the end") << 60000 << 0 << 90000 << 3 << 1 << "00:01:00" << "3" << "1 - Target";
    QTest::newRow("forever, linked to itself") << 0 << 0 << 90000 << -1 << 5 << "00:01:30" << QString(QChar(0x221E))
                                              << "5 - Case";
    // 1000 - 2000 is one second below zero, which a time of day shows as 23:59:59. The negative
    // link names no row and leaves its cell empty.
    QTest::newRow("out point past in point wraps") << 1000 << 2000 << 90000 << 1 << -3 << "23:59:59" << "1" << "";
    QTest::newRow("link to an unlisted preset") << 0 << 0 << 3723000 << 0 << 99 << "01:02:03" << "0" << "";
}

void TestPresetTable::RowTexts()
{
    QFETCH(int, In);
    QFETCH(int, Out);
    QFETCH(int, Clip);
    QFETCH(int, Loop);
    QFETCH(int, Link);
    QFETCH(QString, Length);
    QFETCH(QString, LoopText);
    QFETCH(QString, LinkText);

    VorlanSim::UnitConfig Config = MakeUnit();
    Vorlan::Preset Target = MakePreset(1, "Target", 0);
    Vorlan::Preset Case = MakePreset(5, "Case", 1);
    Case.Notes = "house lights down";
    Case.InPosition = In;
    Case.OutPosition = Out;
    Case.Loop = Loop;
    Case.Link = Link;
    AddClip(Config, Case, "C:\\Assets\\case.mov", Clip);
    // The list takes copies, so both presets must be complete, clip included, before this line.
    Config.Presets = {Target, Case};
    QVERIFY(Unit.Open(Config));

    QTreeWidgetItem* Row = RowOf(5);
    QVERIFY(Row);
    QCOMPARE(Row->text(STATUS), QString());
    QCOMPARE(Row->text(NAME), QString("Case"));
    QCOMPARE(Row->text(NOTES), QString("house lights down"));
    // The preset has not been taken, so the time left is still its full length.
    QCOMPARE(Row->text(TIME), Length);
    QCOMPARE(Row->text(TRT), Length);
    QCOMPARE(Row->text(LOOP), LoopText);
    QCOMPARE(Row->text(LINK), LinkText);
    // Rows move between others but take no drop onto themselves.
    QVERIFY(!(Row->flags() & Qt::ItemIsDropEnabled));
    QVERIFY(Row->flags() & Qt::ItemIsDragEnabled);
}

void TestPresetTable::RowsWithoutStates()
{
    Vorlan::Preset P = MakePreset(3, "Stateless");
    // The out point makes a running time of 0 visible: 0 - 1000 wraps round midnight to 23:59:59.
    P.OutPosition = 1000;
    QVERIFY(Unit.Open(MakeUnit({P}, 3)));
    QCOMPARE(Table()->currentItem(), RowOf(3));

    // Without states every row has a running time of 0 and none is the unit's selection.
    Table()->clearSelection();
    // Clearing the selection leaves the current item in place. It is dropped separately, so that a
    // current row found after the redraw could only come from the redraw.
    Table()->setCurrentItem(nullptr);
    // Set up after opening, so the failure meets the redraw below and not the first fill of the
    // table.
    VorlanSim::FailNext(UnitIP, "GetPresetStates", 1);
    Unit.View->AcceptPresetStates();
    QCOMPARE(RowOf(3)->text(TIME), QString("23:59:59"));
    QCOMPARE(Table()->currentItem(), nullptr);
    QVERIFY(Table()->selectedItems().isEmpty());
    QCOMPARE(Label("VideoPresetLabel"), QString("<b>Preset:</b> Stateless"));
}

void TestPresetTable::OrderByTabZero()
{
    Vorlan::Preset Elsewhere = MakePreset(4, "Other tab only");
    Elsewhere.TabDisplayOrder.clear();
    // With -10 this row would come first if places on other tabs counted. Having no place on tab
    // 0, it is listed last.
    Elsewhere.TabDisplayOrder[5] = Vorlan::TabOrdering(5, -10);
    Vorlan::Preset Third = MakePreset(1, "Third", 2);
    // Place 0 on tab 5 must not lift this preset above its place 2 on tab 0.
    Third.TabDisplayOrder[5] = Vorlan::TabOrdering(5, 0);
    QVERIFY(Unit.Open(MakeUnit({Third, MakePreset(2, "First", 0), MakePreset(3, "Second", 1), Elsewhere})));
    QCOMPARE(Numbers(), QStringList({"2", "3", "1", "4"}));
}

void TestPresetTable::StatusIcons()
{
    const QImage TakeIcon = QPixmap(":/icons/take.png").toImage();
    const QImage PauseIcon = QPixmap(":/icons/pause.png").toImage();
    // If the two pictures were missing or equal, the comparisons below would prove nothing.
    QVERIFY(!TakeIcon.isNull() && !PauseIcon.isNull() && TakeIcon != PauseIcon);

    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Playing", 0), MakePreset(2, "Paused", 1), MakePreset(3, "Stopped", 2)}, 2)));
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        H->GetSession()->Take(1);
        H->GetSession()->Take(2);
        // Preset 2 has to be playing before it can be paused, hence the take before it.
        H->GetSession()->Pause(2);
    }
    Unit.Refresh();

    // The expected picture goes through a QIcon as well, so both sides are scaled alike.
    QCOMPARE(Image(RowOf(1)->icon(STATUS)), Image(QIcon(QPixmap::fromImage(TakeIcon))));
    QCOMPARE(Image(RowOf(2)->icon(STATUS)), Image(QIcon(QPixmap::fromImage(PauseIcon))));
    QVERIFY(RowOf(3)->icon(STATUS).isNull());

    // The unit's selected preset plays paused: its icon beside the seek box, meters at rest.
    auto* StatusIcon = Unit.View->findChild<QLabel*>("StatusIconLabel");
    QCOMPARE(StatusIcon->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap::fromImage(PauseIcon).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
    QCOMPARE(Unit.View->findChild<QProgressBar*>("LChannelVol")->value(), 0);
    QCOMPARE(Unit.View->findChild<QProgressBar*>("RChannelVol")->value(), 0);

    // A stopped selection shows the end icon.
    Unit.Session()->GetSession()->SelectPreset(3);
    Unit.Refresh();
    QCOMPARE(StatusIcon->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap(":/icons/end.png").scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
}

void TestPresetTable::UnitSelectionDrivesDisplays()
{
    VorlanSim::UnitConfig Config = MakeUnit();
    Vorlan::Preset Intro = MakePreset(1, "Intro", 0);
    Vorlan::Preset Show = MakePreset(2, "Main show", 1);
    AddClip(Config, Show, "C:\\Assets\\show.mov", 95000);
    Config.Presets = {Intro, Show};
    Config.SelectedPK = 2;
    QVERIFY(Unit.Open(Config));

    QCOMPARE(Table()->currentItem(), RowOf(2));
    QCOMPARE(Table()->selectedItems(), QList<QTreeWidgetItem*>({RowOf(2)}));
    for (const char* Name : {"CDPresetLabel", "GotosPresetLabel", "VideoPresetLabel"})
        QCOMPARE(Label(Name), QString("<b>Preset:</b> Main show"));
    QCOMPARE(Label("TRTLabel"), QString("00:01:35"));

    // Redrawing what the unit already selects asks it for nothing.
    Unit.View->AcceptPresetStates();
    QCOMPARE(Rig::Calls("SelectPreset"), 0);
    QCOMPARE(Table()->currentItem(), RowOf(2));

    // With nothing selected on the unit the displays keep what they showed.
    Unit.Session()->GetSession()->SelectPreset(0);
    Unit.Refresh();
    QCOMPARE(Label("VideoPresetLabel"), QString("<b>Preset:</b> Main show"));
    QCOMPARE(Label("TRTLabel"), QString("00:01:35"));
}

void TestPresetTable::EmptyListClearsLabels()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")}, 1)));
    // Shows that the label held a name before, so the text checked at the end is a real change.
    QCOMPARE(Label("GotosPresetLabel"), QString("<b>Preset:</b> Intro"));

    Unit.Session()->GetSession()->DeletePreset(1);
    Unit.Refresh();
    QCOMPARE(Table()->topLevelItemCount(), 0);
    for (const char* Name : {"CDPresetLabel", "GotosPresetLabel", "VideoPresetLabel"})
        QCOMPARE(Label(Name), QString("No preset selected"));
}

void TestPresetTable::OperatorSelectionReachesUnit()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "A", 0), MakePreset(2, "B", 1), MakePreset(3, "C", 2)}, 2)));
    Show();

    Click(1);
    // A click changes both the current row and the selection, yet it may send only one request.
    QCOMPARE(Rig::Calls("SelectPreset"), 1);
    QCOMPARE(VorlanSim::SelectedPK(UnitIP), 1);

    // Adding a row keeps the first one first; the unit already selects it, so nothing is sent.
    Click(3, Qt::ControlModifier);
    QCOMPARE(Table()->selectedItems().size(), 2);
    QCOMPARE(Rig::Calls("SelectPreset"), 1);

    // The unit's report rebuilds the table: its selection is the only one left.
    Unit.Refresh();
    QCOMPARE(Table()->selectedItems(), QList<QTreeWidgetItem*>({RowOf(1)}));
    QCOMPARE(Label("VideoPresetLabel"), QString("<b>Preset:</b> A"));

    // Choosing again the row the unit selects sends nothing.
    Table()->clearSelection();
    Click(1);
    // Still the one call from the first click, as the count is not reset in between.
    QCOMPARE(Rig::Calls("SelectPreset"), 1);
}

void TestPresetTable::SelectedPresetsLookUp()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "A", 0), MakePreset(2, "B", 1), MakePreset(12, "C", 2)})));

    // Nothing selected: nothing is read.
    QVERIFY(Unit.View->GetSelectedPresets(nullptr).empty());
    QVERIFY(!Unit.View->GetSelectedPreset(nullptr));
    QCOMPARE(Rig::Calls("GetPresets"), 0);

    // Row 12 is selected before row 2, against their order in the table.
    RowOf(12)->setSelected(true);
    RowOf(2)->setSelected(true);
    // Another operator deletes preset 2 before the table is redrawn.
    Unit.Session()->GetSession()->DeletePreset(2);
    // From here the count covers just the look-up below.
    VorlanSim::ResetCallCounts();

    // One read serves both selected rows. The table still lists preset 2, but the unit no longer
    // has it, so it is left out of the result.
    const std::unordered_map<int, Vorlan::Preset> Selected = Unit.View->GetSelectedPresets(nullptr);
    QCOMPARE(Rig::Calls("GetPresets"), 1);
    QCOMPARE(Selected.size(), size_t(1));
    QCOMPARE(Selected.at(12).Name, std::string("C"));

    const std::unique_ptr<Vorlan::Preset> First = Unit.View->GetSelectedPreset(nullptr);
    QVERIFY(First);
    // Preset 2 is gone, so this holds only if row 12 is the first of the selected rows.
    QCOMPARE(First->PK, Table()->selectedItems().first()->text(PK).toInt());
}

void TestPresetTable::RowFoundByWholeNumber()
{
    // Row 120 comes first, so a look-up of 12 that matched a prefix would land on it.
    QVERIFY(Unit.Open(MakeUnit({MakePreset(120, "Long number", 0), MakePreset(12, "Short number", 1)})));
    QCOMPARE(Numbers(), QStringList({"120", "12"}));
    const QString Length = RowOf(12)->text(TIME);
    // Both rows start with the same text, so a time written to the wrong row would show.
    QCOMPARE(RowOf(120)->text(TIME), Length);

    Unit.Session()->GetSession()->Take(12);
    // Cells show whole seconds, so the clock must move by at least one for the text to change.
    VorlanSim::Advance(5000);
    Unit.Refresh();
    QVERIFY(RowOf(12)->text(TIME) != Length);
    QCOMPARE(RowOf(120)->text(TIME), Length);
}

void TestPresetTable::ScrollSurvivesRebuild()
{
    std::vector<Vorlan::Preset> Many;
    for (int I = 1; I <= 80; ++I)
        Many.push_back(MakePreset(I, "Preset " + std::to_string(I), I));
    QVERIFY(Unit.Open(MakeUnit(Many)));
    Show();
    QScrollBar* Bar = Table()->verticalScrollBar();
    // A scroll bar cuts a value down to its maximum, so 200 must be within reach. With 80 rows,
    // such a maximum also means that the table scrolls by pixels and not by rows.
    QVERIFY(Bar->maximum() > 200);
    Bar->setValue(200);

    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    Unit.Refresh();
    // The event changes no preset, so a rebuild must neither lose nor double rows.
    QCOMPARE(Table()->topLevelItemCount(), 80);
    QCOMPARE(Bar->value(), 200);
    // A rebuild that switches painting off has to switch it on again, or the table would stay
    // frozen on screen.
    QVERIFY(Table()->updatesEnabled());
}

QTEST_MAIN(TestPresetTable)
#include "tst_presettable.moc"
