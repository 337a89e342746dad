// The control view of one connected unit, shown as one tab of the main window.
#pragma once

#include "include/libvorlan.h"
#include "metadata_cache.h"
#include "sessionmanager.h"
#include "ui_assetsloadingdialog.h"
#include "ui_vorlanview.h"

#include <QHash>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QList>
#include <QPixmap>
#include <QStaticText>
#include <QTime>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class AssetBrowser;
class PlayHeadWidget;
class PresetBuilder;
namespace Simulator
{
class SimulatorWidget;
}
class QSlider;
class QTreeWidgetItem;

// Gives every row of the preset table the same fixed height.
class PresetTreeDelegate : public QItemDelegate
{
public:
    explicit PresetTreeDelegate(QTreeWidget* Parent);
    ~PresetTreeDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    void drawDisplay(QPainter* Painter, const QStyleOptionViewItem& Option, const QRect& Rect,
                     const QString& Text) const override;

private:
    // A cell's size follows from its text and decoration size alone, for one font and layout.
    struct CellKey
    {
        QString Text;
        QSize Decoration;
        bool operator==(const CellKey& Other) const { return Text == Other.Text && Decoration == Other.Decoration; }
        friend uint qHash(const CellKey& Key, uint Seed = 0)
        {
            return qHash(Key.Text, Seed) ^ uint(Key.Decoration.width() * 4099 + Key.Decoration.height());
        }
    };

    // True when the cached sizes were measured with Option's font and layout (they are dropped if not).
    bool CacheFits(const QStyleOptionViewItem& Option) const;

    QTreeWidget* Parent;
    // The header measures every cell of each column that fits its contents whenever the table
    // changes, so the base delegate's sizes are kept, by text and decoration.
    mutable QHash<CellKey, QSize> Sizes;
    mutable QFont SizesFont;
    mutable QStyleOptionViewItem::Position SizesDecorationPosition = QStyleOptionViewItem::Left;
    mutable QStyleOptionViewItem::ViewItemFeatures SizesFeatures;
    mutable const QStyle* SizesStyle = nullptr;
    // Every repaint of the table lays out each visible text again; a plain one-line text that
    // fits its cell is laid out once and kept, for the font it was laid out in.
    mutable QHash<QString, QStaticText> LaidOut;
    mutable QFont LaidOutFont;
};

// Measures the cells of the asset table as the styled delegate does, keeping the sizes by
// text and look: the header measures every cell of each column that fits its contents
// whenever rows come, go or change, and with a style sheet each measure costs a layout.
class AssetTreeDelegate : public QStyledItemDelegate
{
public:
    explicit AssetTreeDelegate(QObject* Parent);
    ~AssetTreeDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    struct CellKey
    {
        QString Text;
        bool NoText; // no display data at all, which the base delegate tells from an empty text
        QStyle::State State;
        QStyleOptionViewItem::ViewItemFeatures Features;
        QStyleOptionViewItem::ViewItemPosition Position;
        Qt::Alignment Alignment;
        bool operator==(const CellKey& Other) const
        {
            return Text == Other.Text && NoText == Other.NoText && State == Other.State && Features == Other.Features &&
                   Position == Other.Position && Alignment == Other.Alignment;
        }
        friend uint qHash(const CellKey& Key, uint Seed = 0)
        {
            return qHash(Key.Text, Seed) ^ uint(Key.NoText) ^ uint(Key.State) ^ (uint(Key.Features) << 8) ^ (uint(Key.Position) << 16) ^
                   (uint(Key.Alignment) << 20);
        }
    };

    mutable QHash<CellKey, QSize> Sizes;
    // The sizes hold for one font, style and elide mode; they are dropped when these change.
    mutable QFont SizesFont;
    mutable const QStyle* SizesStyle = nullptr;
    mutable Qt::TextElideMode SizesElide = Qt::ElideRight;
};

// Progress window of the initial metadata scan; lives only while the scan runs.
class AssetsLoadingDialog : public QWidget, public Ui::AssetsLoadingDialogUI
{
    Q_OBJECT

public:
    AssetsLoadingDialog();
    ~AssetsLoadingDialog() override;

    void SetTotal(uint32_t TotalAssets);
    void Increment();
    void UpdateProgress();

private:
    uint32_t TotalAssets = 0;
    uint32_t Completed = 0;
};

class VorlanView : public QWidget, public Ui::VorlanViewUI
{
    Q_OBJECT

public:
    enum class PresetColumn : uint8_t
    {
        INVALID = 0,
        STATUS = 1,
        PK = 2,
        NAME = 3,
        NOTES = 4,
        TIME = 5,
        TRT = 6,
        LOOP = 7,
        LINK = 8,
        MAX = 9
    };

