// The unit chooser against simulated units: the LAN list, the address box and connecting.
#include "mainloop.h"
#include "mainwindow.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "vorlanchooser.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Rows appear in the order of the simulated LAN, so with the three standard units row 0 is IPA,
// row 1 is IPB and row 2 is IPC. Tests that click a row by index and then compare addresses depend
// on this.
const std::string IPA = "127.1.0.1";
const std::string IPB = "127.1.0.2";
const std::string IPC = "127.1.0.3";

// Sets only these three fields; the others keep the defaults of UnitConfig unless the test assigns
// them afterwards, as listsUnits does.
VorlanSim::UnitConfig Unit(const std::string& IP, const std::string& GUID, const std::string& Nickname)
{
    VorlanSim::UnitConfig Config;
    Config.IP = IP;
    Config.GUID = GUID;
    Config.Nickname = Nickname;
    return Config;
}

std::vector<VorlanSim::UnitConfig> ThreeUnits()
{
    return {Unit(IPA, "guid-a", "Alpha"), Unit(IPB, "guid-b", "Bravo"), Unit(IPC, "guid-c", "Charlie")};
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

// Used in two ways: as a plain zero after the main window has closed, and as a before-and-after
// pair to show that a failed connect leaves no extra window open.
int VisibleTopLevels()
{
    int Count = 0;
    for (QWidget* Widget : QApplication::topLevelWidgets())
        Count += Widget->isVisible() ? 1 : 0;
    return Count;
}

// Runs an action once, at the first mouse release that reaches the watched widget.
class AtFirstRelease : public QObject
{
public:
    // The watched widget does not own the filter. Qt drops the filter when this object is
    // destroyed, so it must stay in scope while the clicks are sent.
    AtFirstRelease(QWidget* Watched, std::function<void()> Action) : Action(std::move(Action))
    {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // The exchange empties the member before the action runs, so a release that arrives during
        // the action, or the second release of a double-click, finds nothing left to call.
        if (Event->type() == QEvent::MouseButtonRelease && Action)
            std::exchange(Action, nullptr)();
        // Returning false lets the release go on to the list, which then handles the click as
        // usual.
        return false;
    }

private:
    std::function<void()> Action;
};

enum class Fault
{
    NONE,
    OFFLINE,
    EMPTY_GUID
};

enum class Trigger
{
    BUTTON,
    RETURN_KEY,
    DOUBLE_CLICK
};

} // namespace

// Qt Test keeps data columns in QVariant, which needs these declarations for the two enums. They
// stand outside the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Trigger)

class TestChooser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, once for each data row, so a
    // row starts with new windows and a new registry.
    void init();
    void cleanup();

    void listsUnits_data();
    void listsUnits();
    void refreshesWhileShownOnly();
    void firstRefresh_data();
    void firstRefresh();
    void pressCopiesAddress_data();
    void pressCopiesAddress();
    void keyboardMoveLeavesAddress();
    void clearedBoxStaysEmpty();
    void selectedUnitLeavesTheLAN();
    void typedAddressWins();
    void sharedAddressSelectsTheLastRow();
    void doubleClickConnects();
    void doubleClickAcrossARefresh_data();
    void doubleClickAcrossARefresh();
    void mainWindowClosedMidConnectStaysClosed();
    void returnConnectsOnce_data();
    void returnConnectsOnce();
    void enterConnectsFromAddressBoxOnly();
    void failedConnect_data();
    void failedConnect();
    void connectWhileConnectingIsIgnored_data();
    void connectWhileConnectingIsIgnored();

