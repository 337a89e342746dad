// Benchmark of the unit view's hot paths, each against a floor where one is meaningful: the
// bare toolkit (and the device reads) doing the same work in the same run. Runs the program's
// own classes against simulated units on the manual clock; start it under the offscreen
// platform (see the README).
//
//   B1  full rebuild of the preset table, against a bare QTreeWidget with the same rows,
//       texts and header resize modes
//   B2  one refresh tick with time codes pending, against the tick's device reads plus the
//       same cell changes in a bare tree whose columns do not re-measure
//   B3  the initial metadata scan, against the same metadata reads without the window
//   B4  the longest gap between event-loop iterations in a run of four units, all tabs open,
//       the tab switched every second; the worst of the runs counts
//   B5  a click on another preset row, and the refresh that follows, the clicked preset with
//       4 canvases, against a click in the bare tree plus the reads, then B1's floor
//   B6  the same with 15 canvases
//   B7  the drop of a dragged row, and the refresh that follows, at three table sizes, against
//       the same row move in B2's bare tree plus the reads and one update per preset, then
//       B1's floor
//   B8  opening the preset builder on the selected preset (4 canvases) with its Edit button,
//       on a unit with 10000 assets, against the reads it needs with one asset-list read;
//       also the asset-list reads per open
//   B9  a shown asset browser listing a folder, at three sizes, against the folder read and
//       a bare QListWidget taking the same entries
//   B10 a hidden asset browser's periodic refresh, its list unchanged, against its reads
//   B11 the longest gap between event-loop iterations while one asset is imported into a
//       unit with 10000 assets, from the view's import browser to the end of the ingest
//
// Every timed figure is the median of several rounds (after one warm-up round); the times
// are wall-clock milliseconds, of GUI-thread work. A figure at several sizes also prints how
// it grows; it counts as linear when each tenfold size costs at most 15 times as much. For
// instruction counts run one figure under callgrind and collect only the timed calls, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimeViewUpdate*'
//       build/normal/bin/vorlanbench --only B2 --rounds 3
// A benchmark is not a test: it reports, and fails only when it cannot run.
#include "assetbrowser.h"
#include "common.h"
#include "mainwindow.h"
#include "presetbuilder.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "vorlanview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace
{

struct Options
{
    int Rounds = 7;
    int RebuildPresets = 1000;
    std::vector<int> TickSizes = {100, 1000, 5000};
    int ScanAssets = 5000;
    int LongUnits = 4;
    int LongPresets = 200;
    int LongSeconds = 60;
    int LongRounds = 3;
    int ClickPresets = 1000;
    std::vector<int> DropSizes = {100, 1000, 10000};
    int BuilderAssets = 10000;
    std::vector<int> BrowserSizes = {100, 1000, 10000};
    int HiddenEntries = 10000;
    int ImportAssets = 10000;
    int ImportRounds = 3;
    int ImportSpeed = 1; // simulated ms per wall-clock ms
    bool WarmUp = true;
    QStringList Only;

    bool Runs(const char* Figure) const { return Only.isEmpty() || Only.contains(Figure, Qt::CaseInsensitive); }
};

// One line of the report.
struct Figure
{
    QString Name;
    double View = 0;  // in Unit
    double Floor = 0; // in Unit; 0 when the figure has no floor
    double Max = 0;   // goal on the view's own figure; 0 for none
    double MaxRatio = 0; // goal on view / floor; 0 for none
    bool Judged = true;  // the goals hold for the sizes the figure defines, not for others
    QString Unit = "ms";
    int Decimals = 2;
    QString Note; // printed on a line of its own below
    bool Growth = false; // a line on how another figure grows with its size
    bool Linear = true;
};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t Mid = Values.size() / 2;
    return Values.size() % 2 ? Values[Mid] : (Values[Mid - 1] + Values[Mid]) / 2;
}

// Lets posted work (delayed layouts, header resizes, paints) run, so a timing covers
// everything that its call left for the event loop.
void Settle()
{
    for (int Pass = 0; Pass < 3; ++Pass)
        QCoreApplication::processEvents();
}

[[noreturn]] void CannotRun(const std::string& Why)
{
    std::cerr << "vorlanbench: " << Why << std::endl;
    std::exit(1);
}

// The program's own debug lines would only measure the terminal.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int C) override { return traits_type::not_eof(C); }
};

// Units, presets and assets, laid out as on a unit in use

constexpr int64_t MiB = int64_t(1) << 20;
constexpr int64_t GiB = MiB << 10;

const char* const Words[] = {"Opening", "Walk-in loop", "Sponsor reel", "Countdown", "Keynote backdrop",
                             "Panel A", "Break", "Interlude with strings", "Awards", "Finale", "Credits",
                             "Logo sting", "House lights", "Speaker intro: the long version"};

std::string UnitIP(int Number)
{
    return "127.30.0." + std::to_string(10 + Number);
}

std::string UnitGUID(int Number)
{
    return "{bench-unit-" + std::to_string(Number) + "}";
}

std::string ClipPath(int Number)
{
    return "C:\\Assets\\clip-" + std::to_string(Number) + ".mov";
}

// The files on the external drive that an import takes, in E:\Media.
const char* const MediaFolder = "\\Media";
constexpr int MediaFiles = 12;

std::string MediaFile(int Number)
{
    return "Show-" + std::to_string(100 + Number) + ".mov";
}

Vorlan::Asset MakeAsset(const std::string& FullPath, const std::string& Round)
{
    Vorlan::Asset A;
    A.FullPath = FullPath;
    A.Checksum = "sum-" + Round + FullPath;
    A.TotalSize = A.CurrentSize = int64_t(700) << 20;
    A.LastModified = 1718000000;
    A.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    return A;
}

Vorlan::AssetMetadata MakeMetadata(const std::string& FullPath, int DurationMS)
{
    Vorlan::AssetMetadata M;
    M.FilePath = FullPath;
    M.ContainerFormat = "QuickTime / MOV";
    M.VideoFormat = "ProRes 422 HQ";
    M.AudioFormat = "PCM S24LE";
    M.Resolution.Width = 1920;
    M.Resolution.Height = 1080;
    M.FPS = 25;
    M.ASampleRate = 48000;
    M.AChannels = 2;
    M.Duration = DurationMS;
    return M;
}

// Clips of 30 s and more: the playing presets loop on them, so their remaining times run
// through every colour.
int ClipDuration(int Number)
{
    return 30000 + 7000 * (Number % 13);
}

Vorlan::Size2D FullHD()
{
    Vorlan::Size2D Size;
    Size.Width = 1920;
    Size.Height = 1080;
    return Size;
}

// A one-output HD canvas with Clip scaled into it, as the builder places a chosen asset.
Vorlan::CanvasInfo MakeCanvas(uint32_t Index, const std::string& Clip)
{
    Vorlan::CanvasInfo C;
    C.Index = Index;
    C.CanvasCfg.Orientation = Vorlan::CanvasOrientation(Vorlan::CanvasOrientationEnum::Single);
    C.CanvasCfg.Dimensions = FullHD();
    C.CanvasCfg.NumOutputs = 1;
    C.SinkTypes = Vorlan::VORLAN_SINK_KONA;
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Clip, FullHD(), C);
    return C;
}

// Pool: how many clips the presets play, the first assets of the unit.
int ClipPool(int Assets)
{
    return std::max(1, std::min(Assets, 24));
}

// Count canvases for preset PK, each on its own clip of the pool.
void SetCanvases(Vorlan::Preset& P, int Count, int Pool)
{
    P.Canvases.clear();
    for (int I = 0; I < Count; ++I)
        P.Canvases.push_back(MakeCanvas(static_cast<uint32_t>(I), ClipPath((P.PK - 1 + I) % Pool)));
}

