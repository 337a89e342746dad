// Benchmark of the unit view's hot paths, each against a floor: the bare toolkit (and the
// device reads) doing the same work in the same run. Runs against simulated units on the
// manual clock; start it under the offscreen platform (see the README).
//
//   B1  full rebuild of the preset table, against a bare QTreeWidget with the same rows,
//       texts and header resize modes
//   B2  one refresh tick with time codes pending, against the tick's device reads plus the
//       same cell changes in a bare tree whose columns do not re-measure
//   B3  the initial metadata scan, against the same metadata reads without the window
//   B4  the longest gap between event-loop iterations in a run of four units, all tabs open
//
// Every figure is the median of several rounds (after one warm-up round); the times are
// wall-clock milliseconds. For instruction counts run one figure under callgrind and collect
// only the timed calls, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimeViewTick*'
//       build/normal/bin/vorlanbench --only B2 --rounds 3
// A benchmark is not a test: it reports, and fails only when it cannot run.
#include "common.h"
#include "mainwindow.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "vorlanview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHeaderView>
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
    QStringList Only;

    bool Runs(const char* Figure) const { return Only.isEmpty() || Only.contains(Figure, Qt::CaseInsensitive); }
};

// One line of the report.
struct Figure
{
    QString Name;
    double View = 0;  // ms
    double Floor = 0; // ms; 0 when the figure has no floor
    double MaxMS = 0; // goal on the view's own time; 0 for none
    double MaxRatio = 0; // goal on view / floor; 0 for none
    bool Judged = true;  // the goals hold for the sizes the figure defines, not for others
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

// The program's own debug lines would only measure the terminal.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int C) override { return traits_type::not_eof(C); }
};

// Units, presets and assets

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