private:
    // Refreshes at once, so a test can check the list on the next line without waiting for the
    // timer.
    void Refresh() { Chooser->RefreshLANVorlans(); }
    // Looks the item up at each call, so that no pointer is kept across a refresh that may rebuild
    // the list. The result is null when the index is out of range.
    QTreeWidgetItem* Row(int Idx) const { return Chooser->VorlanFinderList->topLevelItem(Idx); }
    // The point is in viewport coordinates, so mouse events that use it must go to ListViewport()
    // and not to the list itself.
    QPoint RowCentre(int Idx) const
    {
        return Chooser->VorlanFinderList->visualItemRect(Row(Idx)).center();
    }
    QWidget* ListViewport() const { return Chooser->VorlanFinderList->viewport(); }
    // As a window system delivers it: a click, then the second press as a double-click.
    void DoubleClickRow(int Idx) const
    {
        QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowCentre(Idx));
        QTest::mouseDClick(ListViewport(), Qt::LeftButton, {}, RowCentre(Idx));
        // Sending mouseDClick to a widget delivers the double-click event without a release, so
        // the release has to follow separately.
        QTest::mouseRelease(ListViewport(), Qt::LeftButton, {}, RowCentre(Idx));
    }
    // Gives an empty string when no row is current, which lets a data row state "nothing selected"
    // as an empty expected address.
    QString CurrentIP() const
    {
        QTreeWidgetItem* Current = Chooser->VorlanFinderList->currentItem();
        return Current ? Current->text(0) : QString();
    }
    QStringList TabTitles() const
    {
        QStringList Titles;
        for (int Idx = 0; Idx < Main->VorlanTabs->count(); ++Idx)
            Titles << Main->VorlanTabs->tabText(Idx);
        return Titles;
    }

    // Declared in the order init creates them, so that the chooser would also be destroyed first
    // and the registry last if cleanup did not do it.
    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MainWindow> Main;
    std::unique_ptr<VorlanChooser> Chooser;
};

void TestChooser::init()
{
    VorlanSim::UseManualClock(true);
    // The LAN is in place before the chooser exists, so its first refresh already finds three
    // units.
    VorlanSim::SetLAN(ThreeUnits());
    // Several tests compare exact call counts, so calls made by earlier tests must not be carried
    // over.
    VorlanSim::ResetCallCounts();
    Registry = std::make_unique<SessionManager>();
    Main = std::make_unique<MainWindow>();
    Chooser = std::make_unique<VorlanChooser>(Main.get());
    // A failed check in init makes Qt Test skip the test function, so the tests can rely on this
    // state without checking it again.
    QCOMPARE(VorlanChooser::Instance, Chooser.get());
    Main->show();
    Chooser->show();
    Chooser->activateWindow();
    // Focus and key handling depend on the active window, so the keyboard tests would be
    // unreliable if they started before activation.
    QVERIFY(QTest::qWaitForWindowActive(Chooser.get()));
}

void TestChooser::cleanup()
{
    // Reverse order of init: the chooser was built with a pointer to the main window, so it has to
    // go before that window does.
    Chooser.reset();
    Main.reset();
    Registry.reset();
    VorlanSim::WaitForEvents();
}