Vorlan::Preset* FindPreset(VorlanSim::UnitConfig& Unit, int32_t PK)
{
    for (Vorlan::Preset& P : Unit.Presets)
        if (P.PK == PK)
            return &P;
    CannotRun("the bench unit has no preset " + std::to_string(PK));
}

// The unit's own drive with the asset folder, and an external one with media to import.
std::vector<VorlanSim::DriveConfig> BenchDrives()
{
    VorlanSim::DriveConfig Internal;
    Internal.Mountpoint = "C";
    Internal.Total = 4000 * GiB;
    Internal.Free = 2600 * GiB;
    Internal.Entries.push_back({"\\Assets", 0, true});
    VorlanSim::DriveConfig External;
    External.Mountpoint = "E";
    External.IsExternal = true;
    External.Total = 2000 * GiB;
    External.Free = 900 * GiB;
    for (int I = 0; I < MediaFiles; ++I)
        External.Entries.push_back({std::string(MediaFolder) + "\\" + MediaFile(I), 700 * MiB, false});
    return {Internal, External};
}

// A unit with Presets presets on a pool of clips, and Assets assets in all (at least the pool).
// Every preset shows its clip on one canvas; every seventh has marks.
VorlanSim::UnitConfig BenchUnit(int Number, int Presets, int Assets, const std::string& Round = "")
{
    VorlanSim::UnitConfig Unit;
    Unit.IP = UnitIP(Number);
    Unit.GUID = UnitGUID(Number);
    Unit.Nickname = "Bench " + std::to_string(Number);
    for (auto& Mode : Unit.HWState.Resolutions)
        Mode = Vorlan::VORLAN_RES_1080P;
    Unit.HWState.RefreshRate = Vorlan::VORLAN_REFRESH_25;
    Unit.Drives = BenchDrives();

    // The presets' clips have set lengths; the unit derives the other assets' metadata
    // from their names, as the simulated units do for any asset.
    const int Pool = ClipPool(Assets);
    for (int I = 0; I < std::max(Assets, Pool); ++I)
    {
        const std::string Path = ClipPath(I);
        Unit.Assets.push_back(MakeAsset(Path, Round));
        if (I < Pool)
            Unit.Metadata[Path] = MakeMetadata(Path, ClipDuration(I));
    }

    const int WordCount = static_cast<int>(sizeof(Words) / sizeof(Words[0]));
    int32_t MarkID = 1;
    for (int I = 0; I < Presets; ++I)
    {
        Vorlan::Preset P;
        P.PK = I + 1;
        P.Name = "Scene " + std::to_string(P.PK) + " - " + Words[I % WordCount];
        P.Notes = I % 3 ? "" : std::string("Cue ") + Words[(I * 7) % WordCount];
        P.Color = "#3a6ea5";
        P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, I);
        P.Loop = I % 4 == 0 ? -1 : I % 3;
        P.Link = I % 5 == 0 && I + 2 <= Presets ? P.PK + 1 : 0;
        P.OutPosition = I % 6 == 0 ? 2000 : 0;
        P.Volume = {50000, 50000};
        SetCanvases(P, 1, Pool);
        if (I % 7 == 0)
        {
            for (int32_t Time : {20000, 10000})
            {
                Vorlan::PresetMark M;
                M.ID = MarkID++;
                M.TimeMS = Time;
                M.Name = "Hit " + std::to_string(M.ID);
                P.Gotos[M.ID] = M;
            }
            Vorlan::PresetMark M;
            M.ID = MarkID++;
            M.TimeMS = 15000;
            M.Name = "Wrap up";
            P.Countdowns[M.ID] = M;
        }
        Unit.Presets.push_back(P);
    }
    return Unit;
}

// Rows spread over the table, the first of them the unit's selection. They leave out the top
// row, whose every change makes a bare tree measure its row height again, so that the floor
// is not raised by that.
std::vector<int32_t> PlayingPKs(int Presets, int Count)
{
    std::vector<int32_t> PKs;
    for (int I = 0; I < Count && I < Presets - 1; ++I)
        PKs.push_back(static_cast<int32_t>(2 + (static_cast<int64_t>(Presets - 2) * I) / std::max(1, Count - 1)));
    return PKs;
}

void LoopForever(VorlanSim::UnitConfig& Unit, const std::vector<int32_t>& PKs)
{
    for (Vorlan::Preset& P : Unit.Presets)
        if (std::find(PKs.begin(), PKs.end(), P.PK) != PKs.end())
            P.Loop = -1;
    if (!PKs.empty())
        Unit.SelectedPK = PKs.front();
}

// One unit on the LAN and the session registry with a session to it. No callback is
// registered: each figure sets the pending bits it measures.
class UnitRig
{
public:
    explicit UnitRig(const VorlanSim::UnitConfig& Unit) : GUID(Unit.GUID), IP(Unit.IP)
    {
        VorlanSim::SetLAN({Unit});
        Registry = std::make_unique<SessionManager>();
        const std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Unit.IP);
        if (!Handle || !Handle->GetSession())
            CannotRun("cannot reach the simulated unit at " + Unit.IP);
    }

    virtual ~UnitRig()
    {
        Registry.reset();
        VorlanSim::WaitForEvents();
    }

    UnitRig(const UnitRig&) = delete;
    UnitRig& operator=(const UnitRig&) = delete;

    std::unique_ptr<SessionHandle> Session() const { return Registry->GetSessionByGUID(GUID); }

    std::string GUID;
    std::string IP;
    std::unique_ptr<SessionManager> Registry;
};

// The unit and one view as the main window fills it, shown at a desk size.
class ViewRig : public UnitRig
{
public:
    explicit ViewRig(const VorlanSim::UnitConfig& Unit, bool Shown = true) : UnitRig(Unit)
    {
        View = std::make_unique<VorlanView>(Unit.GUID, Unit.IP);
        std::vector<Vorlan::Asset> Assets;
        Session()->GetSession()->GetAssets(Assets);
        View->AcceptAssets(Assets);
        View->AcceptPresetStates();
        if (Shown)
        {
            View->resize(1600, 1000);
            View->show();
        }
        Settle();
    }

    ~ViewRig() override { View.reset(); }

    void Take(const std::vector<int32_t>& PKs)
    {
        {
            const std::unique_ptr<SessionHandle> Handle = Session();
            for (int32_t PK : PKs)
                Handle->GetSession()->Take(PK);
        }
        View->AcceptPresetStates();
        Settle();
    }

    std::unique_ptr<VorlanView> View;
};

// The first row of a preset table that shows preset PK.
QTreeWidgetItem* PresetRow(const QTreeWidget& Table, int32_t PK)
{
    const int PKColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::PK);
    const QString Text = QString::number(PK);
    for (int Row = 0; Row < Table.topLevelItemCount(); ++Row)
        if (Table.topLevelItem(Row)->text(PKColumn) == Text)
            return Table.topLevelItem(Row);
    CannotRun("no row of preset " + std::to_string(PK));
}

// Where the operator clicks an item: the middle of the part of it on show, which must be
// its whole height (a row may be wider than the view).
QPoint ShownCentre(const QAbstractItemView& View, const QRect& Rect)
{
    const QRect Shown = Rect & View.viewport()->rect();
    if (Shown.isEmpty() || Shown.height() != Rect.height())
        CannotRun("an item to click is not on show");
    return Shown.center();
}

