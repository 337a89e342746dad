#include "mainwindow.h"

#include "aboutdialog.h"
#include "sessionmanager.h"
#include "tablayoutguard.h"
#include "vorlanchooser.h"
#include "vorlanview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdlib>
#include <utility>

namespace
{

const Vorlan::StateEventType ViewEventTypes[] = {
    Vorlan::VORLAN_STATE_PRESETS, Vorlan::VORLAN_STATE_PRESETSTATES, Vorlan::VORLAN_STATE_ASSETS,
    Vorlan::VORLAN_STATE_HWSTATE, Vorlan::VORLAN_STATE_TIMECODE,
};

// While an operation runs it holds a handle, so waiting longer than a turn is enough.
constexpr int RetireRetryMS = 20;

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<int>(Text.size()));
}

void Subscribe(Vorlan::Session* Sess, VorlanView* View)
{
    for (const Vorlan::StateEventType Type : ViewEventTypes)
        Sess->SetStateEventCallback(Type, &VorlanView::OnStateEvent, View);
}

} // namespace

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Vorlan Control"));
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));

    RetireTimer.setSingleShot(true);
    connect(&RetireTimer, &QTimer::timeout, this, &MainWindow::DestroyRetiredViews);

    connect(AboutMenuItem, &QAction::triggered, this, [] { (new AboutDialog())->show(); });
    // A chooser hidden behind other windows comes to the front, so the command always shows it.
    connect(NewMenuItem, &QAction::triggered, this, [] {
        if (!VorlanChooser::Instance)
            return;
        VorlanChooser::Instance->show();
        VorlanChooser::Instance->raise();
        VorlanChooser::Instance->activateWindow();
    });
    connect(CreatePresetMenuItem, &QAction::triggered, this, &MainWindow::OnCreatePresetClicked);
    connect(DeletePresetMenuItem, &QAction::triggered, this, &MainWindow::OnDeletePresetClicked);
    connect(ClonePresetMenuItem, &QAction::triggered, this, &MainWindow::OnClonePresetClicked);
    connect(EditPresetMenuItem, &QAction::triggered, this, &MainWindow::OnEditPresetClicked);
    connect(SoftRebootMenuItem, &QAction::triggered, this, [this] { CallPowerMethod(&Vorlan::Session::SoftRebootVorlan); });
    connect(RebootMenuItem, &QAction::triggered, this, [this] { CallPowerMethod(&Vorlan::Session::RebootVorlan); });
    connect(ShutdownMenuItem, &QAction::triggered, this, [this] { CallPowerMethod(&Vorlan::Session::ShutdownVorlan); });
    // Quit ends the process on the spot: nothing is torn down and no session is closed.
    connect(actionQuit, &QAction::triggered, this, [] { std::_Exit(0); });
    TabLayoutGuard::Install(VorlanTabs);
    connect(VorlanTabs, &QTabWidget::tabCloseRequested, this, &MainWindow::OnTabCloseClick);
}

MainWindow::~MainWindow()
{
    // Dropping the sessions ends every callback before any view goes.
    for (const auto& Entry : Views)
        Entry.second->WithdrawStateEvents();
    if (SessionManager* Registry = SessionManager::GetInstance())
        for (const auto& Entry : Views)
            Registry->DeleteSessionByGUID(Entry.first);
    Views.clear();
    RetiredViews.clear();
}

void MainWindow::closeEvent(QCloseEvent* Event)
{
    // With the others closed first, this one is the last window to close, and the event loop
    // ends by the usual rule, so main tears everything down in its order.
    QList<QPointer<QWidget>> Others;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window != this && Window->isVisible())
            Others << Window;
    for (const QPointer<QWidget>& Window : Others)
        if (Window)
            Window->close();
    QMainWindow::closeEvent(Event);
}

