#include "mainwindow.h"

#include "aboutdialog.h"
#include "sessionmanager.h"
#include "vorlanchooser.h"
#include "vorlanview.h"

#include <QIcon>

#include <cstdlib>

MainWindow::MainWindow()
{
    setupUi(this);
    setWindowTitle("Vorlan Control");
    setWindowIcon(QIcon(":icons/icon.png"));

    // Retired views are destroyed from the event loop, never inside an operation.
    RetireTimer.setSingleShot(true);
    connect(&RetireTimer, &QTimer::timeout, this, &MainWindow::DestroyRetiredViews);

    connect(AboutMenuItem, &QAction::triggered, this, [] { (new AboutDialog())->show(); });
    connect(NewMenuItem, &QAction::triggered, this, [] { VorlanChooser::Instance->show(); });
    connect(CreatePresetMenuItem, &QAction::triggered, this, &MainWindow::OnCreatePresetClicked);
    connect(DeletePresetMenuItem, &QAction::triggered, this, &MainWindow::OnDeletePresetClicked);
    connect(ClonePresetMenuItem, &QAction::triggered, this, &MainWindow::OnClonePresetClicked);
    connect(EditPresetMenuItem, &QAction::triggered, this, &MainWindow::OnEditPresetClicked);
    connect(SoftRebootMenuItem, &QAction::triggered, this,
            [this] { CallPowerMethod(&Vorlan::Session::SoftRebootVorlan); });
    connect(RebootMenuItem, &QAction::triggered, this, [this] { CallPowerMethod(&Vorlan::Session::RebootVorlan); });
    connect(ShutdownMenuItem, &QAction::triggered, this,
            [this] { CallPowerMethod(&Vorlan::Session::ShutdownVorlan); });
    // Quit ends the process at once: no teardown, no session closed.
    connect(actionQuit, &QAction::triggered, this, [] { std::_Exit(0); });
    connect(VorlanTabs, &QTabWidget::tabCloseRequested, this, &MainWindow::OnTabCloseClick);
}

MainWindow::~MainWindow()
{
    // Every view's callbacks end with its unit's session, before any view goes.
    if (SessionManager* Mgr = SessionManager::GetInstance())
    {
        for (const auto& Entry : Views)
            Mgr->DeleteSessionByGUID(Entry.first);
    }
    RetiredViews.clear();
    Views.clear();
}

VorlanView* MainWindow::AddView(Vorlan::Session* Sess)
{
    std::string GUID;
    std::string Nick;
    if (Sess->GetUnitID(GUID, Nick) != Vorlan::VORLAN_STATUS_OK)
        return nullptr;

    auto Old = Views.find(GUID);
    if (Old != Views.end())
    {
        // Its callbacks went with the session that this connection replaced.
        std::unique_ptr<VorlanView> OldView = std::move(Old->second);
        Views.erase(Old);
        const int Idx = VorlanTabs->indexOf(OldView.get());
        if (Idx >= 0)
            VorlanTabs->removeTab(Idx);
        RetireView(std::move(OldView));
    }

    auto View = std::make_unique<VorlanView>(GUID, Sess->GetHost());
    VorlanView* Result = View.get();

    std::vector<Vorlan::Asset> Assets;
    Sess->GetAssets(Assets);
    Result->AcceptAssets(Assets);
    Result->AcceptPresetStates();

    for (uint32_t Type = Vorlan::VORLAN_STATE_PRESETS; Type <= Vorlan::VORLAN_STATE_TIMECODE; ++Type)
        Sess->SetStateEventCallback(static_cast<Vorlan::StateEventType>(Type), &VorlanView::OnStateEvent, Result);

    Views[GUID] = std::move(View);

    std::string Title = Sess->GetHost();
    if (Nick != GUID)
        Title += ":" + Nick;
    VorlanTabs->addTab(Result, QString::fromUtf8(Title.c_str()));
    return Result;
}

VorlanView* MainWindow::CurrentView() const
{
    return qobject_cast<VorlanView*>(VorlanTabs->currentWidget());
}

void MainWindow::OnCreatePresetClicked()
{
    // Preset commands of the view come with the preset builder.
}

void MainWindow::OnEditPresetClicked()
{
}

void MainWindow::OnClonePresetClicked()
{
}

void MainWindow::OnDeletePresetClicked()
{
}

void MainWindow::OnTabCloseClick(int Idx)
{
    auto* View = qobject_cast<VorlanView*>(VorlanTabs->widget(Idx));
    if (!View)
        return;
    VorlanTabs->removeTab(Idx);

    auto Found = Views.find(View->GetGUID());
    if (Found == Views.end() || Found->second.get() != View)
        return;
    std::unique_ptr<VorlanView> Gone = std::move(Found->second);
    Views.erase(Found);
    // Dropping the session withdraws the view's callbacks; it ends once no handle uses it.
    SessionManager::GetInstance()->DeleteSessionByGUID(Gone->GetGUID());
    RetireView(std::move(Gone));
}

void MainWindow::CallPowerMethod(PowerMethod Ptr)
{
    VorlanView* View = CurrentView();
    if (!View)
        return;
    SessionHandle Handle = View->GetSessionHandle();
    if (!Handle.GetSession())
        return;
    (Handle.GetSession()->*Ptr)();
}

void MainWindow::RetireView(std::unique_ptr<VorlanView> View)
{
    View->hide();
    RetiredViews.push_back(std::move(View));
    RetireTimer.start(0);
}

void MainWindow::DestroyRetiredViews()
{
    // A live handle means an operation is still running (and may use a view, or
    // keep a replaced session with its callbacks alive): try again later.
    SessionManager* Mgr = SessionManager::GetInstance();
    if (Mgr && Mgr->LiveHandleCount() > 0)
    {
        RetireTimer.start(10);
        return;
    }
    RetiredViews.clear();
}