// Makes Window the active window with the keyboard in Focus, as the operator's click would.
void Activate(QWidget& Window, QWidget* Focus)
{
    Window.show();
    Window.activateWindow();
    if (!QTest::qWaitForWindowActive(&Window))
        CannotRun("a window does not become active");
    Focus->setFocus();
    Settle();
}

template <typename Widget> Widget* ShownTopLevel()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Found = qobject_cast<Widget*>(W); Found && Found->isVisible())
            return Found;
    return nullptr;
}

// A plain tree widget, with Qt's defaults, holding the rows that a view's preset table
// shows, alone in a window of the table's size. It is a child, as in the view: a tree that
// is itself the window painted nothing more once its updates were switched off and on.
// With Remeasure its header modes are the table's; without, every column that fits its
// contents keeps the table's width instead.
class BareTable
{
public:
    BareTable(const QTreeWidget& Model, bool Remeasure) : Tree(new QTreeWidget(&Window))
    {
        auto* Layout = new QVBoxLayout(&Window);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addWidget(Tree);
        Tree->setColumnCount(Model.columnCount());
        QStringList Labels;
        for (int Col = 0; Col < Model.columnCount(); ++Col)
            Labels << Model.headerItem()->text(Col);
        Tree->setHeaderLabels(Labels);
        for (int Col = 0; Col < Model.columnCount(); ++Col)
        {
            const QHeaderView::ResizeMode Mode = Model.header()->sectionResizeMode(Col);
            if (Remeasure || Mode != QHeaderView::ResizeToContents)
            {
                Tree->header()->setSectionResizeMode(Col, Mode);
                continue;
            }
            Tree->header()->setSectionResizeMode(Col, QHeaderView::Interactive);
            Tree->header()->resizeSection(Col, Model.header()->sectionSize(Col));
        }
        for (int Row = 0; Row < Model.topLevelItemCount(); ++Row)
        {
            const QTreeWidgetItem* Item = Model.topLevelItem(Row);
            QStringList Texts;
            for (int Col = 0; Col < Model.columnCount(); ++Col)
                Texts << Item->text(Col);
            Rows.push_back({Texts, Item->icon(0)});
        }
        Window.resize(Model.size());
        Window.show();
        Rebuild();
        Settle();
    }

    void Rebuild()
    {
        Tree->setUpdatesEnabled(false);
        Tree->clear();
        ByPK.clear();
        QList<QTreeWidgetItem*> Items;
        Items.reserve(static_cast<int>(Rows.size()));
        for (const RowData& Data : Rows)
        {
            auto* Item = new QTreeWidgetItem(Data.Texts);
            Item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
            Item->setFlags(Item->flags() & ~Qt::ItemIsDropEnabled);
            Item->setIcon(0, Data.Icon);
            Items << Item;
            ByPK.insert(Data.Texts.value(1).toInt(), Item);
        }
        Tree->addTopLevelItems(Items);
        QCoreApplication::processEvents();
        Tree->setUpdatesEnabled(true);
    }

    QTreeWidgetItem* Row(int PK) const { return ByPK.value(PK); }
    QTreeWidget& Table() const { return *Tree; }

    // What the tree's own drop does with an internal move.
    void Move(int From, int To) { Tree->insertTopLevelItem(To, Tree->takeTopLevelItem(From)); }

private:
    struct RowData
    {
        QStringList Texts;
        QIcon Icon;
    };
    QWidget Window;
    QTreeWidget* Tree;
    std::vector<RowData> Rows;
    QHash<int, QTreeWidgetItem*> ByPK;
};

// A plain list widget alone in a window of a browser list's size, laid out as that list is
// (item sizes, selection, view mode), and filled as a list of folder entries is best filled.
class BareList
{
public:
    explicit BareList(const QListWidget& Model) : List(new QListWidget(&Window))
    {
        auto* Layout = new QVBoxLayout(&Window);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addWidget(List);
        List->setUniformItemSizes(Model.uniformItemSizes());
        List->setSelectionMode(Model.selectionMode());
        List->setViewMode(Model.viewMode());
        Window.resize(Model.size());
        Window.show();
        Settle();
    }

    void Fill(const std::vector<Vorlan::ExternalAsset>& Entries)
    {
        List->clear();
        for (const Vorlan::ExternalAsset& E : Entries)
        {
            const auto Type = E.IsDirectory ? BrowserItemType::FOLDER : BrowserItemType::ASSET;
            // Made without the list and then added, so the model does not look for each item.
            auto* Item = new QListWidgetItem(QString::fromStdString(E.Filename), nullptr, static_cast<int>(Type));
            if (E.IsDirectory)
                Item->setIcon(FolderIcon);
            List->addItem(Item);
        }
    }

private:
    QWidget Window;
    QListWidget* List;
    const QIcon FolderIcon{QStringLiteral(":icons/folder.png")};
};

QString TimeText(int64_t MS)
{
    constexpr int64_t Day = 24LL * 60 * 60 * 1000;
    return QTime(0, 0).addMSecs(static_cast<int>(((MS % Day) + Day) % Day)).toString(QStringLiteral("hh:mm:ss"));
}

// The timed calls, kept out of line so that callgrind can collect exactly them.

Q_NEVER_INLINE double TimeViewRebuild(VorlanView& View, const std::vector<Vorlan::Preset>& Presets)
{
    const Clock::time_point Start = Clock::now();
    View.AcceptPresets(Presets);
    Settle();
    return MsSince(Start);
}

Q_NEVER_INLINE double TimeFloorRebuild(BareTable& Floor)
{
    const Clock::time_point Start = Clock::now();
    Floor.Rebuild();
    Settle();
    return MsSince(Start);
}

// The view's refresh loop handling a pending state event of Type, as its timer runs it.
Q_NEVER_INLINE double TimeViewUpdate(VorlanView& View, Vorlan::StateEventType Type)
{
    View.SetViewUpdateFlag(Type);
    const Clock::time_point Start = Clock::now();
    QMetaObject::invokeMethod(&View, "ProcessViewUpdateFlags", Qt::DirectConnection);
    Settle();
    return MsSince(Start);
}

// The reads that a time-code tick makes (the states and the time code of each playing
// preset, then the presets and states that the intake matches them with), and the same
// cell changes in the bare tree.
Q_NEVER_INLINE double TimeFloorTick(const ViewRig& Rig, BareTable& Floor)
{
    const Clock::time_point Start = Clock::now();
    {
        const std::unique_ptr<SessionHandle> Handle = Rig.Session();
        Vorlan::Session* Sess = Handle->GetSession();
        std::vector<Vorlan::PresetState> Playing;
        Sess->GetPresetStates(Playing);
        std::vector<Vorlan::TimeCode> Codes;
        for (const Vorlan::PresetState& S : Playing)
        {
            Vorlan::TimeCode TC;
            if (S.IsPlaying && Sess->GetTimeCode(TC, S.PK) == Vorlan::VORLAN_STATUS_OK)
                Codes.push_back(TC);
        }
        std::vector<Vorlan::Preset> Presets;
        Sess->GetPresets(Presets);
        std::vector<Vorlan::PresetState> States;
        Sess->GetPresetStates(States);
        QHash<int, const Vorlan::Preset*> ByPK;
        for (const Vorlan::Preset& P : Presets)
            ByPK.insert(P.PK, &P);

        const int TimeColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::TIME);
        for (const Vorlan::TimeCode& TC : Codes)
        {
            const Vorlan::Preset* P = ByPK.value(TC.PK);
            QTreeWidgetItem* Row = Floor.Row(TC.PK);
            if (!P || !Row)
                continue;
            const int64_t Remaining = static_cast<int64_t>(TC.Time) - P->OutPosition;
            Row->setForeground(TimeColumn, QBrush(QColor(VorlanView::RemainingTimeToColor(static_cast<int32_t>(Remaining)))));
            Row->setText(TimeColumn, TimeText(Remaining));
        }
    }
    Settle();
    return MsSince(Start);
}

