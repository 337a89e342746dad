// The main window against simulated units: tabs per unit, replacing and closing views
// (also from inside a view's own event processing), menus and the About window.
#include "aboutdialog.h"
#include "common.h"
#include "mainloop.h"
#include "mainwindow.h"
#include "presetbuilder.h"
#include "simulator.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "vorlanchooser.h"
#include "vorlanview.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string IPA = "127.3.0.1";
const std::string IPB = "127.3.0.2";
const std::string GUIDA = "guid-a";
const std::string GUIDB = "guid-b";

const Vorlan::StateEventType AllEventTypes[] = {
    Vorlan::VORLAN_STATE_PRESETS, Vorlan::VORLAN_STATE_PRESETSTATES, Vorlan::VORLAN_STATE_ASSETS,
    Vorlan::VORLAN_STATE_HWSTATE, Vorlan::VORLAN_STATE_TIMECODE,
};

Vorlan::Preset MakePreset(int32_t PK, const std::string& Name, int32_t Index)
{
    Vorlan::Preset P;
    P.PK = PK;
    P.Name = Name;
    P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, Index);
    return P;
}

Vorlan::Asset MakeAsset(const std::string& Name)
{
    Vorlan::Asset A;
    A.FullPath = "C:\\Assets\\" + Name;
    A.Checksum = "sum-" + Name;
    A.TotalSize = A.CurrentSize = 1000000;
    A.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    return A;
}

