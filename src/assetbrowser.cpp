#include "assetbrowser.h"

#include "common.h"
#include "popupkeyguard.h"
#include "returnkeyclaim.h"
#include "sessionmanager.h"
#include "windowplacement.h"

#include <QIcon>
#include <QKeySequence>
#include <QListWidgetItem>
#include <QSet>
#include <QShortcut>
#include <QTimer>

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>

namespace
{

constexpr int RefreshIntervalMS = 2000;

bool Matches(const QListWidgetItem* Item, const QString& Filter)
{
    return Item->text().contains(Filter, Qt::CaseInsensitive);
}

} // namespace

AssetBrowser::AssetBrowser(const std::string& GUID, bool InternalMode)
    : QWidget(nullptr), GUID(GUID), InternalMode(InternalMode)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));
    WindowPlacement::OpenOverMainWindow(this);
    IngestProgressBar->hide();

    connect(CloseButton, &QPushButton::clicked, this, &AssetBrowser::OnCloseClicked);

    auto* RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    auto* SelectS = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    SelectS->setObjectName("SelectS");
    auto* CloseS = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    CloseS->setObjectName("CloseS");
    connect(SelectS, &QShortcut::activated, this, &AssetBrowser::OnSelectClicked);
    connect(CloseS, &QShortcut::activated, this, &AssetBrowser::OnCloseClicked);
    PopupKeyGuard::Install();

    connect(RefreshTimer, &QTimer::timeout, this, &AssetBrowser::RefreshAll);
    // Return typed into the path box lists the typed folder and never chooses files.
    new ReturnKeyClaim(PathChoice);
    connect(PathChoice, &QLineEdit::returnPressed, this, &AssetBrowser::UpdateAssetsList);
    connect(DriveChoice, &QComboBox::textActivated, this, [this](const QString&) {
        PathChoice->clear();
        UpdateAssetsList();
    });
    connect(AssetBrowserList, &QListWidget::itemDoubleClicked, this, &AssetBrowser::OnItemDoubleClicked);
    connect(SelectButton, &QPushButton::clicked, this, &AssetBrowser::OnSelectClicked);
    connect(PathUpButton, &QPushButton::clicked, this, &AssetBrowser::OnUpClicked);
    connect(FilterBox, &QLineEdit::textChanged, this, &AssetBrowser::OnFilterChanged);

    if (this->InternalMode)
        PathChoice->setText(QStringLiteral("\\Assets"));

    RefreshAll();
    // Runs shown or hidden, so the lists follow the unit while the window is closed.
    RefreshTimer->start(RefreshIntervalMS);
}

AssetBrowser::~AssetBrowser() = default;

void AssetBrowser::RefreshAll()
{
    RefreshDrives();
    UpdateAssetsList();
}

bool AssetBrowser::IsValidDrive(const std::string&)
{
    return true;
}

void AssetBrowser::RefreshDrives()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;

    const QString Current = DriveChoice->currentText();
    DriveChoice->clear();

    std::vector<Vorlan::Drive> Drives;
    if (Handle->GetSession()->GetDrives(Drives) != Vorlan::VORLAN_STATUS_OK)
        return;
    for (const Vorlan::Drive& D : Drives)
        if (IsValidDrive(D.Mountpoint))
            DriveChoice->addItem(QString::fromStdString(D.Mountpoint));
    // A drive that is gone leaves the first one current; the folder path stays.
    const int Index = DriveChoice->findText(Current);
    DriveChoice->setCurrentIndex(Index >= 0 ? Index : 0);
}

void AssetBrowser::UpdateAssetsList()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;

    std::vector<Vorlan::ExternalAsset> Entries;
    if (Handle->GetSession()->GetDiskAssets(Entries, qs2cs(DriveChoice->currentText()),
                                            qs2cs(PathChoice->text())) != Vorlan::VORLAN_STATUS_OK)
        return;
    Handle.reset();

    QSet<QString> Selected;
    for (const QListWidgetItem* Item : AssetBrowserList->selectedItems())
        Selected.insert(Item->text());
    AssetBrowserList->clear();

    const QIcon FolderIcon(QStringLiteral(":icons/folder.png"));
    const QString Filter = FilterBox->text();
    for (const Vorlan::ExternalAsset& E : Entries)
    {
        const auto Type = E.IsDirectory ? BrowserItemType::FOLDER : BrowserItemType::ASSET;
        auto* Item = new QListWidgetItem(QString::fromStdString(E.Filename), AssetBrowserList, static_cast<int>(Type));
        if (E.IsDirectory)
            Item->setIcon(FolderIcon);
        Item->setSelected(Selected.contains(Item->text()));
        Item->setHidden(!Matches(Item, Filter));
    }
}