void TestChooser::listsUnits_data()
{
    // Role and Type travel as plain numbers so that a row can hold values without a named
    // enumerator, such as 77. Texts holds one expected string for each of the seven columns, in
    // column order.
    QTest::addColumn<QString>("Nickname");
    QTest::addColumn<uint>("Role");
    QTest::addColumn<uint>("Type");
    QTest::addColumn<QStringList>("Texts");

    using namespace Vorlan;
    // The expected type texts do not follow the enumerator names: ALDER is shown as Server Elm and
    // BIRCH as Server Fir.
    QTest::newRow("named") << "Stage left" << uint(VORLAN_ROLE_SINGLE) << uint(VORLAN_UTYPE_SERVER_ALDER)
                           << QStringList{"127.2.0.1", "Stage left", "Server Elm", "guid-x", "Single", "4.1", "7"};
    // A nickname equal to the GUID counts as no nickname and is shown as (none), whereas the empty
    // nickname in the next row stays empty.
    QTest::newRow("nickname is the GUID")
        << "guid-x" << uint(VORLAN_ROLE_PRIMARY) << uint(VORLAN_UTYPE_SERVER_BIRCH)
        << QStringList{"127.2.0.1", "(none)", "Server Fir", "guid-x", "Primary", "4.1", "7"};
    QTest::newRow("empty nickname") << "" << uint(VORLAN_ROLE_MIRROR) << uint(VORLAN_UTYPE_CEDAR)
                                    << QStringList{"127.2.0.1", "", "Cedar", "guid-x", "Mirror", "4.1", "7"};
    // The escapes are the two UTF-8 bytes of one letter, so this row also checks that a nickname
    // outside ASCII is decoded properly.
    QTest::newRow("invalid") << QString::fromUtf8("B\xc3\xbchne") << uint(VORLAN_ROLE_INVALID)
                             << uint(VORLAN_UTYPE_INVALID)
                             << QStringList{"127.2.0.1", QString::fromUtf8("B\xc3\xbchne"), "<INVALID>", "guid-x",
                                            "<INVALID>", "4.1", "7"};
    // Values that have no name are shown with their number, so the role limit reads <UNKNOWN 4>
    // and type 77 reads <UNKNOWN 77>. Adding a role that moves the limit changes this text.
    QTest::newRow("unknown role and type")
        << "Stage left" << uint(VORLAN_ROLE_MAX) << 77u
        << QStringList{"127.2.0.1", "Stage left", "<UNKNOWN 77>", "guid-x", "<UNKNOWN 4>", "4.1", "7"};
}

void TestChooser::listsUnits()
{
    QFETCH(QString, Nickname);
    QFETCH(uint, Role);
    QFETCH(uint, Type);
    QFETCH(QStringList, Texts);

    // The GUID is the same in each data row; the row whose nickname is guid-x depends on that to
    // reach the (none) case.
    VorlanSim::UnitConfig Subject = Unit("127.2.0.1", "guid-x", Nickname.toStdString());
    Subject.Role = static_cast<Vorlan::UnitRole>(Role);
    Subject.Type = static_cast<Vorlan::UnitType>(Type);
    Subject.CommunicatorVersion = "4.1";
    Subject.APIVersion = "7";
    // A known unit after the subject shows that an odd value does not stop the refresh.
    VorlanSim::SetLAN({Subject, Unit(IPB, "guid-b", "Bravo")});
    Refresh();

    QTreeWidget* List = Chooser->VorlanFinderList;
    // QCOMPARE leaves the function when it fails, so the item count must be checked before Row(0)
    // and Row(1) are dereferenced.
    QCOMPARE(List->topLevelItemCount(), 2);
    QCOMPARE(List->columnCount(), 7);
    const QStringList Headers{"IP", "Nickname", "Type", "GUID", "Role", "Version", "API"};
    for (int Column = 0; Column < Headers.size(); ++Column)
    {
        QCOMPARE(List->headerItem()->text(Column), Headers[Column]);
        QCOMPARE(Row(0)->text(Column), Texts[Column]);
    }
    QCOMPARE(Row(1)->text(0), Q(IPB));
    QCOMPARE(Row(1)->text(1), QStringLiteral("Bravo"));
}

void TestChooser::refreshesWhileShownOnly()
{
    // The timer alone brings the list up to date while the window is shown.
    QTRY_COMPARE(Chooser->VorlanFinderList->topLevelItemCount(), 3);
    // Going from three units to one makes the next refresh visible. QTRY_COMPARE keeps the event
    // loop running while it waits, which is what lets the timer fire.
    VorlanSim::SetLAN({Unit(IPB, "guid-b", "Bravo")});
    QTRY_COMPARE(Chooser->VorlanFinderList->topLevelItemCount(), 1);

    Chooser->hide();
    VorlanSim::SetLAN(ThreeUnits());
    VorlanSim::ResetCallCounts();
    // Even a direct call does nothing while the window is hidden: the LAN has three units again,
    // but the list keeps its single row.
    Refresh();
    QCOMPARE(Chooser->VorlanFinderList->topLevelItemCount(), 1);

    Chooser->show();
    QTRY_COMPARE(Chooser->VorlanFinderList->topLevelItemCount(), 3);
}