VorlanView* MainWindow::AddView(Vorlan::Session* Sess)
{
    std::string GUID;
    std::string Nick;
    if (Sess->GetUnitID(GUID, Nick) != Vorlan::VORLAN_STATUS_OK)
    {
        KeepFollowing(Sess);
        return nullptr;
    }

    // The old view's callbacks belong to the session that this connection replaced.
    const auto Old = Views.find(GUID);
    if (Old != Views.end())
    {
        std::unique_ptr<VorlanView> Replaced = std::move(Old->second);
        Views.erase(Old);
        VorlanTabs->removeTab(VorlanTabs->indexOf(Replaced.get()));
        RetireView(std::move(Replaced));
    }

    auto View = std::make_unique<VorlanView>(GUID, Sess->GetHost());

    std::vector<Vorlan::Asset> Assets;
    Sess->GetAssets(Assets);
    View->AcceptAssets(Assets);
    View->AcceptPresetStates();

    Subscribe(Sess, View.get());

    VorlanView* Added = View.get();
    Views[GUID] = std::move(View);

    QString Title = FromUtf8(Sess->GetHost());
    if (Nick != GUID)
        Title += QStringLiteral(":") + FromUtf8(Nick);
    VorlanTabs->addTab(Added, Title);
    // Styled now, while the connection is being made anyway, rather than when the operator
    // first switches to the tab.
    Added->ensurePolished();
    return Added;
}

void MainWindow::KeepFollowing(Vorlan::Session* Sess)
{
    // The registry filed Sess in place of the session that an open tab's callbacks were
    // registered with; that tab stays, so it moves to Sess and re-reads what it missed meanwhile.
    for (const auto& Entry : Views)
    {
        const std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(Entry.first);
        if (!Handle || Handle->GetSession() != Sess)
            continue;
        Subscribe(Sess, Entry.second.get());
        for (const Vorlan::StateEventType Type : ViewEventTypes)
            Entry.second->SetViewUpdateFlag(Type);
        return;
    }
}

VorlanView* MainWindow::CurrentView() const
{
    return qobject_cast<VorlanView*>(VorlanTabs->currentWidget());
}

void MainWindow::OnCreatePresetClicked()
{
    if (VorlanView* View = CurrentView())
        View->ToggleCreatePreset();
}

void MainWindow::OnEditPresetClicked()
{
    if (VorlanView* View = CurrentView())
        View->EditSelectedPreset();
}

void MainWindow::OnClonePresetClicked()
{
    if (VorlanView* View = CurrentView())
        View->CloneSelectedPresets();
}

void MainWindow::OnDeletePresetClicked()
{
    if (VorlanView* View = CurrentView())
        View->DeleteSelectedPresets();
}

void MainWindow::OnTabCloseClick(int Idx)
{
    auto* View = qobject_cast<VorlanView*>(VorlanTabs->widget(Idx));
    if (!View)
        return;
    VorlanTabs->removeTab(Idx);

    const std::string GUID = View->GetGUID();
    const auto Entry = Views.find(GUID);
    if (Entry == Views.end() || Entry->second.get() != View)
        return;
    std::unique_ptr<VorlanView> Closed = std::move(Entry->second);
    Views.erase(Entry);
    // The unit's callbacks end with its session; a later connect opens a new one.
    SessionManager::GetInstance()->DeleteSessionByGUID(GUID);
    RetireView(std::move(Closed));
}

void MainWindow::CallPowerMethod(PowerMethod Ptr)
{
    VorlanView* View = CurrentView();
    if (!View)
        return;
    const SessionHandle Handle = View->GetSessionHandle();
    if (Vorlan::Session* Sess = Handle.GetSession())
        (Sess->*Ptr)();
}

void MainWindow::RetireView(std::unique_ptr<VorlanView> View)
{
    // Its session may outlive this call while an operation holds a handle.
    View->WithdrawStateEvents();
    RetiredViews.push_back(std::move(View));
    if (!RetireTimer.isActive())
        RetireTimer.start(0);
}

void MainWindow::DestroyRetiredViews()
{
    // A live handle means an operation is still under way, possibly one of a retired view,
    // and a dropped session may still be delivering callbacks; with none, both are over.
    if (SessionManager::GetInstance()->LiveHandleCount() != 0)
    {
        RetireTimer.start(RetireRetryMS);
        return;
    }
    // A view inside a nested loop of its own (a menu, a drag) is still on the stack below it.
    std::vector<std::unique_ptr<VorlanView>> Going;
    std::vector<std::unique_ptr<VorlanView>> Waiting;
    for (std::unique_ptr<VorlanView>& View : RetiredViews)
        (View->InNestedLoop() ? Waiting : Going).push_back(std::move(View));
    RetiredViews.swap(Waiting);
    if (!RetiredViews.empty())
        RetireTimer.start(RetireRetryMS);
    Going.clear();
}
