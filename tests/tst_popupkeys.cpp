// Return, Enter and Escape pressed while a list or menu of the program is open only work that
// list or menu; with none open they still reach the window's shortcuts. Keys are delivered as a
// window system does it: to the window that has the keyboard, not to the open list.
#include "assetbrowser.h"
#include "mainwindow.h"
#include "playheadwidget.h"
#include "simfixture.h"
#include "simulator.h"
#include "viewfixture.h"
#include "vorlanchooser.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using ViewFixture::Rig;
using ViewFixture::UnitIP;

namespace
{

constexpr int32_t OpeningPK = 1;

// The selected preset has two canvases with clips, so the view lists two players and its
// simulator two panes; the builder adds two empty canvases for the other outputs.
VorlanSim::UnitConfig TestUnit()
{
    Vorlan::Preset Opening = ViewFixture::MakePreset(OpeningPK, "Opening", 0);
    for (uint32_t Index = 0; Index < 2; ++Index)
    {
        Vorlan::CanvasInfo C = SimFixture::MakeCanvas(Index, SimFixture::HD);
        const SimFixture::Clip& Clip = Index == 0 ? SimFixture::Square : SimFixture::Wide;
        Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Clip.Path, Clip.Resolution, C);
        Opening.Canvases.push_back(C);
    }
    VorlanSim::UnitConfig U =
        ViewFixture::MakeUnit({Opening, ViewFixture::MakePreset(2, "Finale", 1)}, OpeningPK);
    const VorlanSim::UnitConfig Media = SimFixture::MakeUnit({SimFixture::Square, SimFixture::Wide});
    U.Assets = Media.Assets;
    U.Metadata = Media.Metadata;
    VorlanSim::DriveConfig C;
    C.Mountpoint = "C";
    VorlanSim::DriveConfig E;
    E.Mountpoint = "E";
    E.Entries.push_back({"\\Media\\cue.mov", 1000, false});
    U.Drives = {C, E};
    return U;
}

enum class Place
{
    VIEW_PLAYERS,
    VIEW_SIZING,
    VIEW_TIMELINE_MENU,
    BUILDER_TAB,
    BUILDER_LINK,
    BUILDER_SIZING,
    VIEW_BROWSER_DRIVES,
    BUILDER_BROWSER_DRIVES,
    CHOOSER_ADDRESS_MENU,
};

// What a window's own Return, Enter or Escape does, counted so that a test can tell it happened.
struct Watch
{
    std::function<int()> Acted;
    std::function<bool()> Intact;
};

} // namespace

Q_DECLARE_METATYPE(Place)

class TestPopupKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyWithListOpenOnlyWorksTheList_data();
    void keyWithListOpenOnlyWorksTheList();

private:
    PresetBuilder* Builder() const { return ViewFixture::PresetBuilders().value(0); }
    static QList<QComboBox*> SizingBoxes(QWidget* Under)
    {
        return Under->findChild<Simulator::SimulatorWidget*>()->findChildren<QComboBox*>("SizingBox");
    }
    static void Activate(QWidget* Window)
    {
        Window->show();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
    }
    // The window whose list or menu opens, the control that opens it and what its keys do.
    void Prepare(Place Where, int Index);
    // The browser just opened: Return chooses, Escape closes.
    void UseShownBrowser()
    {
        AssetBrowser* Browser = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* B = qobject_cast<AssetBrowser*>(W); B && B->isVisible())
                Browser = B;
        QVERIFY(Browser);
        Window = Browser;
        Box = [Browser] { return Browser->DriveChoice; };
        Activate(Browser);
        First = std::make_unique<QSignalSpy>(Browser, &AssetBrowser::ItemsChosen);
        Keys.Acted = [this, Browser] { return First->count() + (Browser->isVisible() ? 0 : 1); };
        Keys.Intact = [Browser] { return Browser->isVisible(); };
    }

    Rig Unit;
    std::unique_ptr<QWidget> Host;
    QWidget* Window = nullptr;
    // Found anew each time: a redraw may rebuild a pane with its box. Null for a menu.
    std::function<QComboBox*()> Box;
    QWidget* MenuOwner = nullptr;
    std::function<void()> OpenMenu;
    Watch Keys;
    std::unique_ptr<QSignalSpy> First;
    std::unique_ptr<QSignalSpy> Second;
    std::unique_ptr<MainWindow> Main;
    std::unique_ptr<VorlanChooser> Chooser;
};

void TestPopupKeys::init()
{
    QVERIFY(Unit.Open(TestUnit()));
    // A page of the main window, as in the program, rather than a window of its own.
    Host = std::make_unique<QWidget>();
    (new QVBoxLayout(Host.get()))->addWidget(Unit.View.get());
}

void TestPopupKeys::cleanup()
{
    // A list that a failed case left open would take the next case's keys.
    while (QWidget* Popup = QApplication::activePopupWidget())
        Popup->close();
    First.reset();
    Second.reset();
    Chooser.reset();
    Main.reset();
    Unit.Close();
    Host.reset();
    Window = nullptr;
    Box = nullptr;
    MenuOwner = nullptr;
    OpenMenu = nullptr;
    Keys = Watch();
}