    enum class AssetColumn : uint8_t
    {
        INVALID = 0,
        NAME = 1,
        STATUS = 2,
        FOLDER = 3,
        TRT = 4,
        SIZE = 5,
        DIMENSIONS = 6,
        CODEC = 7,
        ABITRATE = 8,
        ACHANNELS = 9,
        MAX = 10
    };

    enum class GotosColumn : uint8_t
    {
        INVALID = 0,
        INDEX = 1,
        GOBUTTON = 2,
        NAME = 3,
        POSITION = 4,
        MAX = 5
    };

    enum class CountdownsColumn : uint8_t
    {
        INVALID = 0,
        INDEX = 1,
        NAME = 2,
        POSITION = 3,
        REMAINING = 4,
        MAX = 5
    };

    // One bit per state-event type: type t is bit 1 << (t - 1).
    enum class ViewUpdateFlags : uint32_t
    {
        INVALID = 0,
        PRESETS = 1,
        PSTATES = 2,
        ASSETS = 4,
        HWSTATE = 8,
        TIMECODE = 16,
        MINVALUE = 1,
        MAXVALUE = 16
    };

    VorlanView(const std::string& GUID, const std::string& IP);
    ~VorlanView() override;

    std::string GetGUID() const;
    // Empty when the registry holds no session for this unit.
    SessionHandle GetSessionHandle() const;

    static int PresetColumnTypeToIndex(PresetColumn Column);
    static int AssetColumnTypeToIndex(AssetColumn Column);
    static int GotosColumnTypeToIndex(GotosColumn Column);
    static int CountdownsColumnTypeToIndex(CountdownsColumn Column);

    // State events; may run on a thread of the device library.
    static void OnStateEvent(Vorlan::StateEventType EType, void* View_);
    void SetViewUpdateFlag(Vorlan::StateEventType EventFlag);
    void ClearViewUpdateFlag(Vorlan::StateEventType EventFlag);
    // From now on state events change nothing here, even while the session that
    // delivers them still lives (a closed view waits for its operations to end).
    void WithdrawStateEvents();

    // Preset table
    void AcceptPresets(std::vector<Vorlan::Preset> Presets);
    void AcceptPresetStates();
    // Sess may be null: a handle is then taken for the call.
    std::unique_ptr<Vorlan::Preset> GetSelectedPreset(Vorlan::Session* Sess);
    std::unordered_map<int, Vorlan::Preset> GetSelectedPresets(Vorlan::Session* Sess);
    static QPixmap GetIconForPreset(const Vorlan::PresetState& PState);

    // Time codes and remaining time
    static QString RemainingTimeToColor(int32_t Time);
    // Keyed by preset number, the key naming the table row.
    void AcceptTimeCodes(const std::unordered_map<int, Vorlan::TimeCode>& Timecodes);

    // Assets panel
    void AcceptAssets(const std::vector<Vorlan::Asset>& Assets);
    // Fills the metadata cache once, behind a progress window.
    void InitialAssetScan();

    // A drag in the preset table ends with its drag object leaving the table: the new row order is sent then.
    bool eventFilter(QObject* Obj, QEvent* Event) override;

    // Marks a nested event loop that the view runs (a menu, a dialog) for as long as it lives.
    class NestedLoopGuard
    {
    public:
        explicit NestedLoopGuard(VorlanView& View);
        ~NestedLoopGuard();
        NestedLoopGuard(const NestedLoopGuard&) = delete;
        NestedLoopGuard& operator=(const NestedLoopGuard&) = delete;