Vorlan::Asset MakeAsset(const std::string& FullPath, const std::string& Round)
{
    Vorlan::Asset A;
    A.FullPath = FullPath;
    A.Checksum = "sum-" + Round + FullPath;
    A.TotalSize = A.CurrentSize = int64_t(700) << 20;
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

// A unit with Presets presets on a pool of clips, and Assets assets in all (at least the pool).
VorlanSim::UnitConfig BenchUnit(int Number, int Presets, int Assets, const std::string& Round = "")
{
    VorlanSim::UnitConfig Unit;
    Unit.IP = UnitIP(Number);
    Unit.GUID = UnitGUID(Number);
    Unit.Nickname = "Bench " + std::to_string(Number);
    for (auto& Mode : Unit.HWState.Resolutions)
        Mode = Vorlan::VORLAN_RES_1080P;
    Unit.HWState.RefreshRate = Vorlan::VORLAN_REFRESH_25;

    // The presets' clips have set lengths; the unit derives the other assets' metadata
    // from their names, as the simulated units do for any asset.
    const int Pool = std::max(1, std::min(Assets, 24));
    for (int I = 0; I < std::max(Assets, Pool); ++I)
    {
        const std::string Path = ClipPath(I);
        Unit.Assets.push_back(MakeAsset(Path, Round));
        if (I < Pool)
            Unit.Metadata[Path] = MakeMetadata(Path, ClipDuration(I));
    }

    const int WordCount = static_cast<int>(sizeof(Words) / sizeof(Words[0]));
    for (int I = 0; I < Presets; ++I)
    {
        Vorlan::Preset P;
        P.PK = I + 1;
        P.Name = "Scene " + std::to_string(P.PK) + " - " + Words[I % WordCount];
        P.Notes = I % 3 ? "" : std::string("Cue ") + Words[(I * 7) % WordCount];
        P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, I);
        P.Loop = I % 4 == 0 ? -1 : I % 3;
        P.Link = I % 5 == 0 && I + 2 <= Presets ? P.PK + 1 : 0;
        P.OutPosition = I % 6 == 0 ? 2000 : 0;
        P.Volume = {50000, 50000};
        Vorlan::CanvasInfo Canvas;
        Vorlan::PinnedAsset Pin;
        Pin.FullPath = ClipPath(I % Pool);
        Canvas.Assets.push_back(Pin);
        P.Canvases.push_back(Canvas);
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

// One unit, the registry and one view as the main window fills it, shown at a desk size.
// No callback is registered: each figure sets the pending bits it measures.
class ViewRig
{
public:
    explicit ViewRig(const VorlanSim::UnitConfig& Unit, bool Shown = true) : GUID(Unit.GUID)
    {
        VorlanSim::SetLAN({Unit});
        Registry = std::make_unique<SessionManager>();
        std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Unit.IP);
        if (!Handle || !Handle->GetSession())
        {
            std::cerr << "vorlanbench: cannot reach the simulated unit at " << Unit.IP << std::endl;
            std::exit(1);
        }
        View = std::make_unique<VorlanView>(Unit.GUID, Unit.IP);
        std::vector<Vorlan::Asset> Assets;
        Handle->GetSession()->GetAssets(Assets);
        View->AcceptAssets(Assets);
        View->AcceptPresetStates();
        if (Shown)
        {
            View->resize(1600, 1000);
            View->show();
        }
        Settle();
    }

    ~ViewRig()
    {
        View.reset();
        Registry.reset();
        VorlanSim::WaitForEvents();
    }

    std::unique_ptr<SessionHandle> Session() const { return Registry->GetSessionByGUID(GUID); }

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

    std::string GUID;
    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<VorlanView> View;
};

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

Q_NEVER_INLINE double TimeViewTick(VorlanView& View)
{
    View.SetViewUpdateFlag(Vorlan::VORLAN_STATE_TIMECODE);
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

Q_NEVER_INLINE double TimeFloorScan(const ViewRig& Rig, MetadataCache& Cache)
{
    const Clock::time_point Start = Clock::now();
    const std::unique_ptr<SessionHandle> Handle = Rig.Session();
    std::vector<Vorlan::Asset> Assets;
    Handle->GetSession()->GetAssets(Assets);
    for (const Vorlan::Asset& A : Assets)
        Cache.LookupAsset(A);
    return MsSince(Start);
}

// Runs Body once to warm up, then Rounds times, and gives the medians of its two timings.
void Rounds(int Count, Figure& Result, const std::function<std::pair<double, double>(int)>& Body)
{
    std::vector<double> Views;
    std::vector<double> Floors;
    Body(0);
    for (int Round = 1; Round <= Count; ++Round)
    {
        const std::pair<double, double> Times = Body(Round);
        Views.push_back(Times.first);
        Floors.push_back(Times.second);
    }
    Result.View = Median(Views);
    Result.Floor = Median(Floors);
}

// The figures

Figure MeasureRebuild(const Options& Opts)
{
    Figure Result;
    Result.Name = QString("B1 preset table rebuild, %1 presets").arg(Opts.RebuildPresets);
    Result.MaxRatio = 1.5;
    Result.Judged = Opts.RebuildPresets == 1000;

    const std::vector<int32_t> Playing = PlayingPKs(Opts.RebuildPresets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Opts.RebuildPresets, 24);
    LoopForever(Unit, Playing);
    ViewRig Rig(Unit);
    Rig.Take(Playing);

    std::vector<Vorlan::Preset> Presets;
    Rig.Session()->GetSession()->GetPresets(Presets);
    BareTable Floor(*Rig.View->PresetsView, true);

    Rounds(Opts.Rounds, Result, [&](int) {
        const double View = TimeViewRebuild(*Rig.View, Presets);
        return std::make_pair(View, TimeFloorRebuild(Floor));
    });
    return Result;
}

Figure MeasureTick(const Options& Opts, int Presets)
{
    Figure Result;
    Result.Name = QString("B2 refresh tick, %1 presets, 4 playing").arg(Presets);
    Result.MaxRatio = 2;
    if (Presets == 1000)
        Result.MaxMS = 16.7;
    Result.Judged = Presets == 100 || Presets == 1000 || Presets == 5000;

    const std::vector<int32_t> Playing = PlayingPKs(Presets, 4);
    VorlanSim::UnitConfig Unit = BenchUnit(1, Presets, 24);
    LoopForever(Unit, Playing);
    ViewRig Rig(Unit);
    Rig.Take(Playing);
    BareTable Floor(*Rig.View->PresetsView, false);

    Rounds(Opts.Rounds, Result, [&](int) {
        // Far enough for every text to change, and on the loops for the colours to change. The
        // library's thread hands out the events of that time first, so that it takes no lock
        // from the timed reads.
        VorlanSim::Advance(2300);
        VorlanSim::WaitForEvents();
        const double View = TimeViewTick(*Rig.View);
        return std::make_pair(View, TimeFloorTick(Rig, Floor));
    });
    return Result;
}

Figure MeasureScan(const Options& Opts)
{
    Figure Result;
    Result.Name = QString("B3 initial metadata scan, %1 assets").arg(Opts.ScanAssets);
    Result.MaxMS = 1000;
    Result.MaxRatio = 2;
    Result.Judged = Opts.ScanAssets == 5000;

    // The view is built on an empty unit; each round the assets come back with new
    // checksums, so the scan and the floor both read every one of them.
    ViewRig Rig(BenchUnit(1, 10, 0), false);
    MetadataCache FloorCache(Rig.GUID);
    Rounds(Opts.Rounds, Result, [&](int Round) {
        VorlanSim::SetLAN({BenchUnit(1, 10, Opts.ScanAssets, std::to_string(Round) + "-")});
        const double View = TimeViewScan(*Rig.View);
        return std::make_pair(View, TimeFloorScan(Rig, FloorCache));
    });
    return Result;
}

// Longest interval between two runs of a 1 ms probe timer, that is the longest time the
// event loop (nested passes included) could not serve an event.
double LongestGap(const Options& Opts)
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
    VorlanSim::SetLAN(Units);

    auto Registry = std::make_unique<SessionManager>();
    auto Window = std::make_unique<MainWindow>();
    Window->resize(1600, 1000);
    Window->show();
    for (size_t I = 0; I < Units.size(); ++I)
    {
        const std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Units[I].IP);
        if (!Handle || !Window->AddView(Handle->GetSession()))
        {
            std::cerr << "vorlanbench: cannot open a view of " << Units[I].IP << std::endl;
            std::exit(1);
        }
        for (int32_t PK : Playing[I])
            Handle->GetSession()->Take(PK);
    }
    Settle();

    QEventLoop Loop;
    QElapsedTimer Wall;
    Wall.start();
    int64_t Advanced = 0;
    QTimer ClockTimer;
    QObject::connect(&ClockTimer, &QTimer::timeout, [&] {
        const int64_t Now = Wall.elapsed();
        VorlanSim::Advance(Now - Advanced);
        Advanced = Now;
    });
    ClockTimer.start(10);

    QTimer TabTimer;
    QObject::connect(&TabTimer, &QTimer::timeout, [&] {
        QTabWidget* Tabs = Window->VorlanTabs;
        Tabs->setCurrentIndex((Tabs->currentIndex() + 1) % std::max(1, Tabs->count()));
    });
    TabTimer.start(1000);

    double Longest = 0;
    Clock::time_point Last = Clock::now();
    QTimer Probe;
    Probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        Longest = std::max(Longest, MsSince(Last));
        Last = Clock::now();
    });
    Probe.start(1);

    QTimer::singleShot(Opts.LongSeconds * 1000, &Loop, &QEventLoop::quit);
    Loop.exec();

    Probe.stop();
    ClockTimer.stop();
    TabTimer.stop();
    Window.reset();
    Registry.reset();
    VorlanSim::WaitForEvents();
    Settle();
    return Longest;
}

