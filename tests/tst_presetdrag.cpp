// Reordering presets by dragging rows of the preset table with the mouse.
//
// The offscreen platform ends every drag at once without a drop, so this program runs on the
// minimal platform, whose drag is Qt's own: a drag loop fed by the mouse events below, a drop
// that Qt's table carries out itself, and the drag object deleted afterwards.
#include "minimalmain.h"
#include "streamcapture.h"
#include "viewfixture.h"

#include <QApplication>
#include <QDrag>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <iostream>
#include <map>

using namespace ViewFixture;

namespace
{

const int PKColumn = 1;

// Tab-0 entry of a preset as "TabID:Index", or "-" without one.
std::string TabZero(const Vorlan::Preset& P)
{
    const auto It = P.TabDisplayOrder.find(0);
    return It == P.TabDisplayOrder.end() ? "-" : std::to_string(It->second.TabID) + ":" + std::to_string(It->second.Index);
}

} // namespace

class TestPresetDrag : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Unit.Close(); }

    void dragSendsTheNewOrder_data();
    void dragSendsTheNewOrder();
    void rowTheUnitNoLongerLists();
    void dragWhileTheUnitRefreshes_data();
    void dragWhileTheUnitRefreshes();
    void pressHoldsTheRedrawUntilTheRelease();

private:
    // Presets 11 to 14 at tab-0 places 10 to 40; 15 has a place in tab 3 only, so it is listed last.
    // Without Events no state event reaches the view, so no redraw can replace the rows during a drag.
    void Open(bool Events = false, int32_t SelectedPK = 0)
    {
        std::vector<Vorlan::Preset> Presets;
        for (int I = 0; I < 4; ++I)
            Presets.push_back(MakePreset(11 + I, std::string(1, char('A' + I)), 10 * (I + 1)));
        Vorlan::Preset Loose = MakePreset(15, "E");
        Loose.TabDisplayOrder.clear();
        Loose.TabDisplayOrder[3] = Vorlan::TabOrdering(3, 2);
        Presets.push_back(Loose);
        QVERIFY(Unit.Open(MakeUnit(Presets, SelectedPK), Events));
        // Tall enough that every row shows beside the canvas layout area.
        Unit.View->resize(1000, 900);
        Unit.View->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
        QCOMPARE(Numbers(), (QStringList{"11", "12", "13", "14", "15"}));
    }
    QTreeWidget* Table() const { return Unit.View->PresetsView; }
    QStringList Numbers() const
    {
        QStringList Out;
        for (int I = 0; I < Table()->topLevelItemCount(); ++I)
            Out << Table()->topLevelItem(I)->text(PKColumn);
        return Out;
    }
    QPoint InWindow(QPoint InViewport) const { return Table()->viewport()->mapTo(Unit.View->window(), InViewport); }
    QWindow* Window() const { return Unit.View->window()->windowHandle(); }

    // Presses on row From, moves until Qt starts its drag, and lets go at To (viewport coordinates).
    // At runs with "press" after the press, "drag" inside the drag's loop and "drop" right
    // after the drop, while the drag object still lives.
    void Drag(int From, QPoint To, const std::function<void(const QString&)>& At = [](const QString&) {})
    {
        const QPoint Start = Table()->visualItemRect(Table()->topLevelItem(From)).center();
        const QPoint Away = Start + QPoint(30, 0);
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Start));
        At("press");
        QTest::mouseMove(Window(), InWindow(Start + QPoint(1, 0)));
        // The next move starts the drag and returns only when it has ended; this runs inside it.
        bool Dragging = false;
        QTimer::singleShot(0, this, [&] {
            Dragging = !Table()->findChildren<QDrag*>().isEmpty();
            At("drag");
            QTest::mouseMove(Window(), InWindow(To + QPoint(1, 0)));
            QTest::mouseMove(Window(), InWindow(To));
            QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(To));
            At("drop");
        });
        QTest::mouseMove(Window(), InWindow(Away));
        QVERIFY(Dragging);
    }
    QPoint TopEdgeOf(int Row) const { return Table()->visualItemRect(Table()->topLevelItem(Row)).topLeft() + QPoint(20, 3); }
    // The unit's tab-0 places by preset number.
    static std::map<int32_t, std::string> UnitPlaces()
    {
        std::map<int32_t, std::string> Places;
        for (const Vorlan::Preset& P : Rig::UnitPresets())
            Places[P.PK] = TabZero(P);
        return Places;
    }
    static std::map<int32_t, std::string> PlacesOf(const QStringList& Order)
    {
        std::map<int32_t, std::string> Places;
        for (int Row = 0; Row < Order.size(); ++Row)
            Places[Order[Row].toInt()] = "0:" + std::to_string(Row);
        return Places;
    }

    Rig Unit;
};