Q_NEVER_INLINE double TimeViewScan(VorlanView& View)
{
    const Clock::time_point Start = Clock::now();
    View.InitialAssetScan();
    return MsSince(Start);
}

Q_NEVER_INLINE double TimeFloorScan(const UnitRig& Rig, MetadataCache& Cache)
{
    const Clock::time_point Start = Clock::now();
    const std::unique_ptr<SessionHandle> Handle = Rig.Session();
    std::vector<Vorlan::Asset> Assets;
    Handle->GetSession()->GetAssets(Assets);
    for (const Vorlan::Asset& A : Assets)
        Cache.LookupAsset(A);
    return MsSince(Start);
}

// A left click at At in Target, pressed and released, as the mouse gives it.
Q_NEVER_INLINE double TimeClick(QWidget* Target, QPoint At)
{
    const Clock::time_point Start = Clock::now();
    QTest::mouseClick(Target, Qt::LeftButton, Qt::NoModifier, At);
    Settle();
    return MsSince(Start);
}

// What a click on a preset row needs from the unit: the preset's state, the selection sent,
// the preset and states for its times; and the click in the bare tree.
Q_NEVER_INLINE double TimeFloorClick(const UnitRig& Rig, BareTable& Floor, int32_t PK)
{
    QTreeWidget& Tree = Floor.Table();
    const QPoint At = ShownCentre(Tree, Tree.visualItemRect(Floor.Row(PK)));
    const Clock::time_point Start = Clock::now();
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, At);
    {
        const std::unique_ptr<SessionHandle> Handle = Rig.Session();
        Vorlan::Session* Sess = Handle->GetSession();
        std::vector<Vorlan::PresetState> States;
        Sess->GetPresetStates(States);
        Sess->SelectPreset(PK);
        std::vector<Vorlan::Preset> Presets;
        Sess->GetPresets(Presets);
        Sess->GetPresetStates(States);
    }
    Settle();
    return MsSince(Start);
}

// A redraw's reads (presets and states) and B1's floor.
Q_NEVER_INLINE double TimeFloorRefresh(const UnitRig& Rig, BareTable& Floor)
{
    const Clock::time_point Start = Clock::now();
    {
        const std::unique_ptr<SessionHandle> Handle = Rig.Session();
        std::vector<Vorlan::Preset> Presets;
        Handle->GetSession()->GetPresets(Presets);
        std::vector<Vorlan::PresetState> States;
        Handle->GetSession()->GetPresetStates(States);
    }
    Floor.Rebuild();
    Settle();
    return MsSince(Start);
}

// The end of a drag of row From to row To of the view's preset table. The offscreen
// platform ends every drag at once without a drop, so this does what the table's own drop
// does with an internal move (the row taken out and put in at its new place), then what
// ends the drag: its drag object, a child of the table, goes. That reaches the view as it
// does after a real drop.
Q_NEVER_INLINE double TimeViewDrop(QTreeWidget& Table, int From, int To)
{
    const Clock::time_point Start = Clock::now();
    Table.insertTopLevelItem(To, Table.takeTopLevelItem(From));
    delete new QDrag(&Table);
    Settle();
    return MsSince(Start);
}

// The same row move in the bare tree, and what the unit needs to hear of a new order: the
// presets read, and each one sent with its place.
Q_NEVER_INLINE double TimeFloorDrop(const UnitRig& Rig, BareTable& Floor, int From, int To)
{
    const Clock::time_point Start = Clock::now();
    Floor.Move(From, To);
    {
        const std::unique_ptr<SessionHandle> Handle = Rig.Session();
        std::vector<Vorlan::Preset> Presets;
        Handle->GetSession()->GetPresets(Presets);
        for (const Vorlan::Preset& P : Presets)
            Handle->GetSession()->UpdatePreset(P);
    }
    Settle();
    return MsSince(Start);
}

// The operator presses the view's Edit button; the builder opens on the selected preset.
Q_NEVER_INLINE double TimeBuilderOpen(QPushButton* Edit)
{
    const Clock::time_point Start = Clock::now();
    QTest::mouseClick(Edit, Qt::LeftButton);
    Settle();
    return MsSince(Start);
}

// What the builder needs from the unit to show preset PK: the preset, the output modes, the
// asset list once and each canvas's asset's metadata.
Q_NEVER_INLINE double TimeFloorBuilderOpen(const UnitRig& Rig, int32_t PK)
{
    const Clock::time_point Start = Clock::now();
    const std::unique_ptr<SessionHandle> Handle = Rig.Session();
    Vorlan::Session* Sess = Handle->GetSession();
    std::vector<Vorlan::Preset> Presets;
    Sess->GetPresets(Presets);
    Vorlan::KonaHardwareState HW;
    Sess->GetKonaHardwareState(HW);
    std::vector<Vorlan::Asset> Assets;
    Sess->GetAssets(Assets);
    for (const Vorlan::Preset& P : Presets)
    {
        if (P.PK != PK)
            continue;
        for (const Vorlan::CanvasInfo& C : P.Canvases)
        {
            Vorlan::AssetMetadata M;
            if (!C.Assets.empty())
                Sess->ReadAssetMetadata(C.Assets.front().FullPath, M);
        }
    }
    return MsSince(Start);
}

// Return in the path box lists the folder it names.
Q_NEVER_INLINE double TimeBrowserList(AssetBrowser& Browser)
{
    const Clock::time_point Start = Clock::now();
    QTest::keyClick(Browser.PathChoice, Qt::Key_Return);
    Settle();
    return MsSince(Start);
}

Q_NEVER_INLINE double TimeFloorList(const UnitRig& Rig, BareList& Floor, const std::string& Drive,
                                    const std::string& Folder)
{
    const Clock::time_point Start = Clock::now();
    std::vector<Vorlan::ExternalAsset> Entries;
    Rig.Session()->GetSession()->GetDiskAssets(Entries, Drive, Folder);
    Floor.Fill(Entries);
    Settle();
    return MsSince(Start);
}

// The browser's own refresh timer going off.
Q_NEVER_INLINE double TimeRefreshTimer(QTimer* Timer)
{
    const Clock::time_point Start = Clock::now();
    QMetaObject::invokeMethod(Timer, "timeout", Qt::DirectConnection);
    Settle();
    return MsSince(Start);
}

// A browser's refresh reads the drives and the folder it shows.
Q_NEVER_INLINE double TimeFloorBrowserRefresh(const UnitRig& Rig, const std::string& Drive, const std::string& Folder)
{
    const Clock::time_point Start = Clock::now();
    const std::unique_ptr<SessionHandle> Handle = Rig.Session();
    std::vector<Vorlan::Drive> Drives;
    Handle->GetSession()->GetDrives(Drives);
    std::vector<Vorlan::ExternalAsset> Entries;
    Handle->GetSession()->GetDiskAssets(Entries, Drive, Folder);
    return MsSince(Start);
}

// Runs Body once to warm up (round 0) unless told not to, then Count times, and gives the
// median of each of its timings.
std::vector<double> Rounds(const Options& Opts, const std::function<std::vector<double>(int)>& Body)
{
    const int Count = Opts.Rounds;
    std::vector<std::vector<double>> Times;
    if (Opts.WarmUp)
        Body(0);
    for (int Round = 1; Round <= Count; ++Round)
    {
        const std::vector<double> These = Body(Round);
        Times.resize(These.size());
        for (size_t I = 0; I < These.size(); ++I)
            Times[I].push_back(These[I]);
    }
    std::vector<double> Medians;
    for (const std::vector<double>& Series : Times)
        Medians.push_back(Median(Series));
    return Medians;
}