void TestPopupKeys::Prepare(Place Where, int Index)
{
    const auto CountOnUnit = [] { return Rig::Calls("Take") + Rig::Calls("Pause") + Rig::Calls("End"); };
    switch (Where)
    {
    case Place::VIEW_PLAYERS:
    case Place::VIEW_SIZING:
    case Place::VIEW_TIMELINE_MENU:
    {
        Window = Host.get();
        Activate(Window);
        Keys.Acted = CountOnUnit;
        Keys.Intact = [] { return true; };
        if (Where == Place::VIEW_PLAYERS)
            Box = [this] { return Unit.View->ActivePlayerSel; };
        else if (Where == Place::VIEW_SIZING)
            Box = [this, Index] { return SizingBoxes(Unit.View.get()).value(Index); };
        else
        {
            auto* Timeline = Unit.View->findChild<PlayHeadWidget*>();
            MenuOwner = Timeline;
            OpenMenu = [Timeline] {
                const QPoint At(Timeline->width() / 2, 30);
                QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Timeline->mapToGlobal(At));
                QApplication::sendEvent(Timeline, &Event);
            };
        }
        break;
    }
    case Place::BUILDER_TAB:
    case Place::BUILDER_LINK:
    case Place::BUILDER_SIZING:
    case Place::BUILDER_BROWSER_DRIVES:
    {
        Unit.View->EditSelectedPreset();
        PresetBuilder* B = Builder();
        QVERIFY(B && B->isVisible());
        QCOMPARE(B->PresetNameBox->text(), QStringLiteral("Opening"));
        Activate(B);
        if (Where == Place::BUILDER_BROWSER_DRIVES)
        {
            // A click on an empty canvas opens the builder's own browser.
            const auto Panes = B->findChildren<Simulator::SimulatorPaneWidget*>();
            QCOMPARE(Panes.size(), 4);
            Simulator::SimulatorPaneWidget* EmptyPane = Panes[3];
            QVERIFY(EmptyPane->GetCfg().Canvas->Assets.empty());
            QTest::mouseClick(EmptyPane, Qt::LeftButton, {}, QPoint(2, 2));
            UseShownBrowser();
            // The builder behind it keeps its work as well.
            Keys.Intact = [Browser = Window, B] {
                return Browser->isVisible() && B->isVisible() && B->PresetNameBox->text() == QStringLiteral("Opening");
            };
            break;
        }
        Window = B;
        if (Where == Place::BUILDER_TAB)
            Box = [B] { return B->TabBox; };
        else if (Where == Place::BUILDER_LINK)
            Box = [B] { return B->LinkSelect; };
        else
            Box = [B, Index] { return SizingBoxes(B).value(Index); };
        First = std::make_unique<QSignalSpy>(B, &PresetBuilder::CreateClicked);
        Second = std::make_unique<QSignalSpy>(B, &PresetBuilder::CloseClicked);
        Keys.Acted = [this] { return First->count() + Second->count(); };
        Keys.Intact = [B] { return B->isVisible() && B->PresetNameBox->text() == QStringLiteral("Opening"); };
        break;
    }
    case Place::VIEW_BROWSER_DRIVES:
    {
        Activate(Host.get());
        QTest::mouseClick(Unit.View->AssetImportButton, Qt::LeftButton);
        UseShownBrowser();
        break;
    }
    case Place::CHOOSER_ADDRESS_MENU:
    {
        Main = std::make_unique<MainWindow>();
        Chooser = std::make_unique<VorlanChooser>(Main.get());
        Main->show();
        Chooser->VorlanIPBox->setText(QString::fromStdString(UnitIP));
        Window = Chooser.get();
        Activate(Window);
        QLineEdit* Address = Chooser->VorlanIPBox;
        MenuOwner = Address;
        OpenMenu = [Address] {
            const QPoint At = Address->rect().center();
            QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Address->mapToGlobal(At));
            QApplication::sendEvent(Address, &Event);
        };
        Keys.Acted = [this] { return Main->VorlanTabs->count(); };
        Keys.Intact = [this] { return Chooser->isVisible(); };
        break;
    }
    }
    QVERIFY(Box || MenuOwner);
    if (Box)
    {
        QVERIFY(Box());
        QVERIFY(Box()->isEnabled());
        QVERIFY(Box()->count() > 0);
    }
    QCOMPARE(Keys.Acted(), 0);
}

