// A unit's view that leaves its tab (closed, or replaced by a new connection to the unit) while
// it runs a nested event loop of its own lives until that loop has ended, and goes afterwards.
//
// Runs on the minimal platform, whose drag is Qt's own loop fed by the mouse events below (the
// offscreen platform ends every drag at once).
#include "minimalmain.h"
#include "mainwindow.h"
#include "playheadwidget.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "viewfixture.h"
#include "vorlanview.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ViewFixture;

namespace
{

VorlanSim::UnitConfig LifetimeUnit()
{
    VorlanSim::UnitConfig Config =
        MakeUnit({MakePreset(1, "Opening", 0), MakePreset(2, "Interval", 1), MakePreset(3, "Finale", 2)}, 1);
    Vorlan::Asset A;
    A.FullPath = "C:\\Assets\\intro.mov";
    A.Checksum = "sum-intro";
    A.TotalSize = A.CurrentSize = 1000000;
    A.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    Config.Assets = {A};
    return Config;
}

} // namespace

class TestViewLifetime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewOutlivesItsNestedLoop_data();
    void viewOutlivesItsNestedLoop();

private:
    // As the chooser does it: the new session's handle spans AddView.
    VorlanView* Connect()
    {
        std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(UnitIP);
        return Handle ? Main->AddView(Handle->GetSession()) : nullptr;
    }
    QPoint InWindow(QWidget* W, QPoint Local) const { return W->mapTo(Main.get(), Local); }
    QWindow* Window() const { return Main->windowHandle(); }

    // Runs the nested loop Loop of View, calling Inside from within it, then ends the loop as
    // the operator would: an entry chosen, the drag dropped.
    void RunLoop(const QString& Loop, VorlanView* View, const std::function<void()>& Inside);

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MainWindow> Main;
};

void TestViewLifetime::init()
{
    VorlanSim::UseManualClock(true);
    VorlanSim::SetLAN({LifetimeUnit()});
    Registry = std::make_unique<SessionManager>();
    Main = std::make_unique<MainWindow>();
    Main->resize(1200, 900);
    Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
}

void TestViewLifetime::cleanup()
{
    Main.reset();
    Registry.reset();
    VorlanSim::WaitForEvents();
}

void TestViewLifetime::RunLoop(const QString& Loop, VorlanView* View, const std::function<void()>& Inside)
{
    QTreeWidget* Table = View->PresetsView;
    // Near a row's left end, which shows however the splitter shares the tab.
    const auto RowPoint = [Table](int Row) { return QPoint(40, Table->visualItemRect(Table->topLevelItem(Row)).center().y()); };
    if (Loop == "drag")
    {
        QWidget* Port = Table->viewport();
        const QPoint Start = RowPoint(2);
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Port, Start));
        QTest::mouseMove(Window(), InWindow(Port, Start + QPoint(1, 0)));
        bool Dragging = false;
        // The next move starts the drag and returns only when it has ended; this runs inside it.
        QTimer::singleShot(0, this, [&] {
            Dragging = !Table->findChildren<QDrag*>().isEmpty();
            Inside();
            QTest::mouseMove(Window(), InWindow(Main.get(), Main->rect().center()));
            QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(Main.get(), Main->rect().center()));
        });
        QTest::mouseMove(Window(), InWindow(Port, Start + QPoint(30, 0)));
        QVERIFY(Dragging);
        return;
    }

    // A menu blocks in its own loop; this finds it from there and chooses an entry.
    const bool PresetMenu = Loop == "preset menu";
    QWidget* Target = PresetMenu ? Table->viewport() : static_cast<QWidget*>(View->findChild<PlayHeadWidget*>());
    const QPoint At = PresetMenu ? RowPoint(0) : Target->rect().center();
    const QString Choice = PresetMenu ? "Clone" : "Set trim start here";
    bool Chosen = false;
    QTimer::singleShot(0, this, [&] {
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Menu)
            return;
        Inside();
        for (QAction* Action : Menu->actions())
            if (Action->text() == Choice)
            {
                QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Action).center());
                Chosen = true;
            }
    });
    QTest::mouseClick(Window(), Qt::RightButton, Qt::NoModifier, InWindow(Target, At));
    QVERIFY(Chosen);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestViewLifetime::viewOutlivesItsNestedLoop_data()
{
    QTest::addColumn<QString>("Loop");
    QTest::addColumn<QString>("Closer");
    // Where the view goes: straight from the loop, or from inside a rebuild that runs in it
    // (the asset table's; the preset table waits while a drag runs).
    QTest::addColumn<bool>("InRebuild");

    for (const char* Loop : {"preset menu", "timeline menu", "drag"})
        for (const char* Closer : {"close", "replace"})
            for (const bool InRebuild : {false, true})
                QTest::addRow("%s, %s%s", Loop, Closer, InRebuild ? ", inside a rebuild" : "")
                    << QString(Loop) << QString(Closer) << InRebuild;
}

void TestViewLifetime::viewOutlivesItsNestedLoop()
{
    QFETCH(QString, Loop);
    QFETCH(QString, Closer);
    QFETCH(bool, InRebuild);

    QPointer<VorlanView> View = Connect();
    QVERIFY(View);
    QCOMPARE(Main->VorlanTabs->count(), 1);
    QPointer<VorlanView> Successor;

    bool WentInside = false;
    bool AliveInside = false;
    const auto Close = [&] {
        WentInside = true;
        // A drag takes every mouse event, so the close button's request is made for it there.
        if (Closer == "close" && Loop == "drag")
            emit Main->VorlanTabs->tabCloseRequested(0);
        else if (Closer == "close")
            QTest::mouseClick(Main->VorlanTabs->tabBar()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
        else
            Successor = Connect();
    };
    RunLoop(Loop, View, [&] {
        if (InRebuild)
        {
            // The unit reports a change; the view's pass redraws and processes events, and the
            // tab goes from there.
            VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
            VorlanSim::WaitForEvents();
            QTimer::singleShot(0, this, Close);
            QVERIFY(QMetaObject::invokeMethod(View.data(), "ProcessViewUpdateFlags", Qt::DirectConnection));
        }
        else
        {
            Close();
        }
        // The main window's deferred destruction gets its turn while the loop still runs.
        QVERIFY(QMetaObject::invokeMethod(Main.get(), "DestroyRetiredViews", Qt::DirectConnection));
        AliveInside = !View.isNull() && Main->VorlanTabs->indexOf(View) < 0;
    });
    QVERIFY(WentInside);
    QVERIFY(AliveInside);

    // Once the loop is over the view goes (by now, or soon); a new connection's view stays in its tab.
    QTRY_VERIFY(View.isNull());
    if (Closer == "replace")
    {
        QVERIFY(Successor);
        QCOMPARE(Main->VorlanTabs->count(), 1);
        QCOMPARE(Main->VorlanTabs->widget(0), Successor.data());
    }
    else
    {
        QCOMPARE(Main->VorlanTabs->count(), 0);
    }
}

VORLAN_TEST_MAIN_MINIMAL(TestViewLifetime)

#include "tst_viewlifetime.moc"