    private:
        VorlanView& View;
    };
    // True while the view runs a nested event loop of its own (a menu, a dialog, a drag in its
    // preset table): whatever closes the view meanwhile, it is destroyed only afterwards.
    bool InNestedLoop() const;

public slots:
    // Preset commands
    void ToggleCreatePreset();
    void EditSelectedPreset();
    void CloneSelectedPresets();
    void DeleteSelectedPresets();

private slots:
    void ProcessViewUpdateFlags();
    void UpdateStatus();
    void CheckConnection();
    void OnPresetSelected();
    // Gotos and countdowns
    void OnGotoChanged(QTreeWidgetItem* I, int Col);
    void OnCountdownChanged(QTreeWidgetItem* I, int Col);
    void OnDelGotoClicked();
    void OnDelCountdownClicked();
    // Transport and seeking
    void OnScrubMoved(int32_t Value);
    void OnTrimStartMoved(int32_t Value);
    void OnTrimEndMoved(int32_t Value);
    void OnDirectSeek();
    void OnTakePressed();
    void OnEndPressed();
    void OnPausePressed();
    void OnGoto30Pressed();
    void OnGoto10Pressed();
    void OnSetInPointClicked();
    void OnSetOutPointClicked();
    void OnResetTrimClicked();
    void OnSeekKey(bool Right);
    void OnEnterKeyPressed();
    void OnAssetToggleClicked();
    void OnAssetImportClicked();
    void OnAssetDeleteClicked();
    // Preset commands and reordering
    void OnCreatorDone();
    void OnPresetRightClick(QPoint Loc);
    void RebuildTabOrderings();
    // A pane of the read-only simulator changed the placement on the canvas with CanvasIndex.
    void OnSizingChanged(uint32_t CanvasIndex);

private:
    // Keep: bits that stay pending for a later pass.
    ViewUpdateFlags PopViewUpdateFlags(uint32_t Keep = 0);
    // A button held on the preset table, or a drag from it still running.
    bool PresetTableHeld() const;
    bool PresetTableDragRunning() const;

    std::unordered_map<int, Vorlan::PresetState> GetPresetStates(Vorlan::Session* Sess);
    std::unique_ptr<Vorlan::Preset> LookupPreset(Vorlan::Session* Sess, int PK);
    // Takes the unit's handle into Handle, which the caller keeps while it uses the preset.
    std::unique_ptr<Vorlan::Preset> GetSelectedPresetWithHandle(std::unique_ptr<SessionHandle>& Handle);
    // Takes the unit's handle into Handle and reads its presets; the session, or nullptr when either fails.
    Vorlan::Session* ReadPresetsWithHandle(std::unique_ptr<SessionHandle>& Handle, std::vector<Vorlan::Preset>& Presets);
    std::unique_ptr<Vorlan::PresetState> LookupPresetState(Vorlan::Session* Sess, int PK);
    QTreeWidgetItem* LookupPresetItem(int PK);
    // Sets the time cell of a preset row, telling the header only when the text takes another width.
    void SetPresetTimeCell(QTreeWidgetItem* Row, const QString& Color, const QString& Text);
    void SetSeekBoxTime(const QString& Color, const QString& Text);
    QTreeWidgetItem* GetSelectedPresetItem();
    QList<QTreeWidgetItem*> GetSelectedPresetItems();
    void UpdatePresetLabels(const Vorlan::Preset& P);
    void UpdateAssetsLabel(const std::vector<Vorlan::Asset>& Assets);

    // Assets panel: an asset row and what it was built from.
    struct AssetRow
    {
        Vorlan::Asset Source;
        bool HasMetadata = false;
    };
    QStringList AssetRowTexts(const Vorlan::Asset& A, bool& HasMetadata);
    static bool AssetRowIsCurrent(const AssetRow& Row, const Vorlan::Asset& A);
    void RebuildAssetRows(const std::vector<Vorlan::Asset>& Assets);
    // Rewrites the row at Index when A changed what it shows.
    void UpdateAssetRow(int Index, const Vorlan::Asset& A);
    // Writes only the rows of assets that came, went or changed; false (nothing done) when
    // building the table anew is needed or cheaper.
    bool UpdateAssetRows(const std::vector<Vorlan::Asset>& Assets);
    void RefreshSelectedPreset(QTreeWidgetItem* Row, const Vorlan::Preset& P, const Vorlan::PresetState& S, bool Kept);
    // Whether the table's only selection is the row at Index, as a choice of it leaves it, and its current row too.
    bool ShowsOnlyRow(int Index) const;
    // A preset row holds the key of what it shows under this role, on its status cell; Icon is
    // 0 for none, 1 playing, 2 paused.
    static constexpr int PresetRowKeyRole = Qt::UserRole + 1;
    static QByteArray PresetRowKey(const Vorlan::Preset& P, int64_t In, const Vorlan::Preset* Linked, int Icon);
    bool PresetRowShows(const QTreeWidgetItem* Row, const QByteArray& Key) const;
    // Gives the preset row at Index the texts, key and icon (for state S) that a new row would have.
    void RewritePresetRow(int Index, const QStringList& Texts, const QByteArray& Key, const Vorlan::PresetState& S);
    // Ascending by the place in tab CurPresetTab, as the table lists them.
    void SortForTab(std::vector<Vorlan::Preset>& Presets) const;
    // True while the view is a page that its window does not show: its preset table need not follow the unit.
    bool PresetTableDeferred() const;
    // What a rebuild of a deferred table still does: the builder gets the presets; the table is marked stale.
    void DeferPresets(std::vector<Vorlan::Preset> Presets);