void TestPopupKeys::keyWithListOpenOnlyWorksTheList_data()
{
    QTest::addColumn<Place>("Where");
    QTest::addColumn<int>("Index"); // which pane's sizing box
    QTest::addColumn<int>("Key");
    QTest::addColumn<bool>("ListOpen");

    struct Target
    {
        const char* Name;
        Place Where;
        int Index;
        bool Enter; // the window binds keypad Enter as well
        bool Escape;
    };
    const Target Targets[] = {
        {"view player list", Place::VIEW_PLAYERS, 0, true, true},
        {"view simulator sizing list 1", Place::VIEW_SIZING, 0, true, true},
        {"view simulator sizing list 2", Place::VIEW_SIZING, 1, true, true},
        {"view timeline menu", Place::VIEW_TIMELINE_MENU, 0, true, true},
        {"builder tab list", Place::BUILDER_TAB, 0, false, true},
        {"builder link list", Place::BUILDER_LINK, 0, false, true},
        {"builder sizing list 1", Place::BUILDER_SIZING, 0, false, true},
        {"builder sizing list 2", Place::BUILDER_SIZING, 1, false, true},
        {"builder sizing list 3 (empty canvas)", Place::BUILDER_SIZING, 2, false, true},
        {"builder sizing list 4 (empty canvas)", Place::BUILDER_SIZING, 3, false, true},
        {"view browser drive list", Place::VIEW_BROWSER_DRIVES, 0, false, true},
        {"builder browser drive list", Place::BUILDER_BROWSER_DRIVES, 0, false, true},
        // The chooser binds no Escape.
        {"chooser address box menu", Place::CHOOSER_ADDRESS_MENU, 0, false, false},
    };
    for (const Target& T : Targets)
    {
        QList<std::pair<const char*, int>> Keys = {{"Return", Qt::Key_Return}};
        if (T.Enter)
            Keys.append({"Enter", Qt::Key_Enter});
        if (T.Escape)
            Keys.append({"Escape", Qt::Key_Escape});
        for (const auto& [KeyName, Key] : Keys)
            for (const bool Open : {true, false})
                QTest::addRow("%s, %s, %s", T.Name, KeyName, Open ? "open" : "closed")
                    << T.Where << T.Index << Key << Open;
    }
    // Escape in the chooser's open menu closes the menu and nothing else.
    QTest::addRow("chooser address box menu, Escape, open")
        << Place::CHOOSER_ADDRESS_MENU << 0 << int(Qt::Key_Escape) << true;
}

void TestPopupKeys::keyWithListOpenOnlyWorksTheList()
{
    QFETCH(Place, Where);
    QFETCH(int, Index);
    QFETCH(int, Key);
    QFETCH(bool, ListOpen);

    Prepare(Where, Index);
    if (QTest::currentTestFailed())
        return;
    QWindow* Keyboard = Window->windowHandle();
    QVERIFY(Keyboard);
    const Qt::KeyboardModifiers Modifiers = Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const bool Picks = Key != Qt::Key_Escape;

    if (!ListOpen)
    {
        // The operator's last click was on the control; its list is closed.
        (Box ? static_cast<QWidget*>(Box()) : MenuOwner)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Keyboard, Qt::Key(Key), Modifiers);
        QTRY_COMPARE(Keys.Acted(), 1);
        return;
    }

    const int Before = Box ? Box()->currentIndex() : -1;
    int Highlighted = -1;
    QPointer<QAction> HighlightedAction;
    bool Triggered = false;
    bool ClosedByKey = false;
    bool Pressed = false;

    // Runs with the list or menu open, also inside a menu's own loop.
    const auto WhileOpen = [&] {
        Pressed = true;
        QWidget* Popup = QApplication::activePopupWidget();
        QVERIFY(Popup);
        if (Picks)
        {
            // The highlight goes to another entry than the one shown.
            const bool Down = !Box || Box()->currentIndex() < Box()->count() - 1;
            QTest::keyClick(Keyboard, Down ? Qt::Key_Down : Qt::Key_Up);
            if (Box)
            {
                Highlighted = Box()->view()->currentIndex().row();
                QVERIFY(Box()->count() < 2 || Highlighted != Before);
            }
            else
            {
                HighlightedAction = qobject_cast<QMenu*>(Popup)->activeAction();
                QVERIFY(HighlightedAction);
                connect(HighlightedAction, &QAction::triggered, this, [&Triggered] { Triggered = true; });
            }
        }
        QTest::keyClick(Keyboard, Qt::Key(Key), Modifiers);
        ClosedByKey = !QApplication::activePopupWidget();
        // Left open, the list must not outlive the case, and a menu's loop must end.
        while (QWidget* Left = QApplication::activePopupWidget())
            Left->close();
    };

    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    Window->activateWindow();
    if (Box)
    {
        Box()->setFocus(Qt::MouseFocusReason);
        Box()->showPopup();
        QTRY_VERIFY(Box()->view()->isVisible());
        WhileOpen();
    }
    else
    {
        MenuOwner->setFocus(Qt::MouseFocusReason);
        QTimer::singleShot(0, this, WhileOpen);
        OpenMenu();
        QTRY_VERIFY(Pressed);
    }
    QVERIFY(Pressed);

    // The key worked the list: closed, and Return took the highlighted entry.
    QVERIFY(ClosedByKey);
    if (Box)
        QCOMPARE(Box()->currentIndex(), Picks ? Highlighted : Before);
    else
        QCOMPARE(Triggered, Picks);

    // And nothing else: no command reached the unit, the windows stay as they were.
    QCoreApplication::processEvents();
    QCOMPARE(Keys.Acted(), 0);
    QVERIFY(Keys.Intact());
    QVERIFY(Window->isVisible());
}

QTEST_MAIN(TestPopupKeys)
#include "tst_popupkeys.moc"