void TestChooser::firstRefresh_data()
{
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Current");
    QTest::addColumn<QString>("Box");

    QTest::newRow("empty box takes the first unit") << "" << Q(IPA) << Q(IPA);
    QTest::newRow("typed text stays") << "127.9.9.9" << "" << "127.9.9.9";
}

void TestChooser::firstRefresh()
{
    QFETCH(QString, Typed);
    QFETCH(QString, Current);
    QFETCH(QString, Box);

    Chooser->VorlanIPBox->setText(Typed);
    Refresh();
    QCOMPARE(CurrentIP(), Current);
    QCOMPARE(Chooser->VorlanIPBox->text(), Box);
    // Qt tracks the current item and the selection separately, so the current address alone would
    // not prove that the row is selected.
    QCOMPARE(Chooser->VorlanFinderList->selectedItems().size(), Current.isEmpty() ? 0 : 1);
}

void TestChooser::pressCopiesAddress_data()
{
    QTest::addColumn<int>("Button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestChooser::pressCopiesAddress()
{
    QFETCH(int, Button);
    const auto Pressed = static_cast<Qt::MouseButton>(Button);
    Refresh();
    // The refresh has put IPA in the box, so IPC can only have come from this press on row 2. A
    // single press copies the address but must not connect.
    QTest::mousePress(ListViewport(), Pressed, {}, RowCentre(2));
    QTest::mouseRelease(ListViewport(), Pressed, {}, RowCentre(2));
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPC));
    QVERIFY(Chooser->isVisible());
    QCOMPARE(Main->VorlanTabs->count(), 0);
}

void TestChooser::keyboardMoveLeavesAddress()
{
    Refresh();
    Chooser->VorlanFinderList->setFocus();
    // The refresh made row 0 current, so Down moves to row 1. The box still holds IPA, because
    // only a mouse press copies an address.
    QTest::keyClick(Chooser->VorlanFinderList, Qt::Key_Down);
    QCOMPARE(CurrentIP(), Q(IPB));
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPA));
}

void TestChooser::clearedBoxStaysEmpty()
{
    Refresh();
    QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowCentre(1));
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPB));
    Chooser->VorlanIPBox->clear();
    // While a row is selected, a refresh must not fill an emptied box. The second pass starts from
    // the state the first one left, so a selection lost or a box filled one refresh late would
    // show up too.
    for (int Pass = 0; Pass < 2; ++Pass)
    {
        Refresh();
        QCOMPARE(CurrentIP(), Q(IPB));
        QCOMPARE(Chooser->VorlanIPBox->text(), QString());
    }
}

void TestChooser::selectedUnitLeavesTheLAN()
{
    Refresh();
    QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowCentre(1));
    // Removing the selected unit leaves the list with no current row instead of moving to a
    // neighbour, and the box keeps the address of the missing unit.
    VorlanSim::SetLAN({Unit(IPA, "guid-a", "Alpha"), Unit(IPC, "guid-c", "Charlie")});
    Refresh();
    QCOMPARE(Chooser->VorlanFinderList->topLevelItemCount(), 2);
    QCOMPARE(Chooser->VorlanFinderList->currentItem(), nullptr);
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPB));

    // Connect still tries the vanished unit, and fails quietly.
    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    QVERIFY(Chooser->isVisible());
    QCOMPARE(Main->VorlanTabs->count(), 0);

    // With nothing selected, an emptied box is filled again.
    Chooser->VorlanIPBox->clear();
    Refresh();
    QCOMPARE(CurrentIP(), Q(IPA));
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPA));
}

void TestChooser::typedAddressWins()
{
    Refresh();
    QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowCentre(1));
    Chooser->VorlanIPBox->clear();
    // The box now names IPC while row 1, IPB, stays selected. The refresh must change neither, and
    // Connect must use the box.
    QTest::keyClicks(Chooser->VorlanIPBox, Q(IPC));
    Refresh();
    QCOMPARE(CurrentIP(), Q(IPB));
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPC));

    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    QCOMPARE(TabTitles(), QStringList{Q(IPC) + ":Charlie"});
    // Zero calls show that the selected unit was not even contacted, which the tab title alone
    // would not prove.
    QCOMPARE(VorlanSim::CallCount(IPB, "GetUnitID"), 0);
    QVERIFY(!Chooser->isVisible());
}