    // Gotos and countdowns
    void UpdateGCs(const Vorlan::Preset& P, const Vorlan::PresetState& PState);
    void UpdateCountdowns(const Vorlan::Preset& P, const Vorlan::PresetState& PState, const Vorlan::TimeCode& TC);
    void OnNewGCClicked(bool IsCountdown);
    void OnGotoTriggered(int32_t PK, int32_t Time);
    using MarkMap = std::unordered_map<int32_t, Vorlan::PresetMark> Vorlan::Preset::*;
    using RenameMethod = Vorlan::StatusCode (Vorlan::Session::*)(int32_t, int32_t, const std::string&);
    using DeleteMethod = Vorlan::StatusCode (Vorlan::Session::*)(int32_t, int32_t);
    // Sends a changed name cell of a mark table; a refused rename puts the old name back.
    void RenameMark(QTreeWidgetItem* I, int Col, int IndexColumn, int NameColumn, MarkMap Marks, RenameMethod Rename);
    void DeleteSelectedMarks(QTreeWidget* Table, int IndexColumn, MarkMap Marks, DeleteMethod Delete);

    // Transport and seeking
    using TransportMethod = Vorlan::StatusCode (Vorlan::Session::*)(int32_t);
    void SendToSelectedPresets(TransportMethod Method);
    QTime GetSeekBoxTime() const;
    void SeekToOutOffset(int32_t Offset);
    // True when a mark's name editor had the keyboard: the key committed the edit instead.
    bool CommitMarkEdit();

    // Time codes and remaining time
    void SetBaseTRT(Vorlan::Session* Sess, int32_t PK);
    void ShowBaseTimes(const Vorlan::Preset& P, const Vorlan::PresetState& S);

    // Audio and video levels
    void SetVolSliders(const Vorlan::Preset& P);
    void OnVolSliderMoved(int NewValue, QSlider* Us);
    void SetVideoSliderPlayers(const Vorlan::Preset& P);
    void UpdateVideoSliders(const Vorlan::Preset& P);
    void OnVideoSliderChanged(float NewValue, float Vorlan::PinnedAsset::*Member);

    MetadataCache MDCache;
    std::string GUID;
    std::string IP;
    std::unique_ptr<AssetBrowser> BrowserDialog;
    std::unique_ptr<PresetBuilder> PresetDialog;
    // Read-only; shows the unit's selected preset from copies that it owns.
    ::Simulator::SimulatorWidget* Simulator = nullptr;
    PlayHeadWidget* ScrubBar = nullptr;
    std::unique_ptr<PresetTreeDelegate> PresetTreeDelegateObj;
    std::mutex FlagMutex;
    ViewUpdateFlags UpdateFlags = ViewUpdateFlags::INVALID;
    bool EventsWithdrawn = false; // guarded by FlagMutex
    int32_t CurPresetTab = 0;
    bool AssetViewExpanded = false;
    // The unit's presets changed while the table was deferred; the first tick with the view shown rebuilds it.
    bool PresetTableStale = false;
    // Set while a rebuild puts the unit's selected preset on show.
    bool ShowingUnitSelection = false;
    // The icon that the status label shows a scaled copy of.
    qint64 StatusIconKey = -1;
    // A mouse button went down on the preset table's rows and has not come up there yet.
    bool PresetTablePressed = false;
    int NestedLoops = 0;

    // The preset table's rows by their number text, first row of each; rebuilt on the first
    // look-up after the table's rows or number texts change.
    QHash<QString, QTreeWidgetItem*> PresetRows;
    bool PresetRowsValid = false;

    // The asset table's rows in order, with the asset each was built from.
    std::vector<AssetRow> AssetRows;

    static const std::unordered_map<PresetColumn, std::string> PresetFieldNames;
    static const std::unordered_map<AssetColumn, std::string> AssetFieldNames;
    static const std::unordered_map<GotosColumn, std::string> GotosFieldNames;
    static const std::unordered_map<CountdownsColumn, std::string> CountdownsFieldNames;
    static const int AssetNameColumnWidth = 256;

    // Context of the connections that a widget's own teardown can fire (a focused seek box
    // finishing its edit, an open name editor committing): it goes with the members, before
    // the QWidget base destroys the children, so those signals never reach a half-destroyed view.
    QObject TeardownGuard;
};
