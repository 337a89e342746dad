#include "assetbrowser.h"

#include "common.h"
#include "popupkeyguard.h"
#include "returnkeyclaim.h"
#include "sessionmanager.h"
#include "windowplacement.h"

#include <QIcon>
#include <QItemSelection>
#include <QKeySequence>
#include <QListWidgetItem>
#include <QSet>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>

namespace
{

constexpr int RefreshIntervalMS = 2000;

bool Matches(const QString& Text, const QString& Filter)
{
    return Text.contains(Filter, Qt::CaseInsensitive);
}

// Texts from and to the unit keep every character, a NUL included.
QString FromUnit(const std::string& Text)
{
    return QString::fromStdString(Text);
}

std::string ToUnit(const QString& Text)
{
    return Text.toStdString();
}

int ItemTypeOf(const Vorlan::ExternalAsset& Entry)
{
    return static_cast<int>(Entry.IsDirectory ? BrowserItemType::FOLDER : BrowserItemType::ASSET);
}

} // namespace

AssetBrowser::AssetBrowser(const std::string& GUID, bool InternalMode)
    : QWidget(nullptr), GUID(GUID), InternalMode(InternalMode)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));
    WindowPlacement::OpenOverMainWindow(this);
    IngestProgressBar->hide();
    // Plain rows in the drive list: a styled popup's menu-like rows keep a check column and
    // show nothing in a box as narrow as a mount point. The form caps the box's width, so a
    // long mount point never widens the window.
    DriveChoice->setItemDelegate(new QStyledItemDelegate(DriveChoice));
    // A folder path longer than a line edit's default limit is never cut.
    PathChoice->setMaxLength(std::numeric_limits<int>::max());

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

    // A failed read leaves the box as it was, so the folder shown stays on its own drive.
    std::vector<Vorlan::Drive> Drives;
    if (Handle->GetSession()->GetDrives(Drives) != Vorlan::VORLAN_STATUS_OK)
        return;
    Handle.reset();

    QStringList Mountpoints;
    for (const Vorlan::Drive& D : Drives)
        if (IsValidDrive(D.Mountpoint))
            Mountpoints << FromUnit(D.Mountpoint);
    // The same drives leave the box alone: an open list keeps its highlight.
    if (Mountpoints == ShownDrives())
        return;

    const QString Current = DriveChoice->currentText();
    DriveChoice->clear();
    DriveChoice->addItems(Mountpoints);
    // A drive that is gone leaves the first one current; the folder path stays.
    const int Index = DriveChoice->findText(Current);
    DriveChoice->setCurrentIndex(Index >= 0 ? Index : 0);
}

QStringList AssetBrowser::ShownDrives() const
{
    QStringList Mountpoints;
    for (int I = 0; I < DriveChoice->count(); ++I)
        Mountpoints << DriveChoice->itemText(I);
    return Mountpoints;
}

bool AssetBrowser::IsShown(const std::vector<Vorlan::ExternalAsset>& Entries) const
{
    return std::equal(Entries.begin(), Entries.end(), ShownEntries.begin(), ShownEntries.end(),
                      [](const Vorlan::ExternalAsset& A, const Vorlan::ExternalAsset& B) {
                          return A.IsDirectory == B.IsDirectory && A.Filename == B.Filename;
                      });
}

void AssetBrowser::UpdateAssetsList()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;

    std::vector<Vorlan::ExternalAsset> Entries;
    if (Handle->GetSession()->GetDiskAssets(Entries, ToUnit(DriveChoice->currentText()),
                                            ToUnit(PathChoice->text())) != Vorlan::VORLAN_STATUS_OK)
        return;
    Handle.reset();

    // An unchanged listing stays as it is: its current entry, selection and scroll position
    // are the operator's. Its entries are already filtered by the filter's last change.
    if (IsShown(Entries))
        return;

    QSet<QString> Selected;
    for (const QListWidgetItem* Item : AssetBrowserList->selectedItems())
        Selected.insert(Item->text());
    AssetBrowserList->clear();

    const QIcon FolderIcon(QStringLiteral(":icons/folder.png"));
    const QString Filter = FilterBox->text();
    const QAbstractItemModel* Model = AssetBrowserList->model();
    QItemSelection Reselect;
    int RunStart = -1; // first row of the selected rows that end just before the row at hand
    const auto EndRun = [&](int Row) {
        if (RunStart >= 0)
            Reselect.select(Model->index(RunStart, 0), Model->index(Row - 1, 0));
        RunStart = -1;
    };
    const int Count = static_cast<int>(Entries.size());
    for (int Row = 0; Row < Count; ++Row)
    {
        const Vorlan::ExternalAsset& E = Entries[Row];
        // Made outside the list and then added: an item made in the list is looked up among
        // all the items before it.
        auto* Item = new QListWidgetItem(FromUnit(E.Filename), nullptr, ItemTypeOf(E));
        if (E.IsDirectory)
            Item->setIcon(FolderIcon);
        AssetBrowserList->addItem(Item);
        if (!Matches(Item->text(), Filter))
            AssetBrowserList->setRowHidden(Row, true);
        if (!Selected.contains(Item->text()))
            EndRun(Row);
        else if (RunStart < 0)
            RunStart = Row;
    }
    EndRun(Count);
    // One step for the whole selection, however many entries it holds.
    if (!Reselect.isEmpty())
        AssetBrowserList->selectionModel()->select(Reselect, QItemSelectionModel::Select);
    ShownEntries = std::move(Entries);
}

void AssetBrowser::OnFilterChanged(const QString& NewFilter)
{
    for (int Row = 0; Row < AssetBrowserList->count(); ++Row)
    {
        QListWidgetItem* Item = AssetBrowserList->item(Row);
        const bool Match = Matches(Item->text(), NewFilter);
        std::cout << "Item " << ToUnit(Item->text()) << (Match ? "true" : "false") << std::endl;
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
        CurProgressAssets.insert(ToUnit(Item->text()));
        const std::string Path = ToUnit(FullPathOf(Item));
        std::cout << "Ingesting asset at \"" << Path << "\"." << std::endl;
        if (Handle->GetSession()->InstallAsset(Path) != Vorlan::VORLAN_STATUS_OK)
            std::cerr << "Error ingesting asset " << Path << std::endl;
    }
}

void AssetBrowser::UpdateIngestProgress(const std::vector<Vorlan::Asset>& Assets)
{
    uint64_t TotalBytes = 0;
    uint64_t CopiedBytes = 0;
    bool StillIngesting = false;
    for (const Vorlan::Asset& A : Assets)
    {
        if (!CurProgressAssets.count(StripPathFromFilename(A.FullPath)))
            continue;
        TotalBytes += static_cast<uint64_t>(A.TotalSize);
        CopiedBytes += static_cast<uint64_t>(A.CurrentSize);
        StillIngesting = StillIngesting || A.Status == Vorlan::VORLAN_ASSETSTATE_INGESTING;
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
    // A copy cut short (the unit rebooted, the asset is in error) never reaches 100.
    const bool Done = CompletionPercent == 100 || CompletionPercent == -1 || !StillIngesting;
    if (Done)
        CurProgressAssets.clear();
    IngestProgressBar->setVisible(!Done);
}

void AssetBrowser::OnCloseClicked()
{
    hide();
}