void TestPresetDrag::dragSendsTheNewOrder_data()
{
    QTest::addColumn<int>("From");
    QTest::addColumn<int>("To");
    QTest::addColumn<QStringList>("Order");

    // To is the row whose upper edge the drop goes to.
    QTest::newRow("fourth to the top") << 3 << 0 << QStringList{"14", "11", "12", "13", "15"};
    QTest::newRow("back where it began") << 1 << 1 << QStringList{"11", "12", "13", "14", "15"};
}

void TestPresetDrag::dragSendsTheNewOrder()
{
    QFETCH(int, From);
    QFETCH(int, To);
    QFETCH(QStringList, Order);
    Open();

    Drag(From, Table()->visualItemRect(Table()->topLevelItem(To)).topLeft() + QPoint(20, 3));

    // Qt moved the rows; once its drag object is gone, every listed preset goes out at its row's place.
    QCOMPARE(Numbers(), Order);
    QTRY_VERIFY(Table()->findChildren<QDrag*>().isEmpty());
    QCOMPARE(Rig::Calls("UpdatePreset"), 5);
    QCOMPARE(UnitPlaces(), PlacesOf(Order));
    // The other tab's place stays.
    for (const Vorlan::Preset& P : Rig::UnitPresets())
        if (P.PK == 15)
            QCOMPARE(P.TabDisplayOrder.at(3).Index, 2);

    // Redrawn from the unit, the table keeps the order.
    Unit.View->AcceptPresetStates();
    QCOMPARE(Numbers(), Order);
    QCOMPARE(Rig::Calls("UpdatePreset"), 5);
}

void TestPresetDrag::rowTheUnitNoLongerLists()
{
    Open();
    // Another operator removes preset 13; this table still shows it.
    QCOMPARE(Unit.Session()->GetSession()->DeletePreset(13), Vorlan::VORLAN_STATUS_OK);
    VorlanSim::ResetCallCounts();

    Capture Err(std::cerr);
    Drag(4, Table()->visualItemRect(Table()->topLevelItem(0)).topLeft() + QPoint(20, 3));
    QCOMPARE(Numbers(), (QStringList{"15", "11", "12", "13", "14"}));
    QTRY_VERIFY(Table()->findChildren<QDrag*>().isEmpty());

    QCOMPARE(Err.Text(), std::string("No preset 13 in Items\n"));
    QCOMPARE(Rig::Calls("UpdatePreset"), 4);
    QCOMPARE(UnitPlaces(), (std::map<int32_t, std::string>{{15, "0:0"}, {11, "0:1"}, {12, "0:2"}, {14, "0:4"}}));
}

void TestPresetDrag::dragWhileTheUnitRefreshes_data()
{
    QTest::addColumn<QString>("RefreshAt");
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<int>("From");
    QTest::addColumn<QStringList>("Order");
    QTest::addColumn<int>("SelectedOnUnit");

    // Pressing a row that the unit has not selected selects it there, and the unit's report
    // comes within a tick; the refresh pass is the one the view's 100 ms timer runs. A drag of
    // two rows starts on rows selected beforehand, the first one the unit's.
    QTest::newRow("after the press") << "press" << QList<int>{} << 3 << QStringList{"14", "11", "12", "13", "15"} << 14;
    QTest::newRow("inside a drag of two rows")
        << "drag" << QList<int>{12, 13} << 2 << QStringList{"12", "13", "11", "14", "15"} << 12;
    QTest::newRow("after the drop") << "drop" << QList<int>{} << 3 << QStringList{"14", "11", "12", "13", "15"} << 14;
}