Figure MeasureLongRun(const Options& Opts)
{
    Figure Result;
    Result.Name = QString("B4 longest event-loop gap, %1 units x %2 presets, %3 s")
                      .arg(Opts.LongUnits)
                      .arg(Opts.LongPresets)
                      .arg(Opts.LongSeconds);
    Result.MaxMS = 50;
    Result.Judged = Opts.LongUnits == 4 && Opts.LongPresets == 200 && Opts.LongSeconds == 60;
    std::vector<double> Gaps;
    for (int Round = 0; Round < std::max(1, Opts.LongRounds); ++Round)
        Gaps.push_back(LongestGap(Opts));
    Result.View = Median(Gaps);
    return Result;
}

void Report(std::ostream& Out, const Figure& F)
{
    QString Line = F.Name.leftJustified(58);
    Line += QString::number(F.View, 'f', 2).rightJustified(10);
    const bool HasFloor = F.Floor > 0;
    const double Ratio = HasFloor ? F.View / F.Floor : 0;
    Line += (HasFloor ? QString::number(F.Floor, 'f', 2) : QString("-")).rightJustified(10);
    Line += (HasFloor ? QString::number(Ratio, 'f', 2) : QString("-")).rightJustified(8);

    QStringList Goals;
    bool Met = true;
    if (F.MaxMS > 0)
    {
        Goals << QString("< %1 ms").arg(F.MaxMS);
        Met = Met && F.View < F.MaxMS;
    }
    if (F.MaxRatio > 0)
    {
        Goals << QString("ratio <= %1").arg(F.MaxRatio);
        Met = Met && HasFloor && Ratio <= F.MaxRatio;
    }
    Line += "   " + Goals.join(", ").leftJustified(24) + (!F.Judged ? "(not this size)" : Met ? "met" : "MISSED");
    Out << Line.toStdString() << std::endl;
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

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform says for every new window that it cannot pass on size hints.
void DropPlatformChatter(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.contains(QLatin1String("propagateSizeHints")))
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
        {"quick", "Small sizes and one short round each: shows that the benchmark still runs."},
        {"only", "Only these figures (B1, B2, B3, B4), comma-separated.", "list"},
        {"rounds", "Timed rounds per figure (default 7).", "n"},
        {"presets", "Presets for B1 (default 1000).", "n"},
        {"tick-sizes", "Preset counts for B2 (default 100,1000,5000).", "list"},
        {"assets", "Assets for B3 (default 5000).", "n"},
        {"long-seconds", "Length of one B4 run (default 60).", "s"},
        {"long-rounds", "B4 runs (default 3).", "n"},
        {"long-presets", "Presets per unit in B4 (default 200).", "n"},
        {"nocustomstyle", "Without the program's dark style sheet."},
    });
    Parser.process(App);

    Options Opts;
    if (Parser.isSet("quick"))
    {
        Opts.Rounds = 1;
        Opts.RebuildPresets = 50;
        Opts.TickSizes = {20};
        Opts.ScanAssets = 30;
        Opts.LongPresets = 10;
        Opts.LongSeconds = 2;
        Opts.LongRounds = 1;
    }
    Opts.Rounds = Positive(Parser, "rounds", Opts.Rounds);
    Opts.RebuildPresets = Positive(Parser, "presets", Opts.RebuildPresets);
    if (Parser.isSet("tick-sizes"))
        Opts.TickSizes = ParseSizes(Parser.value("tick-sizes"));
    Opts.ScanAssets = Positive(Parser, "assets", Opts.ScanAssets);
    Opts.LongSeconds = Positive(Parser, "long-seconds", Opts.LongSeconds);
    Opts.LongRounds = Positive(Parser, "long-rounds", Opts.LongRounds);
    Opts.LongPresets = Positive(Parser, "long-presets", Opts.LongPresets);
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
    Out << "Vorlan Control benchmark: " << QGuiApplication::platformName().toStdString()
        << " platform, manual clock, median of " << Opts.Rounds << " rounds (B4: of " << Opts.LongRounds
        << " runs), times in ms" << std::endl;
    Out << QString("figure").leftJustified(58).toStdString() << "      view     floor   ratio   goal" << std::endl;

    if (Opts.Runs("B1"))
        Report(Out, MeasureRebuild(Opts));
    if (Opts.Runs("B2"))
        for (int Size : Opts.TickSizes)
            Report(Out, MeasureTick(Opts, Size));
    if (Opts.Runs("B3"))
        Report(Out, MeasureScan(Opts));
    if (Opts.Runs("B4"))
        Report(Out, MeasureLongRun(Opts));

    std::cout.rdbuf(Out.rdbuf());
    return 0;
}