void AssetBrowser::OnFilterChanged(const QString& NewFilter)
{
    for (int Row = 0; Row < AssetBrowserList->count(); ++Row)
    {
        QListWidgetItem* Item = AssetBrowserList->item(Row);
        const bool Match = Matches(Item, NewFilter);
        std::cout << "Item " << qs2cs(Item->text()) << (Match ? "true" : "false") << std::endl;
        Item->setHidden(!Match);
    }
}

void AssetBrowser::OnUpClicked()
{
    const QString Path = PathChoice->text();
    const int Sep = Path.lastIndexOf('\\');
    if (Sep < 0)
        return;
    PathChoice->setText(Path.left(Sep));
    UpdateAssetsList();
}

void AssetBrowser::OnItemDoubleClicked(QListWidgetItem* Item)
{
    if (!Item)
        return;
    switch (static_cast<BrowserItemType>(Item->type()))
    {
    case BrowserItemType::FOLDER:
        PathChoice->setText(PathChoice->text() + '\\' + Item->text());
        UpdateAssetsList();
        break;
    case BrowserItemType::ASSET:
        OnSelectClicked();
        break;
    default:
        break;
    }
}

QList<QListWidgetItem*> AssetBrowser::SelectedAssetItems() const
{
    QList<QListWidgetItem*> Items;
    for (QListWidgetItem* Item : AssetBrowserList->selectedItems())
        if (Item->type() == static_cast<int>(BrowserItemType::ASSET))
            Items << Item;
    return Items;
}

QString AssetBrowser::FullPathOf(const QListWidgetItem* Item) const
{
    return DriveChoice->currentText() + ':' + PathChoice->text() + '\\' + Item->text();
}

QStringList AssetBrowser::GetSelectedPaths()
{
    QStringList Paths;
    for (const QListWidgetItem* Item : SelectedAssetItems())
        Paths << FullPathOf(Item);
    return Paths;
}

void AssetBrowser::OnSelectClicked()
{
    emit ItemsChosen(GetSelectedPaths());
}

void AssetBrowser::PerformImport()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;

    CurProgressAssets.clear();
    for (const QListWidgetItem* Item : SelectedAssetItems())
    {
        CurProgressAssets.insert(qs2cs(Item->text()));
        const std::string Path = qs2cs(FullPathOf(Item));
        std::cout << "Ingesting asset at \"" << Path << "\"." << std::endl;
        if (Handle->GetSession()->InstallAsset(Path) != Vorlan::VORLAN_STATUS_OK)
            std::cerr << "Error ingesting asset " << Path << std::endl;
    }
}

void AssetBrowser::UpdateIngestProgress(const std::vector<Vorlan::Asset>& Assets)
{
    uint64_t TotalBytes = 0;
    uint64_t CopiedBytes = 0;
    for (const Vorlan::Asset& A : Assets)
    {
        if (!CurProgressAssets.count(StripPathFromFilename(A.FullPath)))
            continue;
        TotalBytes += static_cast<uint64_t>(A.TotalSize);
        CopiedBytes += static_cast<uint64_t>(A.CurrentSize);
    }

    int32_t CompletionPercent = -1;
    if (TotalBytes != 0)
    {
        // Odd sizes from a unit can give any ratio; one beyond int range must not be converted.
        const double Percent = static_cast<double>(CopiedBytes) / static_cast<double>(TotalBytes) * 100.0;
        CompletionPercent = Percent < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(Percent)
                                                                          : std::numeric_limits<int32_t>::max();
    }

    // The bar ignores a value beyond its range and keeps the one it shows.
    IngestProgressBar->setValue(CompletionPercent == -1 ? 0 : CompletionPercent);
    const bool Done = CompletionPercent == 100 || CompletionPercent == -1;
    if (Done)
        CurProgressAssets.clear();
    IngestProgressBar->setVisible(!Done);
}

void AssetBrowser::OnCloseClicked()
{
    hide();
}