Figure MakeFigure(const QString& Name, double View, double Floor, double Max = 0, bool Judged = true)
{
    Figure F;
    F.Name = Name;
    F.View = View;
    F.Floor = Floor;
    F.Max = Max;
    F.Judged = Judged;
    return F;
}

// The figures

std::vector<Figure> MeasureRebuild(const Options& Opts)
{
    const std::vector<int32_t> Playing = PlayingPKs(Opts.RebuildPresets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Opts.RebuildPresets, 24);
    LoopForever(Unit, Playing);
    ViewRig Rig(Unit);
    Rig.Take(Playing);

    std::vector<Vorlan::Preset> Presets;
    Rig.Session()->GetSession()->GetPresets(Presets);
    BareTable Floor(*Rig.View->PresetsView, true);

    const std::vector<double> Times = Rounds(Opts, [&](int) {
        const double View = TimeViewRebuild(*Rig.View, Presets);
        return std::vector<double>{View, TimeFloorRebuild(Floor)};
    });
    Figure F = MakeFigure(QString("B1 preset table rebuild, %1 presets").arg(Opts.RebuildPresets), Times[0], Times[1],
                          0, Opts.RebuildPresets == 1000);
    F.MaxRatio = 1.5;
    return {F};
}

std::vector<Figure> MeasureTick(const Options& Opts, int Presets)
{
    const std::vector<int32_t> Playing = PlayingPKs(Presets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Presets, 24);
    LoopForever(Unit, Playing);
    ViewRig Rig(Unit);
    Rig.Take(Playing);
    BareTable Floor(*Rig.View->PresetsView, false);

    const std::vector<double> Times = Rounds(Opts, [&](int) {
        // Far enough for every text to change, and on the loops for the colours to change. The
        // library's thread hands out the events of that time first, so that it takes no lock
        // from the timed reads.
        VorlanSim::Advance(2300);
        VorlanSim::WaitForEvents();
        const double View = TimeViewUpdate(*Rig.View, Vorlan::VORLAN_STATE_TIMECODE);
        return std::vector<double>{View, TimeFloorTick(Rig, Floor)};
    });
    Figure F = MakeFigure(QString("B2 refresh tick, %1 presets, 4 playing").arg(Presets), Times[0], Times[1],
                          Presets == 1000 ? 16.7 : 0, Presets == 100 || Presets == 1000 || Presets == 5000);
    F.MaxRatio = 2;
    return {F};
}

std::vector<Figure> MeasureScan(const Options& Opts)
{
    // The view is built on an empty unit; each round the assets come back with new
    // checksums, so the scan and the floor both read every one of them.
    ViewRig Rig(BenchUnit(1, 10, 0), false);
    MetadataCache FloorCache(Rig.GUID);
    const std::vector<double> Times = Rounds(Opts, [&](int Round) {
        VorlanSim::SetLAN({BenchUnit(1, 10, Opts.ScanAssets, std::to_string(Round) + "-")});
        const double View = TimeViewScan(*Rig.View);
        return std::vector<double>{View, TimeFloorScan(Rig, FloorCache)};
    });
    Figure F = MakeFigure(QString("B3 initial metadata scan, %1 assets").arg(Opts.ScanAssets), Times[0], Times[1],
                          1000, Opts.ScanAssets == 5000);
    F.MaxRatio = 2;
    return {F};
}

// The main window with a view of each unit, as the program opens them.
class WindowRig
{
public:
    explicit WindowRig(const std::vector<VorlanSim::UnitConfig>& Units)
    {
        VorlanSim::SetLAN(Units);
        Registry = std::make_unique<SessionManager>();
        Window = std::make_unique<MainWindow>();
        Window->resize(1600, 1000);
        Window->show();
        for (const VorlanSim::UnitConfig& Unit : Units)
        {
            const std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Unit.IP);
            if (!Handle || !Window->AddView(Handle->GetSession()))
                CannotRun("cannot open a view of " + Unit.IP);
        }
        Settle();
    }

    ~WindowRig()
    {
        Window.reset();
        Registry.reset();
        VorlanSim::WaitForEvents();
        Settle();
    }

    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    std::unique_ptr<SessionHandle> Session(const std::string& IP) const { return Registry->GetSessionByIP(IP); }

    // Runs the event loop for WallMS with the units' clock following the wall clock, Speed
    // simulated ms to the wall-clock ms, and gives the longest interval between two runs of
    // a 1 ms probe timer: the longest time the event loop (nested passes included) could
    // not serve an event. AtStart runs in the loop's first pass.
    double LongestGap(int64_t WallMS, int Speed, const std::function<void()>& AtStart = {})
    {
        QEventLoop Loop;
        QElapsedTimer Wall;
        Wall.start();
        int64_t Advanced = 0;
        QTimer ClockTimer;
        QObject::connect(&ClockTimer, &QTimer::timeout, [&] {
            const int64_t Now = Wall.elapsed();
            VorlanSim::Advance((Now - Advanced) * Speed);
            Advanced = Now;
        });
        ClockTimer.start(10);

        double Longest = 0;
        Clock::time_point Last = Clock::now();
        QTimer Probe;
        Probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Probe, &QTimer::timeout, [&] {
            Longest = std::max(Longest, MsSince(Last));
            Last = Clock::now();
        });
        Probe.start(1);

        if (AtStart)
            QTimer::singleShot(0, &Loop, AtStart);
        QTimer::singleShot(static_cast<int>(WallMS), &Loop, &QEventLoop::quit);
        Loop.exec();
        return Longest;
    }

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MainWindow> Window;
};

double LongRun(const Options& Opts)
{
    std::vector<VorlanSim::UnitConfig> Units;
    std::vector<std::vector<int32_t>> Playing;
    for (int Number = 1; Number <= Opts.LongUnits; ++Number)
    {
        // Two playing presets apart in the list, on clips of different length.
        Playing.push_back({static_cast<int32_t>(1 + Number), static_cast<int32_t>(Opts.LongPresets / 2 + Number)});
        Units.push_back(BenchUnit(Number, Opts.LongPresets, 50));
        LoopForever(Units.back(), Playing.back());
    }
    WindowRig Rig(Units);
    for (size_t I = 0; I < Units.size(); ++I)
    {
        const std::unique_ptr<SessionHandle> Handle = Rig.Session(Units[I].IP);
        for (int32_t PK : Playing[I])
            Handle->GetSession()->Take(PK);
    }
    Settle();

    QTimer TabTimer;
    QObject::connect(&TabTimer, &QTimer::timeout, [&] {
        QTabWidget* Tabs = Rig.Window->VorlanTabs;
        Tabs->setCurrentIndex((Tabs->currentIndex() + 1) % std::max(1, Tabs->count()));
    });
    TabTimer.start(1000);
    return Rig.LongestGap(int64_t(Opts.LongSeconds) * 1000, 1);
}

QString RunList(const std::vector<double>& Runs)
{
    QStringList Texts;
    for (double Run : Runs)
        Texts << QString::number(Run, 'f', 2);
    return "runs: " + Texts.join(", ");
}

// The longest of the runs: the goal holds for every one of them.
Figure Worst(const QString& Name, const std::vector<double>& Runs, bool Judged)
{
    Figure F = MakeFigure(Name, *std::max_element(Runs.begin(), Runs.end()), 0, 50, Judged);
    F.Note = RunList(Runs);
    return F;
}