// Each unit has presets and assets, so building and redrawing its view processes events.
VorlanSim::UnitConfig Unit(const std::string& IP, const std::string& GUID, const std::string& Nickname)
{
    VorlanSim::UnitConfig Config;
    Config.IP = IP;
    Config.GUID = GUID;
    Config.Nickname = Nickname;
    Config.Presets = {MakePreset(1, "Opening", 0), MakePreset(2, "Finale", 1)};
    Config.SelectedPK = 1;
    Config.Assets = {MakeAsset("intro.mov"), MakeAsset("loop.mov"), MakeAsset("outro.mov")};
    return Config;
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

void FireAll(const std::string& IP)
{
    for (const Vorlan::StateEventType Type : AllEventTypes)
        VorlanSim::FireEvent(IP, Type, 3);
    VorlanSim::WaitForEvents();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void tabTitles_data();
    void tabTitles();
    void unidentifiedUnitAddsNoTab();
    void reconnectReplacesTheTab();
    void failedReconnectKeepsTheTabFollowing_data();
    void failedReconnectKeepsTheTabFollowing();
    void closeTab();
    void closeTabInsideTheViewsRedraw_data();
    void closeTabInsideTheViewsRedraw();
    void closeTabInsideAnotherViewsScan();
    void eventsAfterCloseInsideAnOperationChangeNothing();
    void destructionDropsEverySession();
    void menusWithoutTabDoNothing();
    void powerCommandsReachTheCurrentUnitOnly_data();
    void powerCommandsReachTheCurrentUnitOnly();
    void connectMenuShowsTheChooser();
    void aboutTwiceGivesTwoWindows();
    void closingTheMainWindowEndsTheProgram();
    void windowsOpenOverTheMainWindow_data();
    void windowsOpenOverTheMainWindow();
    void loadingWindowPaintsBeforeTheScanReads();

private:
    // What the chooser does: the new session's handle spans AddView.
    VorlanView* Connect(const std::string& IP)
    {
        std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(IP);
        if (!Handle)
            return nullptr;
        return Main->AddView(Handle->GetSession());
    }
    QStringList TabTitles() const
    {
        QStringList Titles;
        for (int Idx = 0; Idx < Main->VorlanTabs->count(); ++Idx)
            Titles << Main->VorlanTabs->tabText(Idx);
        return Titles;
    }
    void ClickClose(int Idx)
    {
        QWidget* Button = Main->VorlanTabs->tabBar()->tabButton(Idx, QTabBar::RightSide);
        QVERIFY(Button);
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    // The class names of the windows on screen, sorted.
    static QStringList VisibleWindows()
    {
        QStringList Names;
        for (QWidget* Widget : QApplication::topLevelWidgets())
            if (Widget->isVisible())
                Names << QString::fromLatin1(Widget->metaObject()->className());
        Names.sort();
        return Names;
    }
    // Each view has its own; with one view connected, the only one.
    static PresetBuilder* Builder()
    {
        for (QWidget* Widget : QApplication::topLevelWidgets())
            if (auto* B = qobject_cast<PresetBuilder*>(Widget))
                return B;
        return nullptr;
    }
    QList<AboutDialog*> AboutWindows() const
    {
        QList<AboutDialog*> Windows;
        for (QWidget* Widget : QApplication::topLevelWidgets())
            if (auto* About = qobject_cast<AboutDialog*>(Widget))
                Windows << About;
        return Windows;
    }

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MainWindow> Main;
    std::unique_ptr<VorlanChooser> Chooser;
};

void TestMainWindow::init()
{
    VorlanSim::UseManualClock(true);
    VorlanSim::SetLAN({Unit(IPA, GUIDA, "Alpha"), Unit(IPB, GUIDB, "Bravo")});
    VorlanSim::ResetCallCounts();
    Registry = std::make_unique<SessionManager>();
    Main = std::make_unique<MainWindow>();
    Chooser = std::make_unique<VorlanChooser>(Main.get());
    Main->show();
}

void TestMainWindow::cleanup()
{
    for (AboutDialog* About : AboutWindows())
        delete About;
    Chooser.reset();
    Main.reset();
    Registry.reset();
    VorlanSim::WaitForEvents();
}

void TestMainWindow::form()
{
    QCOMPARE(Main->windowTitle(), QStringLiteral("Vorlan Control"));
    QVERIFY(!Main->windowIcon().isNull());
    QVERIFY(Main->VorlanTabs->tabsClosable());
    QVERIFY(Main->VorlanTabs->isMovable());
    QCOMPARE(Main->VorlanTabs->count(), 0);

    const std::vector<std::pair<QString, QStringList>> Menus = {
        {"File", {"Connect to Vorlan", "Quit"}},
        {"Preset", {"Create a Preset", "Edit a Preset", "Clone selected presets", "Delete selected presets"}},
        {"Tools", {"Soft Reboot Vorlan", "Reboot Vorlan", "Shut down Vorlan"}},
        {"Help", {"", "About Vorlan Control"}},
    };
    const QList<QAction*> Bar = Main->menuBar()->actions();
    QCOMPARE(Bar.size(), int(Menus.size()));
    for (int Idx = 0; Idx < Bar.size(); ++Idx)
    {
        QCOMPARE(Bar[Idx]->text(), Menus[Idx].first);
        QStringList Entries;
        for (QAction* Entry : Bar[Idx]->menu()->actions())
        {
            Entries << (Entry->isSeparator() ? QString() : Entry->text());
            QVERIFY(Entry->isEnabled());
            QVERIFY(Entry->shortcut().isEmpty());
        }
        QCOMPARE(Entries, Menus[Idx].second);
    }
}

void TestMainWindow::tabTitles_data()
{
    QTest::addColumn<QString>("Nickname");
    QTest::addColumn<QString>("Title");

    QTest::newRow("nickname is the GUID") << Q(GUIDA) << Q(IPA);
    QTest::newRow("nickname") << "Stage left" << Q(IPA) + ":Stage left";
    QTest::newRow("empty nickname") << "" << Q(IPA) + ":";
    QTest::newRow("UTF-8 nickname") << QString::fromUtf8("B\xc3\xbchne") << Q(IPA) + QString::fromUtf8(":B\xc3\xbchne");
}

void TestMainWindow::tabTitles()
{
    QFETCH(QString, Nickname);
    QFETCH(QString, Title);

    VorlanSim::SetLAN({Unit(IPA, GUIDA, Nickname.toUtf8().toStdString())});
    VorlanView* View = Connect(IPA);
    QVERIFY(View);
    QCOMPARE(TabTitles(), QStringList{Title});
    QCOMPARE(Main->VorlanTabs->widget(0), View);
    QCOMPARE(View->GetGUID(), GUIDA);
    QCOMPARE(VorlanSim::CallCount(IPA, "SetStateEventCallback"), 5);
}

void TestMainWindow::unidentifiedUnitAddsNoTab()
{
    std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(IPA);
    QVERIFY(Handle);
    VorlanSim::FailNext(IPA, "GetUnitID", 1);
    QCOMPARE(Main->AddView(Handle->GetSession()), nullptr);
    Handle.reset();
    QCOMPARE(Main->VorlanTabs->count(), 0);
    QCOMPARE(VorlanSim::CallCount(IPA, "SetStateEventCallback"), 0);
    // The registry keeps what it filed.
    QVERIFY(Registry->GetSessionByGUID(GUIDA));
}

void TestMainWindow::reconnectReplacesTheTab()
{
    QPointer<VorlanView> OldA = Connect(IPA);
    QVERIFY(Connect(IPB));
    QVERIFY(OldA);
    Main->VorlanTabs->setCurrentIndex(1);

    QPointer<VorlanView> NewA = Connect(IPA);
    QVERIFY(NewA);
    QVERIFY(NewA != OldA);
    // The unit's tab moves to the end; the current tab stays.
    QCOMPARE(TabTitles(), (QStringList{Q(IPB) + ":Bravo", Q(IPA) + ":Alpha"}));
    QCOMPARE(Main->VorlanTabs->widget(1), NewA.data());
    QCOMPARE(Main->VorlanTabs->currentIndex(), 0);
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);

    QTRY_VERIFY(OldA.isNull());
    FireAll(IPA);
    QVERIFY(NewA);
    QCOMPARE(Main->VorlanTabs->count(), 2);
}

void TestMainWindow::failedReconnectKeepsTheTabFollowing_data()
{
    QTest::addColumn<bool>("ChangedMeanwhile");
    QTest::newRow("unit changes afterwards") << false;
    QTest::newRow("unit changes while it is asked again") << true;
}

void TestMainWindow::failedReconnectKeepsTheTabFollowing()
{
    QFETCH(bool, ChangedMeanwhile);
    const Vorlan::Preset Encore = MakePreset(3, "Encore", 2);

    QPointer<VorlanView> A = Connect(IPA);
    QVERIFY(A);
    QCOMPARE(A->PresetsView->topLevelItemCount(), 2);
    {
        std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(IPA);
        QVERIFY(Handle);
        // No handle was alive, so the replaced session and the tab's callbacks are gone.
        QCOMPARE(VorlanSim::SessionCount(IPA), 1);
        if (ChangedMeanwhile)
        {
            VorlanSim::PutPreset(IPA, Encore);
            VorlanSim::WaitForEvents();
        }
        VorlanSim::FailNext(IPA, "GetUnitID", 1);
        QCOMPARE(Main->AddView(Handle->GetSession()), nullptr);
    }
    QCOMPARE(TabTitles(), QStringList{Q(IPA) + ":Alpha"});
    QCOMPARE(Main->VorlanTabs->widget(0), A.data());

    if (!ChangedMeanwhile)
    {
        VorlanSim::PutPreset(IPA, Encore);
        VorlanSim::WaitForEvents();
    }
    QTRY_COMPARE(A->PresetsView->topLevelItemCount(), 3);
}

void TestMainWindow::closeTab()
{
    QPointer<VorlanView> A = Connect(IPA);
    QVERIFY(Connect(IPB));
    ClickClose(0);

    QCOMPARE(TabTitles(), QStringList{Q(IPB) + ":Bravo"});
    // The session went at once, and with it the view's callbacks; the view waits for the loop.
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    QVERIFY(!Registry->GetSessionByGUID(GUIDA));
    QVERIFY(A);
    FireAll(IPA);
    QTRY_VERIFY(A.isNull());
    FireAll(IPA);

    // The unit can be connected again.
    QVERIFY(Connect(IPA));
    QCOMPARE(TabTitles(), (QStringList{Q(IPB) + ":Bravo", Q(IPA) + ":Alpha"}));
    QCOMPARE(VorlanSim::SessionCount(IPA), 1);
}

void TestMainWindow::closeTabInsideTheViewsRedraw_data()
{
    QTest::addColumn<uint>("Event");
    QTest::newRow("preset table") << uint(Vorlan::VORLAN_STATE_PRESETS);
    QTest::newRow("preset states") << uint(Vorlan::VORLAN_STATE_PRESETSTATES);
    QTest::newRow("asset table") << uint(Vorlan::VORLAN_STATE_ASSETS);
}

void TestMainWindow::closeTabInsideTheViewsRedraw()
{
    QFETCH(uint, Event);

    QPointer<VorlanView> A = Connect(IPA);
    QVERIFY(A);
    // The unit reports a change; the view's next tick redraws a table and processes events.
    VorlanSim::FireEvent(IPA, static_cast<Vorlan::StateEventType>(Event));
    VorlanSim::WaitForEvents();
    bool ClosedInside = false;
    QTimer::singleShot(0, Main.get(), [&] {
        ClosedInside = Registry->LiveHandleCount() > 0;
        ClickClose(0);
        // Still inside the redraw: the view and the session it uses are both still there.
        ClosedInside = ClosedInside && A && Main->VorlanTabs->count() == 0;
    });
    QVERIFY(QMetaObject::invokeMethod(A.data(), "ProcessViewUpdateFlags", Qt::DirectConnection));
    QVERIFY(ClosedInside);
    // The redraw ran to its end on a living view.
    QVERIFY(A);
    QCOMPARE(A->PresetsView->topLevelItemCount(), 2);
    QCOMPARE(A->AssetsView->topLevelItemCount(), 3);

    // Its handle released, the dropped session is gone, so no callback can reach the view.
    QCOMPARE(Registry->LiveHandleCount(), 0);
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    FireAll(IPA);
    QTRY_VERIFY(A.isNull());
    FireAll(IPA);
}

void TestMainWindow::closeTabInsideAnotherViewsScan()
{
    QPointer<VorlanView> A = Connect(IPA);
    QVERIFY(A);
    bool ClosedInside = false;
    QTimer::singleShot(0, Main.get(), [&] {
        // B is being built: its tab does not exist yet.
        ClosedInside = Registry->LiveHandleCount() > 0 && Main->VorlanTabs->count() == 1;
        ClickClose(0);
    });
    QPointer<VorlanView> B = Connect(IPB);
    QVERIFY(B);
    QVERIFY(ClosedInside);
    QCOMPARE(TabTitles(), QStringList{Q(IPB) + ":Bravo"});
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    FireAll(IPA);
    QTRY_VERIFY(A.isNull());
    FireAll(IPB);
    QVERIFY(B);
}

void TestMainWindow::eventsAfterCloseInsideAnOperationChangeNothing()
{
    QPointer<VorlanView> A = Connect(IPA);
    QVERIFY(A);
    VorlanSim::FireEvent(IPA, Vorlan::VORLAN_STATE_PRESETS);
    VorlanSim::WaitForEvents();
    bool SessionStillDelivering = false;
    QTimer::singleShot(0, Main.get(), [&] {
        ClickClose(0);
        // The redraw holds a handle, so the dropped session lives on and its events still come.
        SessionStillDelivering = Registry->LiveHandleCount() > 0 && VorlanSim::SessionCount(IPA) == 1;
        FireAll(IPA);
    });
    QVERIFY(QMetaObject::invokeMethod(A.data(), "ProcessViewUpdateFlags", Qt::DirectConnection));
    QVERIFY(SessionStillDelivering);
    QVERIFY(A);

    // A fresh session to the unit without a view: anything left pending in the closed view
    // would now be read through it.
    QVERIFY(Registry->CreateSessionByIP(IPA));
    VorlanSim::ResetCallCounts();
    QVERIFY(QMetaObject::invokeMethod(A.data(), "ProcessViewUpdateFlags", Qt::DirectConnection));
    for (const char* Read : {"GetPresets", "GetPresetStates", "GetAssets", "GetTimeCode"})
        QCOMPARE(VorlanSim::CallCount(IPA, Read), 0);
    QTRY_VERIFY(A.isNull());
}

void TestMainWindow::destructionDropsEverySession()
{
    QVERIFY(Connect(IPA));
    QVERIFY(Connect(IPB));
    // A closed tab's view may still be waiting for the loop when the window goes.
    ClickClose(0);
    Main.reset();
    QCOMPARE(VorlanSim::SessionCount(IPA), 0);
    QCOMPARE(VorlanSim::SessionCount(IPB), 0);
    QVERIFY(!Registry->GetSessionByGUID(GUIDB));
    FireAll(IPA);
    FireAll(IPB);
}

void TestMainWindow::menusWithoutTabDoNothing()
{
    QVERIFY(Connect(IPA));
    ClickClose(0);
    QTRY_COMPARE(Main->VorlanTabs->count(), 0);
    VorlanSim::ResetCallCounts();
    const int Windows = QApplication::topLevelWidgets().size();

    for (QAction* Action : {Main->CreatePresetMenuItem, Main->EditPresetMenuItem, Main->ClonePresetMenuItem,
                            Main->DeletePresetMenuItem, Main->SoftRebootMenuItem, Main->RebootMenuItem,
                            Main->ShutdownMenuItem})
        Action->trigger();

    for (const char* Operation : {"SoftRebootVorlan", "RebootVorlan", "ShutdownVorlan", "GetPresets", "DeletePreset",
                                  "CreatePreset"})
    {
        QCOMPARE(VorlanSim::CallCount(IPA, Operation), 0);
        QCOMPARE(VorlanSim::CallCount(IPB, Operation), 0);
    }
    QCOMPARE(QApplication::topLevelWidgets().size(), Windows);
}

void TestMainWindow::powerCommandsReachTheCurrentUnitOnly_data()
{
    QTest::addColumn<QString>("Entry");
    QTest::addColumn<QString>("Operation");
    QTest::newRow("soft reboot") << "SoftRebootMenuItem" << "SoftRebootVorlan";
    QTest::newRow("reboot") << "RebootMenuItem" << "RebootVorlan";
    QTest::newRow("shut down") << "ShutdownMenuItem" << "ShutdownVorlan";
}

void TestMainWindow::powerCommandsReachTheCurrentUnitOnly()
{
    QFETCH(QString, Entry);
    QFETCH(QString, Operation);
    const std::string Op = Operation.toStdString();
    auto* Action = Main->findChild<QAction*>(Entry);
    QVERIFY(Action);

    QVERIFY(Connect(IPA));
    QVERIFY(Connect(IPB));
    QCOMPARE(Main->VorlanTabs->currentIndex(), 0);
    const int Windows = QApplication::topLevelWidgets().size();

    Action->trigger();
    QCOMPARE(VorlanSim::CallCount(IPA, Op), 1);
    QCOMPARE(VorlanSim::CallCount(IPB, Op), 0);

    Main->VorlanTabs->setCurrentIndex(1);
    Action->trigger();
    QCOMPARE(VorlanSim::CallCount(IPA, Op), 1);
    QCOMPARE(VorlanSim::CallCount(IPB, Op), 1);

    // A dragged tab keeps being the current one, and the menu follows it.
    Main->VorlanTabs->tabBar()->moveTab(1, 0);
    QCOMPARE(TabTitles(), (QStringList{Q(IPB) + ":Bravo", Q(IPA) + ":Alpha"}));
    Action->trigger();
    QCOMPARE(VorlanSim::CallCount(IPA, Op), 1);
    QCOMPARE(VorlanSim::CallCount(IPB, Op), 2);

    // No question before and no message after, whatever the unit answered.
    QCOMPARE(QApplication::topLevelWidgets().size(), Windows);
    QCOMPARE(Registry->LiveHandleCount(), 0);
}

void TestMainWindow::connectMenuShowsTheChooser()
{
    QVERIFY(!Chooser->isVisible());
    Main->NewMenuItem->trigger();
    QVERIFY(Chooser->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), Chooser.get());
    const QRect Where = Chooser->geometry();

    // A chooser left open behind the main window comes to the front where it was.
    Main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), Main.get());
    Main->NewMenuItem->trigger();
    QVERIFY(Chooser->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), Chooser.get());
    QCOMPARE(Chooser->geometry(), Where);
}