void TestChooser::sharedAddressSelectsTheLastRow()
{
    VorlanSim::SetLAN({Unit(IPA, "guid-a", "Alpha"), Unit(IPB, "guid-b", "Bravo"), Unit(IPB, "guid-b2", "Bravo 2")});
    Refresh();
    QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowCentre(1));
    QCOMPARE(Chooser->VorlanFinderList->currentItem(), Row(1));
    Refresh();
    // The selection is restored by address and the last match wins: rows 1 and 2 both have IPB, so
    // the selection moves from guid-b to guid-b2.
    QCOMPARE(Chooser->VorlanFinderList->currentItem(), Row(2));
    QCOMPARE(Chooser->VorlanFinderList->selectedItems(), QList<QTreeWidgetItem*>{Row(2)});
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPB));
}

void TestChooser::doubleClickConnects()
{
    Refresh();
    // The list is rebuilt inside the connect, as its timer may do, while the
    // double-click that started it is still being handled.
    bool RebuiltInside = false;
    // The zero timer is set before the double-click and fires when the connect processes events. A
    // live handle at that moment proves that the rebuild happened inside the connect.
    QTimer::singleShot(0, Chooser.get(), [&] {
        RebuiltInside = Registry->LiveHandleCount() > 0;
        Refresh();
    });
    DoubleClickRow(1);
    QVERIFY(RebuiltInside);
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPB));
    QCOMPARE(TabTitles(), QStringList{Q(IPB) + ":Bravo"});
    QVERIFY(!Chooser->isVisible());
    // The single click that precedes the double-click must not open a session of its own.
    QCOMPARE(VorlanSim::SessionCount(IPB), 1);
    // The registry identified the unit once, the main window once more.
    QCOMPARE(VorlanSim::CallCount(IPB, "GetUnitID"), 2);
}

void TestChooser::doubleClickAcrossARefresh_data()
{
    QTest::addColumn<bool>("UnitJoins");
    QTest::newRow("LAN unchanged") << false;
    QTest::newRow("a unit joins at the end") << true;
}

void TestChooser::doubleClickAcrossARefresh()
{
    QFETCH(bool, UnitJoins);
    Refresh();
    const int Refreshes = VorlanSim::CallCount("", "GetLANVorlans");
    // The list's timer fires between the two presses of the double-click.
    AtFirstRelease Between(ListViewport(), [&] {
        if (UnitJoins)
        {
            std::vector<VorlanSim::UnitConfig> Units = ThreeUnits();
            // The new unit is added at the end, so row 1 is still Bravo under the pointer when the
            // second press arrives.
            Units.push_back(Unit("127.1.0.4", "guid-d", "Delta"));
            VorlanSim::SetLAN(Units);
        }
        Refresh();
    });
    // Through the platform's input path, which turns the quick second press into the double-click.
    QTest::mouseDClick(Chooser->windowHandle(), Qt::LeftButton, {}, ListViewport()->mapTo(Chooser.get(), RowCentre(1)));

    QCOMPARE(Chooser->VorlanFinderList->topLevelItemCount(), UnitJoins ? 4 : 3);
    // With an unchanged LAN the list has three rows before and after, so only the call count can
    // show that a refresh took place between the presses.
    if (!UnitJoins)
        QVERIFY(VorlanSim::CallCount("", "GetLANVorlans") > Refreshes);
    QCOMPARE(TabTitles(), QStringList{Q(IPB) + ":Bravo"});
    QVERIFY(!Chooser->isVisible());
}