std::vector<Figure> MeasureLongRun(const Options& Opts)
{
    std::vector<double> Gaps;
    for (int Round = 0; Round < std::max(1, Opts.LongRounds); ++Round)
        Gaps.push_back(LongRun(Opts));
    return {Worst(QString("B4 longest event-loop gap, %1 units x %2 presets, %3 s")
                      .arg(Opts.LongUnits)
                      .arg(Opts.LongPresets)
                      .arg(Opts.LongSeconds),
                  Gaps, Opts.LongUnits == 4 && Opts.LongPresets == 200 && Opts.LongSeconds == 60)};
}

// Two parts of one action and their sum, with the goal on the sum.
std::vector<Figure> Parts(const QString& Id, const QString& Size, const QString& First, const QString& Second,
                          const std::vector<double>& Times, double Max, bool Judged)
{
    return {MakeFigure(Id + " " + First + ", " + Size, Times[0], Times[1], 0, Judged),
            MakeFigure(Id + " " + Second + ", " + Size, Times[2], Times[3], 0, Judged),
            MakeFigure(Id + " both in all, " + Size, Times[4], Times[5], Max, Judged)};
}

// Clicks on the rows of presets 3 and 6 in turn, each with Canvases canvases, and times the
// click and the redraw that the unit's new selection causes.
std::vector<Figure> MeasureClick(const Options& Opts, const QString& Id, int Canvases, double Max)
{
    const int Presets = Opts.ClickPresets;
    const int32_t Targets[] = {3, 6};
    const std::vector<int32_t> Playing = PlayingPKs(Presets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Presets, 24);
    LoopForever(Unit, Playing);
    for (int32_t PK : Targets)
        SetCanvases(*FindPreset(Unit, PK), Canvases, ClipPool(24));
    Unit.SelectedPK = Targets[0];
    ViewRig Rig(Unit);
    Rig.Take(Playing);
    QTreeWidget& Table = *Rig.View->PresetsView;
    BareTable Floor(Table, true);

    const std::vector<double> Times = Rounds(Opts, [&](int) {
        const int32_t PK = VorlanSim::SelectedPK(Rig.IP) == Targets[0] ? Targets[1] : Targets[0];
        const QPoint At = ShownCentre(Table, Table.visualItemRect(PresetRow(Table, PK)));
        const double Click = TimeClick(Table.viewport(), At);
        VorlanSim::WaitForEvents();
        if (VorlanSim::SelectedPK(Rig.IP) != PK)
            CannotRun("the click did not select preset " + std::to_string(PK));
        const double FloorClick = TimeFloorClick(Rig, Floor, PK);
        const double Refresh = TimeViewUpdate(*Rig.View, Vorlan::VORLAN_STATE_PRESETSTATES);
        const double FloorRefresh = TimeFloorRefresh(Rig, Floor);
        return std::vector<double>{Click, FloorClick, Refresh, FloorRefresh, Click + Refresh, FloorClick + FloorRefresh};
    });
    return Parts(Id, QString("%1 presets, %2 canvases").arg(Presets).arg(Canvases), "click on another preset row",
                 "refresh after the click", Times, Max, Presets == 1000);
}

// Drags the selected preset's row between the second and the sixth place and times the drop
// and the redraw that the unit's changed presets cause.
std::vector<Figure> MeasureDrop(const Options& Opts, int Presets, std::vector<double>& Totals)
{
    const std::vector<int32_t> Playing = PlayingPKs(Presets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Presets, 24);
    LoopForever(Unit, Playing);
    ViewRig Rig(Unit);
    Rig.Take(Playing);
    QTreeWidget& Table = *Rig.View->PresetsView;
    // A move changes no cell, so the drop's floor does not measure its columns again; the
    // redraw's is B1's.
    BareTable MoveFloor(Table, false);
    BareTable Floor(Table, true);
    const int32_t Dragged = Unit.SelectedPK;

    const std::vector<double> Times = Rounds(Opts, [&](int) {
        const int From = Table.indexOfTopLevelItem(PresetRow(Table, Dragged));
        const int To = From == 1 ? 5 : 1;
        const double Drop = TimeViewDrop(Table, From, To);
        VorlanSim::WaitForEvents();
        if (Table.indexOfTopLevelItem(PresetRow(Table, Dragged)) != To)
            CannotRun("the drop did not move the row");
        const double FloorDrop = TimeFloorDrop(Rig, MoveFloor, From, To);
        VorlanSim::WaitForEvents();
        const double Refresh = TimeViewUpdate(*Rig.View, Vorlan::VORLAN_STATE_PRESETS);
        if (Table.indexOfTopLevelItem(PresetRow(Table, Dragged)) != To)
            CannotRun("the unit did not keep the new order");
        const double FloorRefresh = TimeFloorRefresh(Rig, Floor);
        return std::vector<double>{Drop, FloorDrop, Refresh, FloorRefresh, Drop + Refresh, FloorDrop + FloorRefresh};
    });
    Totals.push_back(Times[4]);
    return Parts("B7", QString("%1 presets").arg(Presets), "drop of a dragged row", "refresh after the drop", Times,
                 Presets == 1000 ? 33 : 0, Presets == 100 || Presets == 1000 || Presets == 10000);
}

// Opens the builder on the selected preset, 4 canvases, of a unit with many assets, and
// counts the asset-list reads of each open.
std::vector<Figure> MeasureBuilderOpen(const Options& Opts)
{
    const int32_t Edited = 3;
    VorlanSim::UnitConfig Unit = BenchUnit(1, 1000, Opts.BuilderAssets);
    SetCanvases(*FindPreset(Unit, Edited), 4, ClipPool(Opts.BuilderAssets));
    Unit.SelectedPK = Edited;
    ViewRig Rig(Unit);

    std::vector<double> Reads;
    const std::vector<double> Times = Rounds(Opts, [&](int Round) {
        const int Before = VorlanSim::CallCount(Rig.IP, "GetAssets");
        const double Open = TimeBuilderOpen(Rig.View->EditPresetButton);
        if (Round > 0)
            Reads.push_back(VorlanSim::CallCount(Rig.IP, "GetAssets") - Before);
        PresetBuilder* Builder = ShownTopLevel<PresetBuilder>();
        if (!Builder || Builder->PresetNameBox->text().toStdString() != FindPreset(Unit, Edited)->Name)
            CannotRun("Edit did not open the builder on the selected preset");
        QTest::mouseClick(Builder->CloseButton, Qt::LeftButton);
        Settle();
        return std::vector<double>{Open, TimeFloorBuilderOpen(Rig, Edited)};
    });
    const bool Judged = Opts.BuilderAssets == 10000;
    const QString Size = QString("%1 assets").arg(Opts.BuilderAssets);
    Figure Count = MakeFigure("B8 asset-list reads per builder open, " + Size, Median(Reads), 1, 1, Judged);
    Count.Unit = "reads";
    Count.Decimals = 0;
    return {MakeFigure("B8 builder open on the selected preset, " + Size, Times[0], Times[1], 33, Judged), Count};
}

// Growth of a figure over its sizes: the factor of each step, linear when each tenfold size
// costs at most 15 times as much.
Figure Growth(const QString& Name, const std::vector<int>& Sizes, const std::vector<double>& Times, bool Judged)
{
    Figure F;
    F.Name = Name;
    F.Judged = Judged;
    F.Growth = true;
    QStringList Steps;
    for (size_t I = 1; I < Sizes.size() && I < Times.size(); ++I)
    {
        const double SizeFactor = static_cast<double>(Sizes[I]) / Sizes[I - 1];
        const double Factor = Times[I - 1] > 0 ? Times[I] / Times[I - 1] : 0;
        F.Linear = F.Linear && Factor <= 1.5 * SizeFactor;
        Steps << QString("%1 -> %2: x%3").arg(Sizes[I - 1]).arg(Sizes[I]).arg(Factor, 0, 'f', 1);
    }
    F.Note = Steps.join(", ");
    return F;
}

