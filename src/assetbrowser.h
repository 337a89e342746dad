// The "Select Assets" window: browses one unit's drives and folders and reports the files
// chosen in it as full paths on the unit; it also installs them and follows their ingest.
#pragma once

#include "include/libvorlan.h"
#include "ui_assetbrowser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <unordered_set>
#include <vector>

class QListWidgetItem;

// Item types of the file list's entries.
enum class BrowserItemType : int
{
    INVALID = 0,
    FOLDER = 1000, // double click enters it
    ASSET = 1001,  // only these are chosen or installed
    MAXVALUE = 1001
};

class AssetBrowser : public QWidget, public Ui::AssetBrowserUI
{
    Q_OBJECT

public:
    // With InternalMode the browser opens in the folder \Assets.
    AssetBrowser(const std::string& GUID, bool InternalMode);
    ~AssetBrowser() override;

    // The full paths of the selected files, as ItemsChosen carries them.
    QStringList GetSelectedPaths();

signals:
    void ItemsChosen(QStringList SelectedAssets);

public slots:
    void RefreshDrives();
    void RefreshAll();
    void UpdateAssetsList();
    void UpdateIngestProgress(const std::vector<Vorlan::Asset>& Assets);
    void PerformImport();

private slots:
    void OnCloseClicked();
    void OnUpClicked();
    void OnItemDoubleClicked(QListWidgetItem* Item);
    void OnSelectClicked();
    void OnFilterChanged(const QString& NewFilter);

private:
    bool IsValidDrive(const std::string& Mountpoint);
    QStringList ShownDrives() const;
    // Whether the list shows exactly these entries (names and kinds), in this order.
    bool IsShown(const std::vector<Vorlan::ExternalAsset>& Entries) const;
    // Selected file entries, in the order the list reports its selection.
    QList<QListWidgetItem*> SelectedAssetItems() const;
    QString FullPathOf(const QListWidgetItem* Item) const;

    std::unordered_set<std::string> CurProgressAssets; // file names of the current ingest batch
    std::string GUID;
    bool InternalMode;
    // The entries of the last listing, as the list shows them; tells an unchanged listing
    // without going through the list's items.
    std::vector<Vorlan::ExternalAsset> ShownEntries;
};