void TestMainWindow::aboutTwiceGivesTwoWindows()
{
    QCOMPARE(AboutWindows().size(), 0);
    Main->AboutMenuItem->trigger();
    Main->AboutMenuItem->trigger();
    const QList<AboutDialog*> Windows = AboutWindows();
    QCOMPARE(Windows.size(), 2);
    QPointer<AboutDialog> First = Windows[0];
    QPointer<AboutDialog> Second = Windows[1];
    for (AboutDialog* About : Windows)
    {
        QVERIFY(About->isVisible());
        QCOMPARE(About->parentWidget(), nullptr);
        QCOMPARE(About->windowTitle(), QStringLiteral("About Vorlan Control"));
        QCOMPARE(About->DismissButton->text(), QStringLiteral("Dismiss"));
        QVERIFY(About->AboutLabel->text().contains(QStringLiteral(VRLN_VERSION)));
        QCOMPARE(About->LogoLabel->pixmap(Qt::ReturnByValue).size(), QSize(282, 75));
    }

    // Dismiss ends its own window at once and leaves the other.
    QTest::mouseClick(First->DismissButton, Qt::LeftButton);
    QVERIFY(First.isNull());
    QVERIFY(Second);
    QVERIFY(Second->isVisible());

    // The window frame's close only hides it.
    Second->close();
    QVERIFY(Second);
    QVERIFY(!Second->isVisible());
}