bool DefinedSizes(const std::vector<int>& Sizes)
{
    return Sizes == std::vector<int>{100, 1000, 10000};
}

// A browser of the kind the builder opens, shown, listing the unit's asset folder.
std::vector<Figure> MeasureBrowserList(const Options& Opts, int Entries, std::vector<double>& Totals)
{
    UnitRig Rig(BenchUnit(1, 10, Entries));
    AssetBrowser Browser(Rig.GUID, true);
    Browser.resize(700, 600);
    Browser.show();
    Settle();
    BareList Floor(*Browser.AssetBrowserList);
    // Back to the browser, so that Return reaches its path box.
    Activate(Browser, Browser.PathChoice);
    if (Browser.AssetBrowserList->count() != Entries)
        CannotRun("the browser does not list the asset folder");

    const std::vector<double> Times = Rounds(Opts, [&](int) {
        const double View = TimeBrowserList(Browser);
        return std::vector<double>{View, TimeFloorList(Rig, Floor, "C", "\\Assets")};
    });
    Totals.push_back(Times[0]);
    const bool Judged = Entries == 100 || Entries == 1000 || Entries == 10000;
    return {MakeFigure(QString("B9 browser listing a folder, %1 entries").arg(Entries), Times[0], Times[1],
                       Entries == 10000 ? 20 : 0, Judged)};
}

// A browser that is not shown, its folder unchanged, when its refresh timer goes off.
std::vector<Figure> MeasureHiddenRefresh(const Options& Opts)
{
    UnitRig Rig(BenchUnit(1, 10, Opts.HiddenEntries));
    AssetBrowser Browser(Rig.GUID, true);
    Settle();
    auto* Timer = Browser.findChild<QTimer*>("RefreshTimer");
    if (!Timer || Browser.AssetBrowserList->count() != Opts.HiddenEntries)
        CannotRun("the hidden browser does not list the asset folder");
    const std::vector<double> Times = Rounds(Opts, [&](int) {
        const double View = TimeRefreshTimer(Timer);
        return std::vector<double>{View, TimeFloorBrowserRefresh(Rig, "C", "\\Assets")};
    });
    return {MakeFigure(QString("B10 hidden browser refresh, %1 entries unchanged").arg(Opts.HiddenEntries), Times[0],
                       Times[1], 5, Opts.HiddenEntries == 10000)};
}

// The operator opens the view's import browser, goes to E:\Media, picks one file and
// presses Select; the loop runs until the ingest has ended.
double ImportRun(const Options& Opts, int Run)
{
    const VorlanSim::UnitConfig Unit = BenchUnit(1, 200, Opts.ImportAssets);
    WindowRig Rig({Unit});
    const std::string File = MediaFile(Run % MediaFiles);
    const std::string Target = "C:\\Assets\\" + File;
    auto* View = qobject_cast<VorlanView*>(Rig.Window->VorlanTabs->currentWidget());
    if (!View)
        CannotRun("no view to import into");

    QTest::mouseClick(View->AssetImportButton, Qt::LeftButton);
    Settle();
    AssetBrowser* Browser = ShownTopLevel<AssetBrowser>();
    if (!Browser)
        CannotRun("the import browser did not open");
    Activate(*Browser, Browser->PathChoice);
    QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
    Browser->PathChoice->clear();
    QTest::keyClicks(Browser->PathChoice, MediaFolder);
    QTest::keyClick(Browser->PathChoice, Qt::Key_Return);
    Settle();
    const QList<QListWidgetItem*> Found =
        Browser->AssetBrowserList->findItems(QString::fromStdString(File), Qt::MatchExactly);
    if (Found.size() != 1)
        CannotRun("the import browser does not list " + File);
    QListWidget& List = *Browser->AssetBrowserList;
    QTest::mouseClick(List.viewport(), Qt::LeftButton, Qt::NoModifier, ShownCentre(List, List.visualItemRect(Found.front())));
    Settle();

    // The simulated unit's copy and processing, and a second more for the last report to be
    // shown.
    const int64_t IngestMS = 3000 + 1000 + 1000;
    const double Gap = Rig.LongestGap(IngestMS / Opts.ImportSpeed + 100, Opts.ImportSpeed,
                                      [Browser] { QTest::mouseClick(Browser->SelectButton, Qt::LeftButton); });
    bool Ready = false;
    for (const Vorlan::Asset& A : VorlanSim::Assets(Unit.IP))
        Ready = Ready || (A.FullPath == Target && A.Status == Vorlan::VORLAN_ASSETSTATE_READY);
    if (!Ready)
        CannotRun("the ingest of " + File + " did not end");
    return Gap;
}

std::vector<Figure> MeasureImport(const Options& Opts)
{
    std::vector<double> Gaps;
    for (int Run = 0; Run < std::max(1, Opts.ImportRounds); ++Run)
        Gaps.push_back(ImportRun(Opts, Run));
    return {Worst(QString("B11 longest gap importing one asset, %1 assets").arg(Opts.ImportAssets), Gaps,
                  Opts.ImportAssets == 10000 && Opts.ImportSpeed == 1)};
}

void Report(std::ostream& Out, const Figure& F)
{
    QString Line = F.Name.leftJustified(66);
    const bool HasFloor = F.Floor > 0;
    const double Ratio = HasFloor ? F.View / F.Floor : 0;
    QStringList Goals;
    bool Met = true;
    if (F.Growth)
    {
        Line += QString("-").rightJustified(10) + QString("-").rightJustified(10) + QString("-").rightJustified(8);
        Goals << "linear";
        Met = F.Linear;
    }
    else
    {
        Line += QString::number(F.View, 'f', F.Decimals).rightJustified(10);
        Line += (HasFloor ? QString::number(F.Floor, 'f', F.Decimals) : QString("-")).rightJustified(10);
        Line += (HasFloor ? QString::number(Ratio, 'f', 2) : QString("-")).rightJustified(8);
    }
    if (F.Max > 0)
    {
        Goals << QString("<= %1 %2").arg(F.Max).arg(F.Unit);
        Met = Met && F.View <= F.Max;
    }
    if (F.MaxRatio > 0)
    {
        Goals << QString("ratio <= %1").arg(F.MaxRatio);
        Met = Met && HasFloor && Ratio <= F.MaxRatio;
    }
    QString Verdict = !F.Judged ? "(not this size)" : Met ? "met" : "MISSED";
    if (Goals.isEmpty())
        Verdict = "";
    Line += "   " + (Goals.isEmpty() ? QString("-") : Goals.join(", ")).leftJustified(24) + Verdict;
    Out << Line.trimmed().toStdString() << std::endl;
    if (!F.Note.isEmpty())
        Out << "    " << F.Note.toStdString() << std::endl;
}

void Report(std::ostream& Out, const std::vector<Figure>& Figures)
{
    for (const Figure& F : Figures)
        Report(Out, F);
}

std::vector<int> ParseSizes(const QString& Text)
{
    std::vector<int> Sizes;
    for (const QString& Part : Text.split(',', Qt::SkipEmptyParts))
        if (Part.toInt() > 0)
            Sizes.push_back(Part.toInt());
    return Sizes;
}