void TestChooser::mainWindowClosedMidConnectStaysClosed()
{
    Refresh();
    bool ClosedMidConnect = false;
    const bool Ended = LoopEndsAfter([&] {
        // Closed from inside the event processing of the view that the connect builds.
        QTimer::singleShot(0, Main.get(), [&] {
            // A live handle with no tab yet marks the middle of a connect. Without this check the
            // test could pass although the window closed before or after it.
            ClosedMidConnect = Registry->LiveHandleCount() > 0 && Main->VorlanTabs->count() == 0;
            Main->close();
        });
        QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    });
    QVERIFY(ClosedMidConnect);

    // The chooser went with the main window and the connect brought no window back, so the
    // program's event loop ended.
    QVERIFY(Ended);
    QCOMPARE(VisibleTopLevels(), 0);
    // The connect that was under way still adds its tab to the closed window, yet no live handle
    // remains afterwards.
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    QCOMPARE(Registry->LiveHandleCount(), 0);
}

void TestChooser::returnConnectsOnce_data()
{
    // The values are object names that findChild looks up, so renaming one of these widgets makes
    // its row fail at the null check.
    QTest::addColumn<QString>("Focus");
    QTest::newRow("address box") << "VorlanIPBox";
    QTest::newRow("list") << "VorlanFinderList";
    QTest::newRow("connect button") << "ConnectButton";
    QTest::newRow("check box") << "checkBox";
}

void TestChooser::returnConnectsOnce()
{
    QFETCH(QString, Focus);
    Refresh();
    auto* Target = Chooser->findChild<QWidget*>(Focus);
    QVERIFY(Target);
    Target->setFocus();
    QTest::keyClick(Target, Qt::Key_Return);
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    // One connect identifies the unit twice, once in the registry and once in the main window. A
    // higher count would mean that a single Return had triggered more than one connect.
    QCOMPARE(VorlanSim::CallCount(IPA, "GetUnitID"), 2);
    QVERIFY(!Chooser->isVisible());
}