void TestMainWindow::closingTheMainWindowEndsTheProgram()
{
    VorlanView* View = Connect(IPA);
    QVERIFY(View);
    // One of every window that the program opens besides the main window.
    Main->CreatePresetMenuItem->trigger();
    PresetBuilder* Creator = Builder();
    QVERIFY(Creator && Creator->isVisible());
    // A click on one of the new preset's empty canvases opens the builder's asset browser.
    const auto Panes = Creator->findChildren<Simulator::SimulatorPaneWidget*>();
    QVERIFY(!Panes.isEmpty());
    QTest::mouseClick(Panes.first(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(View->AssetImportButton, Qt::LeftButton);
    Main->AboutMenuItem->trigger();
    Main->NewMenuItem->trigger();
    QCOMPARE(VisibleWindows(), (QStringList{"AboutDialog", "AssetBrowser", "AssetBrowser", "MainWindow",
                                            "PresetBuilder", "VorlanChooser"}));

    // As main runs it: the event loop ends by itself once the main window is closed.
    QVERIFY(LoopEndsAfter([this] { Main->close(); }));
    QCOMPARE(VisibleWindows(), QStringList());
}

void TestMainWindow::windowsOpenOverTheMainWindow_data()
{
    QTest::addColumn<QString>("Which");
    QTest::newRow("about") << "AboutDialog";
    QTest::newRow("preset builder") << "PresetBuilder";
    QTest::newRow("asset browser") << "AssetBrowser";
    QTest::newRow("builder's asset browser") << "builder's AssetBrowser";
    QTest::newRow("loading window") << "AssetsLoadingDialog";
}

void TestMainWindow::windowsOpenOverTheMainWindow()
{
    QFETCH(QString, Which);

    // Away from the screen's corner, with room around it on the small test screen.
    const QRect Screen = Main->screen()->availableGeometry();
    QRect Where(QPoint(), QSize(360, 260));
    Where.moveCenter(Screen.center() + QPoint(20, 10));
    Main->setGeometry(Where);
    QTRY_COMPARE(Main->frameGeometry().center(), Where.center());

    // The window as it is when first shown.
    QPointer<QWidget> Opened;
    bool Found = false;
    QRect AtShow;
    const auto Find = [&](const char* ClassName) {
        for (QWidget* Widget : QApplication::topLevelWidgets())
            if (Widget->isVisible() && Widget != Opened && Widget->inherits(ClassName))
            {
                Opened = Widget;
                Found = true;
                AtShow = Widget->frameGeometry();
            }
    };
    if (Which == "AssetsLoadingDialog")
    {
        // The loading window lives only while the new view scans, which processes events.
        QTimer Look;
        connect(&Look, &QTimer::timeout, this, [&] {
            Find("AssetsLoadingDialog");
            if (Found)
                Look.stop();
        });
        Look.start(0);
        QVERIFY(Connect(IPA));
    }
    else if (Which == "AboutDialog")
    {
        Main->AboutMenuItem->trigger();
        Find("AboutDialog");
    }
    else
    {
        VorlanView* View = Connect(IPA);
        QVERIFY(View);
        PresetBuilder* B = Builder();
        QVERIFY(B);
        // The form's size is too big for the small test screen either way; at its smallest
        // it is too wide only.
        B->resize(B->minimumSizeHint());
        QVERIFY(B->height() <= Screen.height());
        if (Which == "AssetBrowser")
            QTest::mouseClick(View->AssetImportButton, Qt::LeftButton);
        else
            Main->CreatePresetMenuItem->trigger();
        Find("PresetBuilder");
        if (Which == "builder's AssetBrowser")
        {
            const auto Panes = B->findChildren<Simulator::SimulatorPaneWidget*>();
            QVERIFY(!Panes.isEmpty());
            QTest::mouseClick(Panes.first(), Qt::LeftButton, {}, QPoint(2, 2));
        }
        if (Which != "PresetBuilder")
            Find("AssetBrowser");
    }
    QVERIFY2(Found, qPrintable(Which));
    // Centred on the main window along each side that the screen can hold; a side too long for
    // the screen starts at its edge.
    if (AtShow.width() <= Screen.width())
        QCOMPARE(AtShow.center().x(), Where.center().x());
    else
        QCOMPARE(AtShow.left(), Screen.left());
    if (AtShow.height() <= Screen.height())
        QCOMPARE(AtShow.center().y(), Where.center().y());
    else
        QCOMPARE(AtShow.top(), Screen.top());

    // Once placed, a window stays where the operator leaves it.
    if (Which == "PresetBuilder" || Which == "AssetBrowser")
    {
        const QPoint Moved = Opened->pos() + QPoint(-30, -20);
        Opened->move(Moved);
        Opened->hide();
        Opened->show();
        QCOMPARE(Opened->pos(), Moved);
    }
}

void TestMainWindow::loadingWindowPaintsBeforeTheScanReads()
{
    // A window system that maps a new window only once the program waits for its events: the
    // loading window's first expose is held back until the event loop would block.
    class LateMapping : public QObject
    {
    public:
        LateMapping()
        {
            qApp->installEventFilter(this);
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (Held && !Released)
                {
                    Released = true;
                    QMetaObject::invokeMethod(this, [this] { Expose(); }, Qt::QueuedConnection);
                }
            });
        }
        bool Released = false;
        int ReadsAtFirstPaint = -1;

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            auto* Dialog = qobject_cast<AssetsLoadingDialog*>(Watched);
            if (Event->type() == QEvent::Paint && Dialog && ReadsAtFirstPaint < 0)
                ReadsAtFirstPaint = VorlanSim::CallCount(IPA, "ReadAssetMetadata");
            if (Event->type() == QEvent::Expose && !Released && !Watched->isWidgetType())
                for (QWidget* Widget : QApplication::topLevelWidgets())
                    if (qobject_cast<AssetsLoadingDialog*>(Widget) && Widget->windowHandle() == Watched)
                    {
                        Held = Widget->windowHandle();
                        return true;
                    }
            return false;
        }

    private:
        void Expose()
        {
            if (!Held)
                return;
            QExposeEvent Event(QRegion(QRect(QPoint(), Held->size())));
            QCoreApplication::sendEvent(Held, &Event);
        }
        QPointer<QWindow> Held;
    } Mapping;

    QVERIFY(Connect(IPA));
    QCOMPARE(Unit(IPA, GUIDA, "Alpha").Assets.size(), size_t(3));
    QCOMPARE(VorlanSim::CallCount(IPA, "ReadAssetMetadata"), 3);
    QVERIFY(Mapping.Released);
    QCOMPARE(Mapping.ReadsAtFirstPaint, 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