int Positive(const QCommandLineParser& Parser, const QString& Name, int Default)
{
    if (!Parser.isSet(Name))
        return Default;
    const int Value = Parser.value(Name).toInt();
    return Value > 0 ? Value : Default;
}

std::vector<int> Sizes(const QCommandLineParser& Parser, const QString& Name, const std::vector<int>& Default)
{
    return Parser.isSet(Name) ? ParseSizes(Parser.value(Name)) : Default;
}

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform says for every new window that it cannot pass on size hints, and
// for every raised one that it cannot raise it.
void DropPlatformChatter(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.contains(QLatin1String("propagateSizeHints")) || Message.contains(QLatin1String("support raise()")))
        return;
    if (PreviousHandler)
        PreviousHandler(Type, Context, Message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    PreviousHandler = qInstallMessageHandler(DropPlatformChatter);
    QCommandLineParser Parser;
    Parser.setApplicationDescription("Times the unit view's hot paths against bare-toolkit floors.");
    Parser.addHelpOption();
    Parser.addOptions({
        {"quick", "Small sizes and one short round each, not warmed up: shows that the benchmark still runs."},
        {"only", "Only these figures (B1 to B11), comma-separated.", "list"},
        {"rounds", "Timed rounds per figure (default 7).", "n"},
        {"presets", "Presets for B1 (default 1000).", "n"},
        {"tick-sizes", "Preset counts for B2 (default 100,1000,5000).", "list"},
        {"assets", "Assets for B3 (default 5000).", "n"},
        {"long-seconds", "Length of one B4 run (default 60).", "s"},
        {"long-rounds", "B4 runs (default 3).", "n"},
        {"long-presets", "Presets per unit in B4 (default 200).", "n"},
        {"click-presets", "Presets for B5 and B6 (default 1000).", "n"},
        {"drop-sizes", "Preset counts for B7 (default 100,1000,10000).", "list"},
        {"builder-assets", "Assets for B8 (default 10000).", "n"},
        {"browser-sizes", "Folder sizes for B9 (default 100,1000,10000).", "list"},
        {"hidden-entries", "Folder size for B10 (default 10000).", "n"},
        {"import-assets", "Assets for B11 (default 10000).", "n"},
        {"import-rounds", "B11 runs (default 3).", "n"},
        {"nocustomstyle", "Without the program's dark style sheet."},
    });
    Parser.process(App);

    Options Opts;
    if (Parser.isSet("quick"))
    {
        Opts.Rounds = 1;
        Opts.WarmUp = false;
        Opts.RebuildPresets = 50;
        Opts.TickSizes = {20};
        Opts.ScanAssets = 30;
        Opts.LongUnits = 2;
        Opts.LongPresets = 10;
        Opts.LongSeconds = 1;
        Opts.LongRounds = 1;
        Opts.ClickPresets = 20;
        Opts.DropSizes = {10, 100};
        Opts.BuilderAssets = 100;
        Opts.BrowserSizes = {10, 100};
        Opts.HiddenEntries = 100;
        Opts.ImportAssets = 50;
        Opts.ImportRounds = 1;
        Opts.ImportSpeed = 16;
    }
    Opts.Rounds = Positive(Parser, "rounds", Opts.Rounds);
    Opts.RebuildPresets = Positive(Parser, "presets", Opts.RebuildPresets);
    Opts.TickSizes = Sizes(Parser, "tick-sizes", Opts.TickSizes);
    Opts.ScanAssets = Positive(Parser, "assets", Opts.ScanAssets);
    Opts.LongSeconds = Positive(Parser, "long-seconds", Opts.LongSeconds);
    Opts.LongRounds = Positive(Parser, "long-rounds", Opts.LongRounds);
    Opts.LongPresets = Positive(Parser, "long-presets", Opts.LongPresets);
    // The clicked rows are the third and the sixth, the dragged one moves to the sixth place.
    Opts.ClickPresets = std::max(6, Positive(Parser, "click-presets", Opts.ClickPresets));
    Opts.DropSizes = Sizes(Parser, "drop-sizes", Opts.DropSizes);
    for (int& Size : Opts.DropSizes)
        Size = std::max(6, Size);
    Opts.BuilderAssets = Positive(Parser, "builder-assets", Opts.BuilderAssets);
    Opts.BrowserSizes = Sizes(Parser, "browser-sizes", Opts.BrowserSizes);
    Opts.HiddenEntries = Positive(Parser, "hidden-entries", Opts.HiddenEntries);
    Opts.ImportAssets = Positive(Parser, "import-assets", Opts.ImportAssets);
    Opts.ImportRounds = Positive(Parser, "import-rounds", Opts.ImportRounds);
    if (Parser.isSet("only"))
        Opts.Only = Parser.value("only").split(',', Qt::SkipEmptyParts);

    // As the program starts: its font and, unless told otherwise, its style sheet.
    QApplication::setFont(SizeDefaultFont(10));
    if (!Parser.isSet("nocustomstyle"))
    {
        QFile Style(":qdarkstyle/style.qss");
        if (Style.open(QFile::ReadOnly | QFile::Text))
            App.setStyleSheet(QTextStream(&Style).readAll());
    }

    std::ostream Out(std::cout.rdbuf());
    NullBuffer Discard;
    std::cout.rdbuf(&Discard);

    VorlanSim::UseManualClock(true);
    const Clock::time_point Start = Clock::now();
    Out << "Vorlan Control benchmark: " << QGuiApplication::platformName().toStdString()
        << " platform, manual clock, median of " << Opts.Rounds << " rounds (B4: worst of " << Opts.LongRounds
        << " runs, B11: worst of " << Opts.ImportRounds << "), times in ms" << std::endl;
    Out << QString("figure").leftJustified(66).toStdString() << "      view     floor   ratio   goal" << std::endl;

    if (Opts.Runs("B1"))
        Report(Out, MeasureRebuild(Opts));
    if (Opts.Runs("B2"))
        for (int Size : Opts.TickSizes)
            Report(Out, MeasureTick(Opts, Size));
    if (Opts.Runs("B3"))
        Report(Out, MeasureScan(Opts));
    if (Opts.Runs("B4"))
        Report(Out, MeasureLongRun(Opts));
    if (Opts.Runs("B5"))
        Report(Out, MeasureClick(Opts, "B5", 4, 16.7));
    if (Opts.Runs("B6"))
        Report(Out, MeasureClick(Opts, "B6", 15, 50));
    if (Opts.Runs("B7"))
    {
        std::vector<double> Totals;
        for (int Size : Opts.DropSizes)
            Report(Out, MeasureDrop(Opts, Size, Totals));
        Report(Out, Growth("B7 growth of drop and refresh in all", Opts.DropSizes, Totals, DefinedSizes(Opts.DropSizes)));
    }
    if (Opts.Runs("B8"))
        Report(Out, MeasureBuilderOpen(Opts));
    if (Opts.Runs("B9"))
    {
        std::vector<double> Totals;
        for (int Size : Opts.BrowserSizes)
            Report(Out, MeasureBrowserList(Opts, Size, Totals));
        Report(Out, Growth("B9 growth of the listing", Opts.BrowserSizes, Totals, DefinedSizes(Opts.BrowserSizes)));
    }
    if (Opts.Runs("B10"))
        Report(Out, MeasureHiddenRefresh(Opts));
    if (Opts.Runs("B11"))
        Report(Out, MeasureImport(Opts));
    Out << "run time " << QString::number(MsSince(Start) / 1000, 'f', 0).toStdString() << " s" << std::endl;

    std::cout.rdbuf(Out.rdbuf());
    return 0;
}