void TestChooser::enterConnectsFromAddressBoxOnly()
{
    Refresh();
    Chooser->VorlanFinderList->setFocus();
    // Keypad Enter has a key code of its own, apart from Return. With the focus in the list it
    // must do nothing, and the zero call count below shows that no connect was even tried.
    QTest::keyClick(Chooser->VorlanFinderList, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Main->VorlanTabs->count(), 0);
    QCOMPARE(VorlanSim::CallCount(IPA, "GetUnitID"), 0);

    Chooser->VorlanIPBox->setFocus();
    QTest::keyClick(Chooser->VorlanIPBox, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    QCOMPARE(VorlanSim::CallCount(IPA, "GetUnitID"), 2);
}

void TestChooser::failedConnect_data()
{
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<Fault>("UnitFault");

    QTest::newRow("empty box") << "" << Fault::NONE;
    // The address is used exactly as typed: a trailing blank is not trimmed, so the connect fails
    // although IPC itself is online.
    QTest::newRow("blank after the address") << Q(IPC) + " " << Fault::NONE;
    QTest::newRow("nobody there") << "127.1.0.99" << Fault::NONE;
    QTest::newRow("not an address") << "stage left!" << Fault::NONE;
    QTest::newRow("markup") << "<b>stage</b> &amp; <font color=red>left</font>" << Fault::NONE;
    // Ten thousand characters end up in the status message, which makes this the hardest case for
    // the width check in failedConnect.
    QTest::newRow("very long") << QString(10000, QLatin1Char('9')) << Fault::NONE;
    QTest::newRow("unit off line") << Q(IPC) << Fault::OFFLINE;
    QTest::newRow("unit without GUID") << Q(IPC) << Fault::EMPTY_GUID;
}

void TestChooser::failedConnect()
{
    QFETCH(QString, Typed);
    QFETCH(Fault, UnitFault);

    if (UnitFault == Fault::OFFLINE)
        VorlanSim::SetOnline(IPC, false);
    if (UnitFault == Fault::EMPTY_GUID)
        VorlanSim::SetReportEmptyGUID(IPC, true);
    // Nothing selected, so no refresh fills the box behind the test's back.
    Chooser->VorlanIPBox->setText(Typed);
    const int Windows = VisibleTopLevels();
    // Measured while the status text is still empty, so that the width can be compared once the
    // message is shown.
    const QSize Smallest = Chooser->minimumSizeHint();
    QCOMPARE(Chooser->StatusLabel->text(), QString());

    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    QVERIFY(Chooser->isVisible());
    QCOMPARE(Chooser->VorlanIPBox->text(), Typed);
    // The chooser says what failed, the typed address as typed, and grows no wider.
    QVERIFY(Chooser->StatusLabel->isVisible());
    QCOMPARE(Chooser->StatusLabel->textFormat(), Qt::PlainText);
    QCOMPARE(Chooser->StatusLabel->text(), QStringLiteral("Could not connect to \"%1\".").arg(Typed));
    QCOMPARE(Chooser->minimumSizeHint().width(), Smallest.width());
    QCOMPARE(Main->VorlanTabs->count(), 0);
    QCOMPARE(VorlanSim::SessionCount(IPC), 0);
    QCOMPARE(VisibleTopLevels(), Windows);
    // The rows with a faulty unit use the address of a simulated unit, so this also checks that an
    // attempt that fails there keeps no handle.
    QCOMPARE(Registry->LiveHandleCount(), 0);

    // The operator may simply try again; the old message does not stay for the next showing.
    Chooser->VorlanIPBox->setText(Q(IPA));
    // A failed attempt must also end the connecting state, or this second click would be ignored.
    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    QCOMPARE(Chooser->StatusLabel->text(), QString());
}

void TestChooser::connectWhileConnectingIsIgnored_data()
{
    QTest::addColumn<Trigger>("Second");
    QTest::newRow("button") << Trigger::BUTTON;
    QTest::newRow("return key") << Trigger::RETURN_KEY;
    QTest::newRow("double-click") << Trigger::DOUBLE_CLICK;
}

void TestChooser::connectWhileConnectingIsIgnored()
{
    QFETCH(Trigger, Second);
    Refresh();
    QCOMPARE(Chooser->VorlanIPBox->text(), Q(IPA));

    // Fires inside the event processing of the view that the first connect builds.
    bool FiredMidConnect = false;
    // Set before the first click, because that click returns only after the connect has finished
    // and the timer has to fire within it.
    QTimer::singleShot(0, Chooser.get(), [&] {
        FiredMidConnect = Registry->LiveHandleCount() > 0 && Main->VorlanTabs->count() == 0;
        switch (Second)
        {
        case Trigger::BUTTON:
            // The second request names a different unit, so if it were honoured it would show up
            // as calls to IPB or a second tab.
            Chooser->VorlanIPBox->setText(Q(IPB));
            QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
            break;
        case Trigger::RETURN_KEY:
            // The key only counts while the chooser is the active window.
            FiredMidConnect = FiredMidConnect && QApplication::activeWindow() == Chooser.get();
            Chooser->VorlanIPBox->setText(Q(IPB));
            QTest::keyClick(Chooser->VorlanIPBox, Qt::Key_Return);
            break;
        case Trigger::DOUBLE_CLICK:
            // Needs no setText, since clicking row 1 copies the address of IPB into the box by
            // itself.
            DoubleClickRow(1);
            break;
        }
    });
    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);

    QVERIFY(FiredMidConnect);
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    QCOMPARE(VorlanSim::CallCount(IPB, "GetUnitID"), 0);
    QCOMPARE(VorlanSim::SessionCount(IPB), 0);
    QVERIFY(!Chooser->isVisible());

    // Once the first has finished, requests are honoured again.
    Chooser->show();
    Chooser->VorlanIPBox->setText(Q(IPB));
    QTest::mouseClick(Chooser->ConnectButton, Qt::LeftButton);
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    QCOMPARE(TabTitles(), (QStringList{Q(IPA) + ":Alpha", Q(IPB) + ":Bravo"}));
}

// Supplies main with an application object and runs the test slots. The moc file is included after
// it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