void TestPresetDrag::dragWhileTheUnitRefreshes()
{
    QFETCH(QString, RefreshAt);
    QFETCH(QList<int>, Selected);
    QFETCH(int, From);
    QFETCH(QStringList, Order);
    QFETCH(int, SelectedOnUnit);
    Open(true, 11);
    if (!Selected.isEmpty())
    {
        // The first row becomes the unit's selection and the table shows the unit's report;
        // the others join the selection without a word to the unit.
        SelectPresetRows(Table(), {Selected.first()});
        Unit.Refresh();
        for (const int Number : Selected.mid(1))
            QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              Table()->visualItemRect(PresetRow(Table(), Number)).center());
        QCOMPARE(Table()->selectedItems().size(), Selected.size());
    }

    bool DropSeen = false;
    Drag(From, TopEdgeOf(0), [&](const QString& Point) {
        if (Point != RefreshAt)
            return;
        // Another operator's change keeps the reports coming too.
        VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
        Unit.Refresh();
        // After the drop Qt's rows show the new order, which goes out once the drag object is gone.
        if (Point == "drop")
            DropSeen = Numbers() == Order && !Table()->findChildren<QDrag*>().isEmpty();
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Numbers(), Order);
    QCOMPARE(DropSeen, RefreshAt == "drop");
    QTRY_VERIFY(Table()->findChildren<QDrag*>().isEmpty());

    // Only the first row pressed was selected on the unit, and every preset went out at its new place.
    QCOMPARE(Rig::Calls("SelectPreset"), 1);
    QCOMPARE(VorlanSim::SelectedPK(UnitIP), SelectedOnUnit);
    QCOMPARE(Rig::Calls("UpdatePreset"), 5);
    QCOMPARE(UnitPlaces(), PlacesOf(Order));
    // The redraw held back meanwhile shows the unit's new order and its selection.
    Unit.Refresh();
    QCOMPARE(Numbers(), Order);
    QCOMPARE(Table()->currentItem()->text(PKColumn), QString::number(SelectedOnUnit));
}

void TestPresetDrag::pressHoldsTheRedrawUntilTheRelease()
{
    Open(true, 11);
    const int NameColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::NAME);
    const QString OldName = Table()->topLevelItem(2)->text(NameColumn);
    const QPoint Start = Table()->visualItemRect(Table()->topLevelItem(2)).center();
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Start));
    QCOMPARE(VorlanSim::SelectedPK(UnitIP), 13);

    // Another operator renames the pressed preset meanwhile. The unit's reports wait while the
    // button is down: the rows stay as they were.
    {
        const std::unique_ptr<SessionHandle> Handle = Unit.Session();
        std::vector<Vorlan::Preset> Presets;
        QCOMPARE(Handle->GetSession()->GetPresets(Presets), Vorlan::VORLAN_STATUS_OK);
        const auto P = std::find_if(Presets.begin(), Presets.end(), [](const Vorlan::Preset& E) { return E.PK == 13; });
        QVERIFY(P != Presets.end());
        P->Name = "Renamed meanwhile";
        QCOMPARE(Handle->GetSession()->UpdatePreset(*P), Vorlan::VORLAN_STATUS_OK);
    }
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
    Unit.Refresh();
    QCOMPARE(Table()->topLevelItem(2)->text(NameColumn), OldName);
    QCOMPARE(Table()->currentItem(), Table()->topLevelItem(2));

    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Start));
    Unit.Refresh();
    QCOMPARE(Table()->topLevelItem(2)->text(NameColumn), QString("Renamed meanwhile"));
    QCOMPARE(Numbers(), (QStringList{"11", "12", "13", "14", "15"}));
    QCOMPARE(Table()->currentItem()->text(PKColumn), QString("13"));
    QCOMPARE(Rig::Calls("SelectPreset"), 1);
}

VORLAN_TEST_MAIN_MINIMAL(TestPresetDrag)

#include "tst_presetdrag.moc"
