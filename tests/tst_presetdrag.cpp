// Reordering presets by dragging rows of the preset table with the mouse.
//
// The offscreen platform ends every drag at once without a drop, so this program runs on the
// minimal platform, whose drag is Qt's own: a drag loop fed by the mouse events below, a drop
// that Qt's table carries out itself, and the drag object deleted afterwards.
#include "streamcapture.h"
#include "viewfixture.h"

#include <QApplication>
#include <QDrag>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <iostream>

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

private:
    // Presets 11 to 14 at tab-0 places 10 to 40; 15 has a place in tab 3 only, so it is listed last.
    void Open()
    {
        std::vector<Vorlan::Preset> Presets;
        for (int I = 0; I < 4; ++I)
            Presets.push_back(MakePreset(11 + I, std::string(1, char('A' + I)), 10 * (I + 1)));
        Vorlan::Preset Loose = MakePreset(15, "E");
        Loose.TabDisplayOrder.clear();
        Loose.TabDisplayOrder[3] = Vorlan::TabOrdering(3, 2);
        Presets.push_back(Loose);
        // No state event reaches the view, so no redraw can replace the rows during a drag.
        QVERIFY(Unit.Open(MakeUnit(Presets), false));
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
    void Drag(int From, QPoint To)
    {
        const QPoint Start = Table()->visualItemRect(Table()->topLevelItem(From)).center();
        const QPoint Away = Start + QPoint(30, 0);
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Start));
        QTest::mouseMove(Window(), InWindow(Start + QPoint(1, 0)));
        // The next move starts the drag and returns only when it has ended; this runs inside it.
        bool Dragging = false;
        QTimer::singleShot(0, this, [&] {
            Dragging = !Table()->findChildren<QDrag*>().isEmpty();
            QTest::mouseMove(Window(), InWindow(To + QPoint(1, 0)));
            QTest::mouseMove(Window(), InWindow(To));
            QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(To));
        });
        QTest::mouseMove(Window(), InWindow(Away));
        QVERIFY(Dragging);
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
    std::map<int32_t, std::string> Places;
    for (const Vorlan::Preset& P : Rig::UnitPresets())
        Places[P.PK] = TabZero(P);
    std::map<int32_t, std::string> Expected;
    for (int Row = 0; Row < Order.size(); ++Row)
        Expected[Order[Row].toInt()] = "0:" + std::to_string(Row);
    QCOMPARE(Places, Expected);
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
    std::map<int32_t, std::string> Places;
    for (const Vorlan::Preset& P : Rig::UnitPresets())
        Places[P.PK] = TabZero(P);
    QCOMPARE(Places, (std::map<int32_t, std::string>{{15, "0:0"}, {11, "0:1"}, {12, "0:2"}, {14, "0:4"}}));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication App(argc, argv);
    App.setAttribute(Qt::AA_Use96Dpi, true);
    TestPresetDrag Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_presetdrag.moc"
