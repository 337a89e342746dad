#include "vorlanview.h"

#include "assetbrowser.h"
#include "common.h"
#include "elidedlabel.h"
#include "headerrefitguard.h"
#include "playheadwidget.h"
#include "popupkeyguard.h"
#include "presetbuilder.h"
#include "simulator.h"
#include "tablayoutguard.h"
#include "windowplacement.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QSlider>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <unordered_set>

namespace
{

// Display text of each asset state; INVALID and MAX have none.
const std::unordered_map<Vorlan::AssetState, std::string> AssetStateNames = {
    {Vorlan::VORLAN_ASSETSTATE_READY, "Ready"},
    {Vorlan::VORLAN_ASSETSTATE_INGESTING, "Ingesting"},
    {Vorlan::VORLAN_ASSETSTATE_ERROR, "ERROR"},
    {Vorlan::VORLAN_ASSETSTATE_PROCESSING, "Processing"},
};

// A count of milliseconds as a time of day from 00:00:00, wrapping at 24 hours both ways.
// 64-bit so that differences of odd values from a unit cannot overflow.
QString TimeText(int64_t MS)
{
    constexpr int64_t Day = 24LL * 60 * 60 * 1000;
    const auto Secs = static_cast<int>((((MS % Day) + Day) % Day) / 1000);
    // Written out digit by digit: a rebuild writes one for every row.
    const int Parts[] = {Secs / 3600, (Secs / 60) % 60, Secs % 60};
    QString Text(8, QLatin1Char(':'));
    for (int I = 0; I < 3; ++I)
    {
        Text[3 * I] = QLatin1Char(static_cast<char>('0' + Parts[I] / 10));
        Text[3 * I + 1] = QLatin1Char(static_cast<char>('0' + Parts[I] % 10));
    }
    return Text;
}

template <typename Column, typename Map> void SetupHeader(QTreeWidget* Tree, const Map& Names,
                                                          const std::unordered_set<Column>& Stretched)
{
    QStringList Labels;
    for (int Value = 1; Value < static_cast<int>(Column::MAX); ++Value)
    {
        const auto Col = static_cast<Column>(Value);
        Labels.append(QString::fromStdString(Names.at(Col)));
        Tree->header()->setSectionResizeMode(Value - 1, Stretched.count(Col) ? QHeaderView::Stretch
                                                                              : QHeaderView::ResizeToContents);
    }
    Tree->setHeaderLabels(Labels);
    HeaderRefitGuard::Install(Tree->header());
    // Only the stretched columns take the free width; the last one fits its contents like the rest.
    Tree->header()->setStretchLastSection(false);
}

// Clears Valid whenever the model's rows, or the texts of column KeyColumn, change.
void WatchPresetRows(const QAbstractItemModel* Model, int KeyColumn, bool& Valid, QObject* Context)
{
    const auto Forget = [&Valid] { Valid = false; };
    QObject::connect(Model, &QAbstractItemModel::rowsInserted, Context, Forget);
    QObject::connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, Context, Forget);
    QObject::connect(Model, &QAbstractItemModel::rowsAboutToBeMoved, Context, Forget);
    QObject::connect(Model, &QAbstractItemModel::modelAboutToBeReset, Context, Forget);
    QObject::connect(Model, &QAbstractItemModel::layoutAboutToBeChanged, Context, Forget);
    QObject::connect(Model, &QAbstractItemModel::dataChanged, Context,
                     [&Valid, KeyColumn](const QModelIndex& TopLeft, const QModelIndex& BottomRight) {
                         if (TopLeft.column() <= KeyColumn && KeyColumn <= BottomRight.column())
                             Valid = false;
                     });
}

// Puts Replacement in the layout cell of Placeholder (nested layouts included) and deletes the placeholder.
void ReplacePlaceholder(QLayout* Layout, QWidget* Placeholder, QWidget* Replacement)
{
    delete Layout->replaceWidget(Placeholder, Replacement, Qt::FindChildrenRecursively);
    delete Placeholder;
}

} // namespace

const std::unordered_map<VorlanView::PresetColumn, std::string> VorlanView::PresetFieldNames = {
    {PresetColumn::STATUS, "Status"}, {PresetColumn::PK, "Preset #"}, {PresetColumn::NAME, "Name"},
    {PresetColumn::NOTES, "Notes"},   {PresetColumn::TIME, "Time"},   {PresetColumn::TRT, "TRT"},
    {PresetColumn::LOOP, "Loop"},     {PresetColumn::LINK, "Link"},
};

const std::unordered_map<VorlanView::AssetColumn, std::string> VorlanView::AssetFieldNames = {
    {AssetColumn::NAME, "Name"},
    {AssetColumn::STATUS, "Status"},
    {AssetColumn::FOLDER, "Folder"},
    {AssetColumn::TRT, "Length"},
    {AssetColumn::SIZE, "File size"},
    {AssetColumn::DIMENSIONS, "Dimensions"},
    {AssetColumn::CODEC, "Codec"},
    {AssetColumn::ABITRATE, "Audio\nBitrate"},
    {AssetColumn::ACHANNELS, "Audio\nChannels"},
};

const std::unordered_map<VorlanView::GotosColumn, std::string> VorlanView::GotosFieldNames = {
    {GotosColumn::INDEX, "ID"},
    {GotosColumn::GOBUTTON, ""},
    {GotosColumn::NAME, "Name"},
    {GotosColumn::POSITION, "Position"},
};

const std::unordered_map<VorlanView::CountdownsColumn, std::string> VorlanView::CountdownsFieldNames = {
    {CountdownsColumn::INDEX, "ID"},
    {CountdownsColumn::NAME, "Name"},
    {CountdownsColumn::POSITION, "Position"},
    {CountdownsColumn::REMAINING, "Remaining"},
};

// Construction and teardown

VorlanView::VorlanView(const std::string& GUID, const std::string& IP)
    : QWidget(nullptr), MDCache(GUID), GUID(GUID), IP(IP),
      BrowserDialog(std::make_unique<AssetBrowser>(GUID, false)),
      PresetDialog(std::make_unique<PresetBuilder>(GUID, MDCache)),
      Simulator(new ::Simulator::SimulatorWidget(this, MDCache, true)), ScrubBar(new PlayHeadWidget(this))
{
    setupUi(this);

    PresetsView->setColumnCount(8);
    AssetsView->setColumnCount(9);
    CountdownsView->setColumnCount(4);
    GotosView->setColumnCount(4);
    TabLayoutGuard::Install(GCTabs);
    TabLayoutGuard::Install(PropertiesTabs);

    PresetsView->setStyleSheet("border: 0px; border-radius: 0px;");

    PresetTreeDelegateObj = std::make_unique<PresetTreeDelegate>(PresetsView);
    PresetsView->setItemDelegate(PresetTreeDelegateObj.get());
    WatchPresetRows(PresetsView->model(), PresetColumnTypeToIndex(PresetColumn::PK), PresetRowsValid, &TeardownGuard);

    Simulator->SetPreset(nullptr, nullptr, false);
    ReplacePlaceholder(SimulatorLayout, SimulatorPlaceholder, Simulator);
    SimulatorPlaceholder = nullptr;
    SimulatorLayoutWidget->setMinimumHeight(static_cast<int>((::Simulator::SimulatorPaneConfig::CalcROBaseSize() + 16) * 2));

    ReplacePlaceholder(TransportGrid, ScrubBar_, ScrubBar);
    ScrubBar_ = nullptr;

    static const std::unordered_set<PresetColumn> ExcludedPVFields = {PresetColumn::NOTES};
    SetupHeader<PresetColumn>(PresetsView, PresetFieldNames, ExcludedPVFields);
    SetupHeader<AssetColumn>(AssetsView, AssetFieldNames, {});
    SetupHeader<GotosColumn>(GotosView, GotosFieldNames, {});
    SetupHeader<CountdownsColumn>(CountdownsView, CountdownsFieldNames, {});

    AssetsView->setItemDelegate(new AssetTreeDelegate(AssetsView));
    // Every row is one line of plain text in one font, so one height fits all; otherwise the
    // place of a changed row, to repaint it, costs a measure of every row above it.
    AssetsView->setUniformRowHeights(true);
    AssetsView->header()->setSectionResizeMode(AssetColumnTypeToIndex(AssetColumn::NAME), QHeaderView::Interactive);
    AssetsView->header()->resizeSection(AssetColumnTypeToIndex(AssetColumn::NAME), AssetNameColumnWidth);

    connect(ToggleAssetsViewButton, &QPushButton::clicked, this, &VorlanView::OnAssetToggleClicked);

    LChannelVol->setMaximum(100);
    RChannelVol->setMaximum(100);

    connect(PresetsView, &QTreeWidget::itemSelectionChanged, this, &VorlanView::OnPresetSelected);

    PanelSplit->setStretchFactor(1, 1);

    auto* ViewUpdateTimer = new QTimer(this);
    ViewUpdateTimer->setObjectName("ViewUpdateTimer");
    auto* StatusUpdateTimer = new QTimer(this);
    StatusUpdateTimer->setObjectName("StatusUpdateTimer");
    connect(ViewUpdateTimer, &QTimer::timeout, this, &VorlanView::ProcessViewUpdateFlags);
    connect(StatusUpdateTimer, &QTimer::timeout, this, &VorlanView::UpdateStatus);

    auto* TakeS = new QShortcut(QKeySequence(Qt::Key_Enter), this, nullptr, nullptr, Qt::WindowShortcut);
    TakeS->setObjectName("TakeS");
    auto* TakeS2 = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    TakeS2->setObjectName("TakeS2");
    auto* EndS = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    EndS->setObjectName("EndS");
    connect(TakeS, &QShortcut::activated, this, &VorlanView::OnEnterKeyPressed);
    connect(TakeS2, &QShortcut::activated, this, &VorlanView::OnEnterKeyPressed);
    connect(EndS, &QShortcut::activated, this, &VorlanView::OnEndPressed);
    PopupKeyGuard::Install();

    connect(ScrubBar, &PlayHeadWidget::ScrubBarMoved, this, &VorlanView::OnScrubMoved);
    connect(ScrubBar, &PlayHeadWidget::TrimStartMoved, this, &VorlanView::OnTrimStartMoved);
    connect(ScrubBar, &PlayHeadWidget::TrimEndMoved, this, &VorlanView::OnTrimEndMoved);
    connect(ScrubBar, &PlayHeadWidget::SeekLeft, this, [this] { OnSeekKey(false); });
    connect(ScrubBar, &PlayHeadWidget::SeekRight, this, [this] { OnSeekKey(true); });
    connect(ScrubBar, &PlayHeadWidget::ResetTrim, this, &VorlanView::OnResetTrimClicked);
    connect(SeekBox, &QLineEdit::editingFinished, &TeardownGuard, [this] { OnDirectSeek(); });
    connect(TakeButton, &QPushButton::clicked, this, &VorlanView::OnTakePressed);
    connect(EndButton, &QPushButton::clicked, this, &VorlanView::OnEndPressed);
    connect(PauseButton, &QPushButton::clicked, this, &VorlanView::OnPausePressed);
    connect(Goto30Button, &QPushButton::clicked, this, &VorlanView::OnGoto30Pressed);
    connect(Goto10Button, &QPushButton::clicked, this, &VorlanView::OnGoto10Pressed);
    connect(ResetTrimButton, &QPushButton::clicked, this, &VorlanView::OnResetTrimClicked);
    connect(InPointButton, &QPushButton::clicked, this, &VorlanView::OnSetInPointClicked);
    connect(OutPointButton, &QPushButton::clicked, this, &VorlanView::OnSetOutPointClicked);
    connect(AddPresetButton, &QPushButton::clicked, this, &VorlanView::ToggleCreatePreset);
    connect(DeletePresetsButton, &QPushButton::clicked, this, &VorlanView::DeleteSelectedPresets);
    connect(DupPresetsButton, &QPushButton::clicked, this, &VorlanView::CloneSelectedPresets);
    connect(EditPresetButton, &QPushButton::clicked, this, &VorlanView::EditSelectedPreset);

    // The box starts checked so the simulator area stays visible as the form made it.
    SimulatorCheckBox->setChecked(true);
    connect(SimulatorCheckBox, &QCheckBox::stateChanged, this,
            [this](int State) { SimulatorLayoutWidget->setVisible(State != 0); });
    connect(Simulator, &::Simulator::SimulatorWidget::SizingChanged, this, &VorlanView::OnSizingChanged);

    connect(BrightnessSel, &QSlider::valueChanged, this,
            [this](int V) { OnVideoSliderChanged(V / 100.0f, &Vorlan::PinnedAsset::Brightness); });
    connect(ContrastSel, &QSlider::valueChanged, this,
            [this](int V) { OnVideoSliderChanged(V / 100.0f, &Vorlan::PinnedAsset::Contrast); });
    connect(SaturationSel, &QSlider::valueChanged, this,
            [this](int V) { OnVideoSliderChanged(V / 100.0f, &Vorlan::PinnedAsset::Saturation); });
    connect(HueSel, &QSlider::valueChanged, this,
            [this](int V) { OnVideoSliderChanged(V / 100.0f, &Vorlan::PinnedAsset::Hue); });
    connect(ActivePlayerSel, &QComboBox::currentTextChanged, this, [this](const QString&) {
        std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(this->GUID);
        if (!Handle || !Handle->GetSession())
            return;
        if (const std::unique_ptr<Vorlan::Preset> P = GetSelectedPreset(Handle->GetSession()))
            UpdateVideoSliders(*P);
    });
    connect(LChannel, &QSlider::valueChanged, this, [this](int V) { OnVolSliderMoved(V, LChannel); });
    connect(RChannel, &QSlider::valueChanged, this, [this](int V) { OnVolSliderMoved(V, RChannel); });

    // Neutral times until a preset is selected: 100 ms, head at the start, no trim.
    ScrubBar->SetBaseTimes(100, 100);
    ScrubBar->SetTrim(100, 0);

    connect(GotosNewButton, &QPushButton::clicked, this, [this] { OnNewGCClicked(false); });
    connect(GotosDeleteButton, &QPushButton::clicked, this, &VorlanView::OnDelGotoClicked);
    connect(GotosView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item, int) {
        GotosView->editItem(Item, GotosColumnTypeToIndex(GotosColumn::NAME));
    });
    connect(GotosView, &QTreeWidget::itemChanged, &TeardownGuard,
            [this](QTreeWidgetItem* I, int Col) { OnGotoChanged(I, Col); });
    connect(CDNewButton, &QPushButton::clicked, this, [this] { OnNewGCClicked(true); });
    connect(CDDeleteButton, &QPushButton::clicked, this, &VorlanView::OnDelCountdownClicked);
    connect(CountdownsView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item, int) {
        CountdownsView->editItem(Item, CountdownsColumnTypeToIndex(CountdownsColumn::NAME));
    });
    connect(CountdownsView, &QTreeWidget::itemChanged, &TeardownGuard,
            [this](QTreeWidgetItem* I, int Col) { OnCountdownChanged(I, Col); });
    connect(AssetImportButton, &QPushButton::clicked, this, &VorlanView::OnAssetImportClicked);
    connect(AssetDeleteButton, &QPushButton::clicked, this, &VorlanView::OnAssetDeleteClicked);
    // The browser installs what is selected in it; the chosen list itself is not needed.
    connect(BrowserDialog.get(), &AssetBrowser::ItemsChosen, BrowserDialog.get(),
            [Browser = BrowserDialog.get()] { Browser->PerformImport(); });
    connect(PresetDialog.get(), &PresetBuilder::CreateClicked, this, &VorlanView::OnCreatorDone);
    connect(PresetDialog.get(), &PresetBuilder::CloseClicked, this, [this] { PresetDialog->SetPreset(Vorlan::Preset()); });

    // The video panel is narrow: a name goes below "Preset:" there rather than being cut at once.
    for (ElidedLabel* Label : {CDPresetLabel, GotosPresetLabel, VideoPresetLabel})
        Label->SetBreakAfterPrefix(true);
    UpdatePresetLabels(Vorlan::Preset());
    UpdateAssetsLabel({});

    PresetsView->installEventFilter(this);
    PresetsView->viewport()->installEventFilter(this);
    ScrubBar->installEventFilter(this);
    PresetsView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PresetsView, &QTreeWidget::customContextMenuRequested, this, &VorlanView::OnPresetRightClick);

    ViewUpdateTimer->start(100);
    StatusUpdateTimer->start(250);

    auto* ReconnectTimer = new QTimer(this);
    ReconnectTimer->setObjectName("ReconnectTimer");
    connect(ReconnectTimer, &QTimer::timeout, this, &VorlanView::CheckConnection);
    ReconnectTimer->start(10000);

    InitialAssetScan();
}

VorlanView::~VorlanView()
{
    // A shown table still asks its delegate for sizes while the widget tree is torn down,
    // so the delegate goes with the table, its Qt parent, rather than before it.
    PresetTreeDelegateObj.release();
}

std::string VorlanView::GetGUID() const
{
    return GUID;
}

SessionHandle VorlanView::GetSessionHandle() const
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle)
        return SessionHandle();
    return SessionHandle(std::move(*Handle));
}

int VorlanView::PresetColumnTypeToIndex(PresetColumn Column)
{
    return static_cast<int>(Column) - 1;
}

int VorlanView::AssetColumnTypeToIndex(AssetColumn Column)
{
    return static_cast<int>(Column) - 1;
}

int VorlanView::GotosColumnTypeToIndex(GotosColumn Column)
{
    return static_cast<int>(Column) - 1;
}

int VorlanView::CountdownsColumnTypeToIndex(CountdownsColumn Column)
{
    return static_cast<int>(Column) - 1;
}

// State events and refresh loop

void VorlanView::OnStateEvent(Vorlan::StateEventType EType, void* View_)
{
    static_cast<VorlanView*>(View_)->SetViewUpdateFlag(EType);
}

void VorlanView::SetViewUpdateFlag(Vorlan::StateEventType EventFlag)
{
    // Types outside the known range have no bit (and a wide shift would be undefined).
    if (EventFlag <= Vorlan::VORLAN_STATE_INVALID || EventFlag >= Vorlan::VORLAN_STATE_MAX)
        return;
    const uint32_t Bit = 1u << (EventFlag - 1);
    std::lock_guard<std::mutex> Lock(FlagMutex);
    if (EventsWithdrawn)
        return;
    UpdateFlags = static_cast<ViewUpdateFlags>(static_cast<uint32_t>(UpdateFlags) | Bit);
}

void VorlanView::ClearViewUpdateFlag(Vorlan::StateEventType EventFlag)
{
    if (EventFlag >= Vorlan::VORLAN_STATE_MAX)
        return;
    std::lock_guard<std::mutex> Lock(FlagMutex);
    if (EventFlag == Vorlan::VORLAN_STATE_INVALID)
        UpdateFlags = ViewUpdateFlags::INVALID;
    else
        UpdateFlags = static_cast<ViewUpdateFlags>(static_cast<uint32_t>(UpdateFlags) & ~(1u << (EventFlag - 1)));
}

void VorlanView::WithdrawStateEvents()
{
    std::lock_guard<std::mutex> Lock(FlagMutex);
    EventsWithdrawn = true;
    UpdateFlags = ViewUpdateFlags::INVALID;
}

VorlanView::ViewUpdateFlags VorlanView::PopViewUpdateFlags(uint32_t Keep)
{
    std::lock_guard<std::mutex> Lock(FlagMutex);
    const auto Flags = static_cast<uint32_t>(UpdateFlags);
    UpdateFlags = static_cast<ViewUpdateFlags>(Flags & Keep);
    return static_cast<ViewUpdateFlags>(Flags & ~Keep);
}

void VorlanView::ProcessViewUpdateFlags()
{
    // Rebuilding the preset table under a held button ends the operator's drag before it
    // starts, or in the middle; the table's redraw waits for the release or the drop.
    const bool Held = PresetTableHeld();
    const uint32_t PresetTableBits =
        static_cast<uint32_t>(ViewUpdateFlags::PRESETS) | static_cast<uint32_t>(ViewUpdateFlags::PSTATES);
    const auto Flags = static_cast<uint32_t>(PopViewUpdateFlags(Held ? PresetTableBits : 0));
    // The preset table of a tab that is not shown waits until the tab shows again; then the
    // first tick builds it from the unit afresh.
    const bool TableDeferred = PresetTableDeferred();
    const auto CatchUp = [this, Held, TableDeferred] { return PresetTableStale && !TableDeferred && !Held; };
    if (!Flags && !CatchUp())
        return;

    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    auto Has = [Flags](ViewUpdateFlags Flag) { return (Flags & static_cast<uint32_t>(Flag)) != 0; };

    if (Has(ViewUpdateFlags::PRESETS))
    {
        std::vector<Vorlan::Preset> Presets;
        if (Sess->GetPresets(Presets) != Vorlan::VORLAN_STATUS_OK)
            return;
        if (TableDeferred)
            DeferPresets(std::move(Presets));
        else
            AcceptPresets(std::move(Presets));
    }
    if (Has(ViewUpdateFlags::PSTATES) || CatchUp())
    {
        std::vector<Vorlan::Preset> Presets;
        if (!TableDeferred)
            AcceptPresetStates();
        else if (Sess->GetPresets(Presets) == Vorlan::VORLAN_STATUS_OK)
            DeferPresets(std::move(Presets));
    }
    if (Has(ViewUpdateFlags::ASSETS))
    {
        std::vector<Vorlan::Asset> Assets;
        if (Sess->GetAssets(Assets) != Vorlan::VORLAN_STATUS_OK)
            return;
        AcceptAssets(Assets);
    }
    if (Has(ViewUpdateFlags::TIMECODE))
    {
        std::vector<Vorlan::PresetState> States;
        if (Sess->GetPresetStates(States) != Vorlan::VORLAN_STATUS_OK)
            return;
        std::unordered_map<int, Vorlan::TimeCode> Timecodes;
        for (const Vorlan::PresetState& S : States)
        {
            if (!S.IsPlaying)
                continue;
            Vorlan::TimeCode& Code = Timecodes[S.PK];
            if (Sess->GetTimeCode(Code, S.PK) != Vorlan::VORLAN_STATUS_OK)
                Timecodes.erase(S.PK);
        }
        AcceptTimeCodes(Timecodes);
    }
}

// Status line and connection check

void VorlanView::UpdateStatus()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    if (!Sess->Connected())
    {
        StatusLabel->setText("<b><font color=\"#cd0000\">Disconnected from server</font></b>");
        return;
    }

    Vorlan::KonaHardwareState HWState;
    if (Sess->GetKonaHardwareState(HWState) != Vorlan::VORLAN_STATUS_OK)
    {
        StatusLabel->setText("Error fetching unit status. Check connection.");
        return;
    }

    // A mode the library has no text for is shown as unknown rather than ending the refresh.
    std::string Text = "Video Mode: <b><font color=\"#00cd00\"> ";
    for (const Vorlan::ResolutionMode Mode : HWState.Resolutions)
    {
        const auto It = Vorlan::ResolutionMap.find(Mode);
        Text += (It != Vorlan::ResolutionMap.end() ? It->second : std::string("Unknown")) + " ";
    }
    const auto Rate = Vorlan::RefreshMap.find(HWState.RefreshRate);
    Text += " @ " + (Rate != Vorlan::RefreshMap.end() ? Rate->second : std::string("Unknown")) + "fps</font></b>";
    StatusLabel->setText(QString::fromStdString(Text));
}

void VorlanView::CheckConnection()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    if (!Handle->GetSession()->Connected())
        Handle->GetSession()->Reconnect("");
}

// Preset table

PresetTreeDelegate::PresetTreeDelegate(QTreeWidget* Parent) : QItemDelegate(Parent), Parent(Parent)
{
}

PresetTreeDelegate::~PresetTreeDelegate() = default;

namespace
{
// Beyond this the kept sizes start afresh (the time texts alone would add one a second).
constexpr int MaxKeptCellSizes = 20000;
} // namespace

bool PresetTreeDelegate::CacheFits(const QStyleOptionViewItem& Option) const
{
    const QStyle* Style = Option.widget ? Option.widget->style() : QApplication::style();
    if (Sizes.size() < MaxKeptCellSizes && Option.font == SizesFont &&
        Option.decorationPosition == SizesDecorationPosition && Option.features == SizesFeatures &&
        Style == SizesStyle)
        return true;
    Sizes.clear();
    SizesFont = Option.font;
    SizesDecorationPosition = Option.decorationPosition;
    SizesFeatures = Option.features;
    SizesStyle = Style;
    return false;
}

QSize PresetTreeDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // Only plain text and a decoration are kept; a cell with anything else is measured each time.
    const QVariant Display = Index.data(Qt::DisplayRole);
    const bool Plain = (!Display.isValid() || Display.type() == QVariant::String) &&
                       !Index.data(Qt::SizeHintRole).isValid() && !Index.data(Qt::CheckStateRole).isValid() &&
                       !Index.data(Qt::FontRole).isValid();
    if (!Plain)
    {
        QSize Size = QItemDelegate::sizeHint(Option, Index);
        Size.setHeight(24);
        return Size;
    }
    const CellKey Key{Display.toString(), rect(Option, Index, Qt::DecorationRole).size()};
    if (CacheFits(Option))
    {
        const auto Kept = Sizes.constFind(Key);
        if (Kept != Sizes.constEnd())
            return *Kept;
    }
    QSize Size = QItemDelegate::sizeHint(Option, Index);
    Size.setHeight(24);
    Sizes.insert(Key, Size);
    return Size;
}

void PresetTreeDelegate::drawDisplay(QPainter* Painter, const QStyleOptionViewItem& Option, const QRect& Rect,
                                     const QString& Text) const
{
    // Anything but a plain left-aligned, left-to-right line that fits (eliding, wrapping,
    // editing, several lines) is drawn by the base delegate.
    const Qt::Alignment Horizontal = QStyle::visualAlignment(Option.direction, Option.displayAlignment) &
                                     Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    const bool Plain = !Text.isEmpty() && Option.direction == Qt::LeftToRight && Horizontal == Qt::AlignLeft &&
                       !(Option.features & QStyleOptionViewItem::WrapText) && !(Option.state & QStyle::State_Editing) &&
                       !Text.contains(QLatin1Char('\n')) && !Text.contains(QChar::LineSeparator);
    if (!Plain)
    {
        QItemDelegate::drawDisplay(Painter, Option, Rect, Text);
        return;
    }
    if (Option.font != LaidOutFont || LaidOut.size() >= MaxKeptCellSizes)
    {
        LaidOut.clear();
        LaidOutFont = Option.font;
    }
    auto Kept = LaidOut.find(Text);
    if (Kept == LaidOut.end())
    {
        QStaticText Laid(Text);
        Laid.setTextFormat(Qt::PlainText);
        Laid.setPerformanceHint(QStaticText::AggressiveCaching);
        Laid.prepare(QTransform(), Option.font);
        Kept = LaidOut.insert(Text, Laid);
    }

    // As the base delegate: the colours, the margins, and the line aligned in the text area.
    const QWidget* Widget = Option.widget;
    const QStyle* Style = Widget ? Widget->style() : QApplication::style();
    const int TextMargin = Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Widget) + 1;
    const QRect TextRect = Rect.adjusted(TextMargin, 0, -TextMargin, 0);
    const QSizeF Size = Kept->size();
    if (TextRect.width() < Size.width() || TextRect.height() < Size.height())
    {
        QItemDelegate::drawDisplay(Painter, Option, Rect, Text);
        return;
    }
    QPalette::ColorGroup Group = Option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (Group == QPalette::Normal && !(Option.state & QStyle::State_Active))
        Group = QPalette::Inactive;
    if (Option.state & QStyle::State_Selected)
    {
        Painter->fillRect(Rect, Option.palette.brush(Group, QPalette::Highlight));
        Painter->setPen(Option.palette.color(Group, QPalette::HighlightedText));
    }
    else
    {
        Painter->setPen(Option.palette.color(Group, QPalette::Text));
    }
    const QRect LineRect = QStyle::alignedRect(Option.direction, Option.displayAlignment,
                                               QSize(TextRect.width(), int(Size.height())), TextRect);
    Painter->drawStaticText(LineRect.topLeft(), *Kept);
}

AssetTreeDelegate::AssetTreeDelegate(QObject* Parent) : QStyledItemDelegate(Parent)
{
}

AssetTreeDelegate::~AssetTreeDelegate() = default;

QSize AssetTreeDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // Only plain text is kept; a cell with an icon, a check box, a font, an alignment or a
    // size of its own is measured each time.
    const QVariant Display = Index.data(Qt::DisplayRole);
    const bool Plain = (!Display.isValid() || Display.type() == QVariant::String) &&
                       !Index.data(Qt::DecorationRole).isValid() && !Index.data(Qt::CheckStateRole).isValid() &&
                       !Index.data(Qt::SizeHintRole).isValid() && !Index.data(Qt::FontRole).isValid() &&
                       !Index.data(Qt::TextAlignmentRole).isValid();
    if (!Plain)
        return QStyledItemDelegate::sizeHint(Option, Index);

    const QStyle* Style = Option.widget ? Option.widget->style() : QApplication::style();
    if (Sizes.size() >= MaxKeptCellSizes || Option.font != SizesFont || Style != SizesStyle ||
        Option.textElideMode != SizesElide)
    {
        Sizes.clear();
        SizesFont = Option.font;
        SizesStyle = Style;
        SizesElide = Option.textElideMode;
    }
    const CellKey Key{Display.toString(), Display.isNull(), Option.state, Option.features, Option.viewItemPosition,
                      Option.displayAlignment};
    const auto Kept = Sizes.constFind(Key);
    if (Kept != Sizes.constEnd())
        return *Kept;
    const QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    Sizes.insert(Key, Size);
    return Size;
}

void VorlanView::AcceptPresets(std::vector<Vorlan::Preset> Sorted)
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    PresetTableStale = false;

    const std::unordered_map<int, Vorlan::PresetState> States = GetPresetStates(Sess);
    SortForTab(Sorted);

    if (Sorted.empty())
        UpdatePresetLabels(Vorlan::Preset());

    // First preset of each number, for the link column.
    std::unordered_map<int32_t, const Vorlan::Preset*> ByPK;
    for (const Vorlan::Preset& P : Sorted)
        ByPK.emplace(P.PK, &P);

    const int ScrollValue = PresetsView->verticalScrollBar()->value();
    // A rebuild mostly finds the rows that it would build (a drop has put them in the new order
    // already, a loop's wrap changes a cell or two): with as many rows, each is rewritten only
    // where it differs, and the table shows what new rows would show. Only rows that changed
    // are repainted then; new rows are painted once, when all are in.
    const bool InPlace = PresetsView->topLevelItemCount() == static_cast<int>(Sorted.size());
    if (!InPlace)
    {
        PresetsView->setUpdatesEnabled(false);
        PresetsView->clear();
    }

    const Vorlan::PresetState NoState;
    const int StatusColumn = PresetColumnTypeToIndex(PresetColumn::STATUS);
    // The unit's selection is shown once every row is in: a current row lays the table out at
    // once, and a layout of the first rows alone would fit the columns (and the scroll bar) to
    // them, only for the whole table to be measured again.
    struct SelectedRow
    {
        QTreeWidgetItem* Row;
        const Vorlan::Preset* P;
        const Vorlan::PresetState* S;
    };
    std::vector<SelectedRow> Selected;
    for (const Vorlan::Preset& P : Sorted)
    {
        const auto StateIt = States.find(P.PK);
        const Vorlan::PresetState& S = StateIt != States.end() ? StateIt->second : NoState;

        const int64_t In = P.InPosition != 0 ? P.InPosition : S.TRT;
        const Vorlan::Preset* Linked = nullptr;
        if (P.Link > 0)
        {
            const auto LinkIt = ByPK.find(P.Link);
            if (LinkIt != ByPK.end())
                Linked = LinkIt->second;
        }
        const int Icon = !S.IsPlaying ? 0 : S.IsPaused ? 2 : 1;
        const QByteArray Key = PresetRowKey(P, In, Linked, Icon);

        const auto RowTexts = [&P, In, Linked] {
            const QString Length = TimeText(In - static_cast<int64_t>(P.OutPosition));
            const QString Link = Linked ? QString::number(Linked->PK) + " - " + QString::fromStdString(Linked->Name)
                                        : QString();
            return QStringList{QString(),
                               QString::number(P.PK),
                               QString::fromStdString(P.Name),
                               QString::fromStdString(P.Notes),
                               Length,
                               Length,
                               P.Loop == -1 ? QString(QChar(0x221E)) : QString::number(P.Loop),
                               Link};
        };
        QTreeWidgetItem* Row = nullptr;
        if (InPlace)
        {
            const int Index = static_cast<int>(&P - Sorted.data());
            Row = PresetsView->topLevelItem(Index);
            if (!PresetRowShows(Row, Key))
                RewritePresetRow(Index, RowTexts(), Key, S);
        }
        else
        {
            Row = new QTreeWidgetItem(RowTexts());
            Row->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
            Row->setFlags(Row->flags() & ~Qt::ItemIsDropEnabled);
            Row->setIcon(StatusColumn, QIcon(GetIconForPreset(S)));
            Row->setData(StatusColumn, PresetRowKeyRole, Key);
            PresetsView->addTopLevelItem(Row);
        }

        if (S.IsSelected)
            Selected.push_back({Row, &P, &S});
    }
    // A table that shows the unit's one selected row as its current and only selection already
    // shows what choosing that row again would: it is not chosen again, which would read the
    // unit's presets only for the times that are shown here anyway.
    const bool Kept = InPlace && Selected.size() == 1 &&
                      ShowsOnlyRow(static_cast<int>(Selected.front().P - Sorted.data()));
    {
        // Choosing the unit's own selection here is no choice of the operator's: nothing is
        // sent, and the times come from the presets and states just read.
        const QScopedValueRollback<bool> Choosing(ShowingUnitSelection, true);
        if (InPlace && !Kept)
            PresetsView->selectionModel()->clear();
        for (const SelectedRow& Entry : Selected)
            RefreshSelectedPreset(Entry.Row, *Entry.P, *Entry.S, Kept);
    }

    QCoreApplication::processEvents();

    PresetsView->verticalScrollBar()->setSliderPosition(ScrollValue);
    if (!InPlace)
        PresetsView->setUpdatesEnabled(true);

    PresetDialog->UpdateCachedPresets(std::move(Sorted));
}

QByteArray VorlanView::PresetRowKey(const Vorlan::Preset& P, int64_t In, const Vorlan::Preset* Linked, int Icon)
{
    // Every value the row's cells and icon are made from, each string behind its length so
    // that no two different rows can run together into one key.
    QByteArray Key;
    const auto Number = [&Key](int64_t Value) { Key.append(reinterpret_cast<const char*>(&Value), sizeof Value); };
    const auto Text = [&Key, &Number](const std::string& Value) {
        Number(static_cast<int64_t>(Value.size()));
        Key.append(Value.data(), static_cast<int>(Value.size()));
    };
    Key.reserve(static_cast<int>(8 * 9 + P.Name.size() + P.Notes.size() + (Linked ? Linked->Name.size() : 0)));
    Number(Icon);
    Number(P.PK);
    Number(In);
    Number(P.OutPosition);
    Number(P.Loop);
    Text(P.Name);
    Text(P.Notes);
    Number(Linked ? Linked->PK : -1);
    Text(Linked ? Linked->Name : std::string());
    return Key;
}

bool VorlanView::PresetRowShows(const QTreeWidgetItem* Row, const QByteArray& Key) const
{
    // The time-code tick is the only other writer of a preset row: it gives the time cell the
    // remaining time and its colour, which a redraw puts back to the preset's length.
    const int StatusColumn = PresetColumnTypeToIndex(PresetColumn::STATUS);
    const int TimeColumn = PresetColumnTypeToIndex(PresetColumn::TIME);
    return Row->data(StatusColumn, PresetRowKeyRole).toByteArray() == Key &&
           !Row->data(TimeColumn, Qt::ForegroundRole).isValid();
}

void VorlanView::RewritePresetRow(int Index, const QStringList& Texts, const QByteArray& Key, const Vorlan::PresetState& S)
{
    QTreeWidgetItem* Row = PresetsView->topLevelItem(Index);
    const int StatusColumn = PresetColumnTypeToIndex(PresetColumn::STATUS);
    QAbstractItemModel* Model = PresetsView->model();
    {
        // The row changes as one: told of each cell, the header would measure the columns
        // again once per cell.
        const QSignalBlocker Quiet(Model);
        for (int Column = 0; Column < Texts.size(); ++Column)
        {
            if (Row->data(Column, Qt::ForegroundRole).isValid())
                Row->setData(Column, Qt::ForegroundRole, QVariant());
            Row->setText(Column, Texts[Column]);
        }
        Row->setIcon(StatusColumn, QIcon(GetIconForPreset(S)));
        Row->setData(StatusColumn, PresetRowKeyRole, Key);
    }
    emit Model->dataChanged(Model->index(Index, 0), Model->index(Index, Texts.size() - 1));
}

void VorlanView::SortForTab(std::vector<Vorlan::Preset>& Presets) const
{
    // A preset without an entry for the tab goes after those that have one.
    const int32_t Tab = CurPresetTab;
    auto TabIndex = [Tab](const Vorlan::Preset& P) {
        const auto It = P.TabDisplayOrder.find(Tab);
        return It != P.TabDisplayOrder.end() ? static_cast<int64_t>(It->second.Index)
                                             : std::numeric_limits<int64_t>::max();
    };
    // Sorted by key first: a preset is a heavy record to move about in a sort.
    std::vector<std::pair<int64_t, size_t>> Keys;
    Keys.reserve(Presets.size());
    for (size_t I = 0; I < Presets.size(); ++I)
        Keys.emplace_back(TabIndex(Presets[I]), I);
    const auto ByKey = [](const std::pair<int64_t, size_t>& A, const std::pair<int64_t, size_t>& B) {
        return A.first < B.first;
    };
    if (std::is_sorted(Keys.begin(), Keys.end(), ByKey))
        return;
    std::stable_sort(Keys.begin(), Keys.end(), ByKey);
    std::vector<Vorlan::Preset> Sorted;
    Sorted.reserve(Presets.size());
    for (const auto& Key : Keys)
        Sorted.push_back(std::move(Presets[Key.second]));
    Presets.swap(Sorted);
}

bool VorlanView::PresetTableDeferred() const
{
    // Only a view that is a hidden page of a shown window: a view shown nowhere yet is drawn
    // as it is told to be.
    return !isVisible() && window() != this && window()->isVisible();
}

void VorlanView::DeferPresets(std::vector<Vorlan::Preset> Sorted)
{
    PresetTableStale = true;
    // The builder is a window of its own and offers the unit's presets at once.
    SortForTab(Sorted);
    PresetDialog->UpdateCachedPresets(std::move(Sorted));
}

bool VorlanView::ShowsOnlyRow(int Index) const
{
    const QModelIndex Current = PresetsView->currentIndex();
    if (!Current.isValid() || Current.parent().isValid() || Current.row() != Index)
        return false;
    // As a choice of the row leaves it: the row alone, whole or by its first cell.
    const bool Rows = PresetsView->selectionBehavior() == QAbstractItemView::SelectRows;
    const QModelIndexList Cells = PresetsView->selectionModel()->selectedIndexes();
    if (Cells.size() != (Rows ? PresetsView->columnCount() : 1))
        return false;
    return std::all_of(Cells.begin(), Cells.end(), [Index, Rows](const QModelIndex& Cell) {
        return !Cell.parent().isValid() && Cell.row() == Index && (Rows || Cell.column() == 0);
    });
}

void VorlanView::RefreshSelectedPreset(QTreeWidgetItem* Row, const Vorlan::Preset& P, const Vorlan::PresetState& S,
                                       bool Kept)
{
    if (!Kept)
    {
        PresetsView->setCurrentItem(Row);
    }
    else
    {
        // A click leaves the current cell where it fell; a choice of the row starts at its first.
        const QModelIndex First = PresetsView->model()->index(PresetsView->indexOfTopLevelItem(Row), 0);
        if (PresetsView->currentIndex() != First)
            PresetsView->selectionModel()->setCurrentIndex(First, QItemSelectionModel::NoUpdate);
    }
    if (!PresetTableDragRunning())
        ShowBaseTimes(P, S);

    const QPixmap Icon = S.IsPlaying ? GetIconForPreset(S) : QPixmap(":icons/end.png");
    // A new pixmap, even the same picture, lays out the whole panel again.
    if (Icon.cacheKey() != StatusIconKey)
    {
        StatusIconKey = Icon.cacheKey();
        StatusIconLabel->setPixmap(Icon.isNull() ? Icon : Icon.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    if (!S.IsPlaying || S.IsPaused)
    {
        LChannelVol->setValue(0);
        RChannelVol->setValue(0);
    }

    SetVideoSliderPlayers(P);
    UpdateVideoSliders(P);
    SetVolSliders(P);

    UpdateGCs(P, S);

    UpdatePresetLabels(P);

    Simulator->SetPreset(new Vorlan::Preset(P), new Vorlan::PresetState(S), true);

    ScrubBar->SetTrim(P.InPosition != 0 ? P.InPosition : S.TRT, P.OutPosition);
    ScrubBar->SetShowPlayHead(S.IsPlaying);

    TRTLabel->setText(TimeText(S.TRT));
}

void VorlanView::AcceptPresetStates()
{
    std::unique_ptr<SessionHandle> Handle;
    std::vector<Vorlan::Preset> Presets;
    if (ReadPresetsWithHandle(Handle, Presets))
        AcceptPresets(std::move(Presets));
}

void VorlanView::OnSizingChanged(uint32_t CanvasIndex)
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    const Vorlan::Preset* Shown = Simulator->GetPreset();
    if (!Shown || CanvasIndex >= Shown->Canvases.size() || Shown->Canvases[CanvasIndex].Assets.empty())
        return;
    const Vorlan::PinnedAsset& Placed = Shown->Canvases[CanvasIndex].Assets.front();

    // The simulator's copy dates from the last redraw, which the unit may have refused since:
    // sending it would undo what changed on the unit meanwhile. Only the placement is taken.
    const std::unique_ptr<Vorlan::Preset> Current = LookupPreset(Handle->GetSession(), Shown->PK);
    if (!Current)
    {
        VRLN_WARN("Preset " << Shown->PK << " could not be read; its placement is not sent");
        return;
    }
    const auto Target = std::find_if(Current->Canvases.begin(), Current->Canvases.end(),
                                     [CanvasIndex](const Vorlan::CanvasInfo& C) { return C.Index == CanvasIndex; });
    // The placement was made for that asset on a canvas of that size.
    if (Target == Current->Canvases.end() || Target->Assets.size() != 1 ||
        Target->Assets.front().FullPath != Placed.FullPath ||
        Target->CanvasCfg.Dimensions != Shown->Canvases[CanvasIndex].CanvasCfg.Dimensions)
    {
        VRLN_WARN("Canvas " << CanvasIndex << " of preset " << Shown->PK << " changed on the unit; its placement is not sent");
        return;
    }
    Target->Assets.front().PinnedCoords = Placed.PinnedCoords;
    Handle->GetSession()->UpdatePreset(*Current);
}

std::unordered_map<int, Vorlan::PresetState> VorlanView::GetPresetStates(Vorlan::Session* Sess)
{
    std::unordered_map<int, Vorlan::PresetState> Result;
    std::vector<Vorlan::PresetState> States;
    if (Sess->GetPresetStates(States) != Vorlan::VORLAN_STATUS_OK)
        return Result;
    for (Vorlan::PresetState& S : States)
        Result.emplace(S.PK, std::move(S));
    return Result;
}

namespace
{

// Reads the whole list from the unit and keeps the first entry of preset PK.
template <typename Record>
std::unique_ptr<Record> ReadOneByPK(Vorlan::Session* Sess,
                                    Vorlan::StatusCode (Vorlan::Session::*Read)(std::vector<Record>&), int PK)
{
    std::vector<Record> List;
    if ((Sess->*Read)(List) != Vorlan::VORLAN_STATUS_OK)
        return nullptr;
    for (Record& R : List)
        if (R.PK == PK)
            return std::make_unique<Record>(std::move(R));
    return nullptr;
}

} // namespace

std::unique_ptr<Vorlan::Preset> VorlanView::LookupPreset(Vorlan::Session* Sess, int PK)
{
    return ReadOneByPK(Sess, &Vorlan::Session::GetPresets, PK);
}

std::unique_ptr<Vorlan::PresetState> VorlanView::LookupPresetState(Vorlan::Session* Sess, int PK)
{
    return ReadOneByPK(Sess, &Vorlan::Session::GetPresetStates, PK);
}

QTreeWidgetItem* VorlanView::LookupPresetItem(int PK)
{
    // Finds what a search of the number column for the whole text finds, without a search per call.
    if (!PresetRowsValid)
    {
        const int PKColumn = PresetColumnTypeToIndex(PresetColumn::PK);
        PresetRows.clear();
        for (int Index = PresetsView->topLevelItemCount() - 1; Index >= 0; --Index)
        {
            QTreeWidgetItem* Row = PresetsView->topLevelItem(Index);
            PresetRows.insert(Row->text(PKColumn), Row);
        }
        PresetRowsValid = true;
    }
    return PresetRows.value(QString::number(PK), nullptr);
}

QTreeWidgetItem* VorlanView::GetSelectedPresetItem()
{
    const QList<QTreeWidgetItem*> Selected = PresetsView->selectedItems();
    return Selected.isEmpty() ? nullptr : Selected.first();
}

QList<QTreeWidgetItem*> VorlanView::GetSelectedPresetItems()
{
    return PresetsView->selectedItems();
}

std::unique_ptr<Vorlan::Preset> VorlanView::GetSelectedPreset(Vorlan::Session* Sess)
{
    std::unique_ptr<SessionHandle> Handle;
    if (!Sess)
    {
        Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
        if (!Handle || !Handle->GetSession())
            return nullptr;
        Sess = Handle->GetSession();
    }
    QTreeWidgetItem* Row = GetSelectedPresetItem();
    if (!Row)
        return nullptr;
    return LookupPreset(Sess, Row->text(PresetColumnTypeToIndex(PresetColumn::PK)).toInt());
}

Vorlan::Session* VorlanView::ReadPresetsWithHandle(std::unique_ptr<SessionHandle>& Handle,
                                                   std::vector<Vorlan::Preset>& Presets)
{
    Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return nullptr;
    Vorlan::Session* Sess = Handle->GetSession();
    return Sess->GetPresets(Presets) == Vorlan::VORLAN_STATUS_OK ? Sess : nullptr;
}

std::unique_ptr<Vorlan::Preset> VorlanView::GetSelectedPresetWithHandle(std::unique_ptr<SessionHandle>& Handle)
{
    Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return nullptr;
    return GetSelectedPreset(Handle->GetSession());
}

std::unordered_map<int, Vorlan::Preset> VorlanView::GetSelectedPresets(Vorlan::Session* Sess)
{
    std::unordered_map<int, Vorlan::Preset> Result;
    std::unique_ptr<SessionHandle> Handle;
    if (!Sess)
    {
        Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
        if (!Handle || !Handle->GetSession())
            return Result;
        Sess = Handle->GetSession();
    }
    const QList<QTreeWidgetItem*> Rows = GetSelectedPresetItems();
    if (Rows.isEmpty())
        return Result;
    std::vector<Vorlan::Preset> Presets;
    if (Sess->GetPresets(Presets) != Vorlan::VORLAN_STATUS_OK)
        return Result;

    std::unordered_map<int, const Vorlan::Preset*> ByPK;
    for (const Vorlan::Preset& P : Presets)
        ByPK.emplace(P.PK, &P);
    const int PKColumn = PresetColumnTypeToIndex(PresetColumn::PK);
    for (const QTreeWidgetItem* Row : Rows)
    {
        const int PK = Row->text(PKColumn).toInt();
        const auto It = ByPK.find(PK);
        if (It != ByPK.end())
            Result.emplace(PK, *It->second);
    }
    return Result;
}

QPixmap VorlanView::GetIconForPreset(const Vorlan::PresetState& PState)
{
    if (!PState.IsPlaying)
        return QPixmap();
    return QPixmap(PState.IsPaused ? ":icons/pause.png" : ":icons/take.png");
}

void VorlanView::UpdatePresetLabels(const Vorlan::Preset& P)
{
    // Without a name the labels read as the form starts them: the bare words. A name is the
    // unit's text: shown as it is, cut to the room the tab gives it.
    const QString Prefix = P.Name.empty() ? QString() : QStringLiteral("<b>Preset:</b> ");
    const QString Text = P.Name.empty() ? QStringLiteral("No preset selected") : QString::fromStdString(P.Name);
    for (ElidedLabel* Label : {CDPresetLabel, GotosPresetLabel, VideoPresetLabel})
        Label->SetElidedText(Prefix, Text);
}

void VorlanView::OnPresetSelected()
{
    // Rows that a drop moves leave the selection one by one: the operator chose none of that.
    if (PresetTableDragRunning() || ShowingUnitSelection)
        return;
    QTreeWidgetItem* Row = GetSelectedPresetItem();
    if (!Row)
        return;
    const int PK = Row->text(PresetColumnTypeToIndex(PresetColumn::PK)).toInt();
    VRLN_DEBUG("Selection changed to PK " << PK);

    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, PK);
    if (!S)
        return;
    if (!S->IsSelected)
        Sess->SelectPreset(PK);

    SetBaseTRT(Sess, PK);
}

// Preset commands and reordering

void VorlanView::ToggleCreatePreset()
{
    // A shown builder may hold work that sits behind the main window: it comes to the front
    // as it is.
    if (!PresetDialog->isVisible())
        PresetDialog->SetPreset(Vorlan::Preset());
    PresetDialog->ShowInFront();
}

void VorlanView::EditSelectedPreset()
{
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPreset(nullptr);
    if (!P)
        return;
    PresetDialog->SetPreset(*P);
    PresetDialog->ShowInFront();
}

void VorlanView::OnCreatorDone()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    std::unique_ptr<Vorlan::Preset> C = PresetDialog->CompilePreset();
    Vorlan::StatusCode Status = Vorlan::VORLAN_STATUS_FAILED;
    QString Problem = QStringLiteral("The unit refused the preset, so it was not saved.");
    if (C->PK == 0)
        Status = Sess->CreatePreset(*C);
    else
    {
        // Marks, trims, levels and order may have changed on the unit since the edit began:
        // the builder's fields go over the unit's current copy.
        std::vector<Vorlan::Preset> Presets;
        if (Sess->GetPresets(Presets) != Vorlan::VORLAN_STATUS_OK)
            Problem = QStringLiteral("The unit did not answer, so the preset was not saved.");
        else if (const auto Current = std::find_if(Presets.begin(), Presets.end(),
                                                   [PK = C->PK](const Vorlan::Preset& P) { return P.PK == PK; });
                 Current == Presets.end())
        {
            // Deleted meanwhile: not brought back unasked.
            PresetDialog->TurnIntoNewPreset();
            Problem = QStringLiteral("The unit no longer has this preset, so it was not saved. Save again to "
                                     "create it as a new preset.");
        }
        else
        {
            C = PresetDialog->CompilePresetOnto(*Current);
            Status = Sess->UpdatePreset(*C);
        }
    }
    if (Status != Vorlan::VORLAN_STATUS_OK)
    {
        // A refused update reads the same.
        std::cerr << "Failed to create preset with Name " << C->Name << std::endl;
        // The operator's work stays, and the builder says why.
        PresetDialog->ShowProblem(Problem);
        return;
    }
    PresetDialog->SetPreset(Vorlan::Preset());
}

void VorlanView::CloneSelectedPresets()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    // In number order, so the copies are numbered as their originals are.
    std::unordered_map<int, Vorlan::Preset> Selected = GetSelectedPresets(Sess);
    std::map<int, Vorlan::Preset*> ByPK;
    for (auto& Entry : Selected)
        ByPK.emplace(Entry.first, &Entry.second);
    for (const auto& Entry : ByPK)
    {
        Vorlan::Preset& Copy = *Entry.second;
        Copy.PK = 0;
        Copy.Name += " - copy";
        Sess->CreatePreset(Copy);
    }
}

void VorlanView::DeleteSelectedPresets()
{
    const QList<QTreeWidgetItem*> Rows = GetSelectedPresetItems();
    if (Rows.isEmpty())
        return;
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;

    const int PKColumn = PresetColumnTypeToIndex(PresetColumn::PK);
    std::vector<int> Numbers;
    for (const QTreeWidgetItem* Row : Rows)
        Numbers.push_back(Row->text(PKColumn).toInt());
    for (const int PK : Numbers)
        Handle->GetSession()->DeletePreset(PK);
}

void VorlanView::OnPresetRightClick(QPoint Loc)
{
    const NestedLoopGuard Guard(*this);
    const QPoint Where = PresetsView->viewport()->mapToGlobal(Loc);

    QMenu Menu;
    QAction* Edit = Menu.addAction("Edit");
    QAction* Clone = Menu.addAction("Clone");
    QAction* Delete = Menu.addAction("Delete");
    connect(Edit, &QAction::triggered, &Menu, [this] { EditSelectedPreset(); });
    connect(Clone, &QAction::triggered, &Menu, [this] { CloneSelectedPresets(); });
    connect(Delete, &QAction::triggered, &Menu, [this] { DeleteSelectedPresets(); });
    // Edit works on one preset; with several rows it is offered but disabled.
    Edit->setEnabled(GetSelectedPresetItems().size() <= 1);

    Menu.exec(Where);
}

bool VorlanView::eventFilter(QObject* Obj, QEvent* Event)
{
    if (Obj == PresetsView && Event->type() == QEvent::ChildRemoved)
    {
        // The drag is over; its loop may have taken the release that ended the press.
        PresetTablePressed = false;
        RebuildTabOrderings();
        return true;
    }
    if (Obj == ScrubBar && Event->type() == QEvent::ContextMenu && ScrubBar->contextMenuPolicy() == Qt::CustomContextMenu)
    {
        // The timeline's menu runs a loop of its own: asked for here, as Qt would, so that the
        // view outlives it.
        const NestedLoopGuard Guard(*this);
        emit ScrubBar->customContextMenuRequested(static_cast<QContextMenuEvent*>(Event)->pos());
        return true;
    }
    if (Obj == PresetsView->viewport())
    {
        const QEvent::Type Type = Event->type();
        if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick)
            PresetTablePressed = true;
        else if (Type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->buttons() == Qt::NoButton)
            PresetTablePressed = false;
    }
    return QWidget::eventFilter(Obj, Event);
}

bool VorlanView::PresetTableDragRunning() const
{
    // Qt's table parents its drag object to itself and lets it go after the drop.
    return PresetsView->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool VorlanView::PresetTableHeld() const
{
    // A press whose release went elsewhere (another window took the pointer) holds nothing.
    return (PresetTablePressed && QGuiApplication::mouseButtons() != Qt::NoButton) || PresetTableDragRunning();
}

VorlanView::NestedLoopGuard::NestedLoopGuard(VorlanView& View) : View(View)
{
    ++View.NestedLoops;
}

VorlanView::NestedLoopGuard::~NestedLoopGuard()
{
    --View.NestedLoops;
}

bool VorlanView::InNestedLoop() const
{
    return NestedLoops > 0 || PresetTableDragRunning();
}

void VorlanView::RebuildTabOrderings()
{
    // Every top-level row in table order, with its place: what a wildcard search of the
    // empty status texts yields, without a pattern match (and a search for its place) per row.
    const int RowCount = PresetsView->topLevelItemCount();
    if (RowCount == 0)
        return;

    std::unique_ptr<SessionHandle> Handle;
    std::vector<Vorlan::Preset> Presets;
    Vorlan::Session* Sess = ReadPresetsWithHandle(Handle, Presets);
    if (!Sess)
        return;
    std::unordered_map<int, Vorlan::Preset*> ByPK;
    for (Vorlan::Preset& P : Presets)
        ByPK.emplace(P.PK, &P);

    // Numbers and places are taken before anything is sent, while the rows are surely those of this table.
    const int PKColumn = PresetColumnTypeToIndex(PresetColumn::PK);
    std::vector<std::pair<int, int>> Places;
    Places.reserve(static_cast<size_t>(RowCount));
    for (int Place = 0; Place < RowCount; ++Place)
        Places.emplace_back(PresetsView->topLevelItem(Place)->text(PKColumn).toInt(), Place);

    for (const auto& Place : Places)
    {
        const auto It = ByPK.find(Place.first);
        if (It == ByPK.end())
        {
            std::cerr << "No preset " << Place.first << " in Items" << std::endl;
            continue;
        }
        Vorlan::Preset& P = *It->second;
        P.TabDisplayOrder.emplace(0, Vorlan::TabOrdering(0, 0)).first->second.Index = Place.second;
        Sess->UpdatePreset(P);
    }
}

// Gotos and countdowns

namespace
{

// Sums of times from a unit are worked out wide; this brings them back for the device calls.
int32_t ClampToInt32(int64_t Value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Marks are keyed by ID, but the row shows the mark's own ID field, so look it up by that.
const Vorlan::PresetMark* FindMark(const std::unordered_map<int32_t, Vorlan::PresetMark>& Marks, int ID)
{
    for (const auto& Entry : Marks)
        if (Entry.second.ID == ID)
            return &Entry.second;
    return nullptr;
}

std::vector<const Vorlan::PresetMark*> MarksByID(const std::unordered_map<int32_t, Vorlan::PresetMark>& Marks)
{
    std::vector<const Vorlan::PresetMark*> Sorted;
    Sorted.reserve(Marks.size());
    for (const auto& Entry : Marks)
        Sorted.push_back(&Entry.second);
    std::sort(Sorted.begin(), Sorted.end(),
              [](const Vorlan::PresetMark* A, const Vorlan::PresetMark* B) { return A->ID < B->ID; });
    return Sorted;
}

QString MarkPositionText(const Vorlan::PresetMark& M, const Vorlan::Preset& P)
{
    return TimeText(static_cast<int64_t>(M.TimeMS) - P.OutPosition);
}

// A mark row's cells, and the preset and time that the row acts on.
struct MarkRow
{
    QStringList Texts;
    int32_t PK;
    int32_t Time;
    qint64 Binding() const { return (static_cast<qint64>(PK) << 32) | static_cast<quint32>(Time); }
};

constexpr int MarkBindingRole = Qt::UserRole;

// Whether Table holds Rows as a rebuild would make them; a tick's remaining time (and its
// colour) in a countdown row is not what a rebuild shows.
bool MarkTableShows(const QTreeWidget* Table, const std::vector<MarkRow>& Rows)
{
    if (Table->topLevelItemCount() != static_cast<int>(Rows.size()))
        return false;
    for (int I = 0; I < Table->topLevelItemCount(); ++I)
    {
        const QTreeWidgetItem* Item = Table->topLevelItem(I);
        const MarkRow& Row = Rows[static_cast<size_t>(I)];
        if (Item->data(0, MarkBindingRole) != QVariant(Row.Binding()))
            return false;
        for (int Column = 0; Column < Row.Texts.size(); ++Column)
            if (Item->text(Column) != Row.Texts[Column] || Item->data(Column, Qt::ForegroundRole).isValid())
                return false;
    }
    return true;
}

// Makes Table's rows anew from Rows, unless it shows them already: a table left alone keeps
// the operator's selection, an open name editor and a paint of the whole table. Added runs
// for each row once it is in the table.
void ShowMarkRows(QTreeWidget* Table, const std::vector<MarkRow>& Rows,
                  const std::function<void(QTreeWidgetItem*, const MarkRow&)>& Added)
{
    if (MarkTableShows(Table, Rows))
        return;
    Table->setUpdatesEnabled(false);
    const int Scroll = Table->verticalScrollBar()->value();
    Table->clear();
    for (const MarkRow& Mark : Rows)
    {
        auto* Row = new QTreeWidgetItem(Mark.Texts);
        Row->setFlags(Row->flags() | Qt::ItemIsEditable);
        Row->setData(0, MarkBindingRole, Mark.Binding());
        Table->addTopLevelItem(Row);
        if (Added)
            Added(Row, Mark);
    }
    Table->verticalScrollBar()->setSliderPosition(Scroll);
    Table->setUpdatesEnabled(true);
}

} // namespace

void VorlanView::UpdateGCs(const Vorlan::Preset& P, const Vorlan::PresetState& PState)
{
    Q_UNUSED(PState);
    // Kept for the life of the program; every view's go buttons share it.
    static const QIcon* const ButIcon = [] {
        const QPixmap Pix(":icons/next.png");
        return new QIcon(Pix.isNull() ? Pix : Pix.scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }();

    std::vector<MarkRow> Gotos;
    for (const Vorlan::PresetMark* M : MarksByID(P.Gotos))
        Gotos.push_back({{QString::number(M->ID), QString(), QString::fromStdString(M->Name), MarkPositionText(*M, P)},
                         P.PK,
                         M->TimeMS});
    std::vector<MarkRow> Countdowns;
    for (const Vorlan::PresetMark* M : MarksByID(P.Countdowns))
        Countdowns.push_back(
            {{QString::number(M->ID), QString::fromStdString(M->Name), MarkPositionText(*M, P), QString()}, P.PK, M->TimeMS});

    const int GoColumn = GotosColumnTypeToIndex(GotosColumn::GOBUTTON);
    ShowMarkRows(GotosView, Gotos, [this, GoColumn](QTreeWidgetItem* Row, const MarkRow& Mark) {
        auto* GoButton = new QPushButton();
        GoButton->setIcon(*ButIcon);
        GoButton->setMaximumSize(16, 16);
        GotosView->setItemWidget(Row, GoColumn, GoButton);
        const int32_t PK = Mark.PK;
        const int32_t Time = Mark.Time;
        connect(GoButton, &QPushButton::clicked, GoButton, [this, PK, Time] { OnGotoTriggered(PK, Time); });
    });
    ShowMarkRows(CountdownsView, Countdowns, {});
}

void VorlanView::UpdateCountdowns(const Vorlan::Preset& P, const Vorlan::PresetState& PState,
                                  const Vorlan::TimeCode& TC)
{
    Q_UNUSED(PState);
    const int IndexColumn = CountdownsColumnTypeToIndex(CountdownsColumn::INDEX);
    const int RemainingColumn = CountdownsColumnTypeToIndex(CountdownsColumn::REMAINING);
    // The first row of each ID, found in one pass instead of one search per mark.
    QHash<QString, QTreeWidgetItem*> Rows;
    for (int I = CountdownsView->topLevelItemCount() - 1; I >= 0; --I)
        Rows.insert(CountdownsView->topLevelItem(I)->text(IndexColumn), CountdownsView->topLevelItem(I));
    for (const auto& Entry : P.Countdowns)
    {
        const Vorlan::PresetMark& M = Entry.second;
        QTreeWidgetItem* Row = Rows.value(QString::number(M.ID));
        if (!Row)
            continue;
        const int64_t Remaining = TC.Time > M.TimeMS ? static_cast<int64_t>(TC.Time) - M.TimeMS : 0;
        Row->setText(RemainingColumn, TimeText(Remaining));
        Row->setForeground(RemainingColumn, QBrush(QColor(RemainingTimeToColor(ClampToInt32(Remaining)))));
    }
}

void VorlanView::OnNewGCClicked(bool IsCountdown)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, P->PK);
    if (!S)
        return;

    int32_t Time = S->TRT;
    if (S->IsPlaying)
    {
        Vorlan::TimeCode TC;
        if (Sess->GetTimeCode(TC, P->PK) != Vorlan::VORLAN_STATUS_OK)
            return;
        Time = TC.Time;
    }
    const std::string Name = TimeText(static_cast<int64_t>(Time) - P->OutPosition).toStdString();
    if (IsCountdown)
        Sess->CreateCountdown(P->PK, Time, Name);
    else
        Sess->CreateGoto(P->PK, Time, Name);
}

void VorlanView::RenameMark(QTreeWidgetItem* I, int Col, int IndexColumn, int NameColumn, MarkMap Marks,
                            RenameMethod Rename)
{
    if (Col != NameColumn)
        return;
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const Vorlan::PresetMark* M = FindMark((*P).*Marks, I->text(IndexColumn).toInt());
    if (!M)
        return;
    if ((Sess->*Rename)(P->PK, M->TimeMS, I->text(NameColumn).toStdString()) == Vorlan::VORLAN_STATUS_OK)
        return;
    // Raises itemChanged again, so the old name is sent once more; a second refusal changes no text.
    I->setText(NameColumn, QString::fromStdString(M->Name));
}

void VorlanView::DeleteSelectedMarks(QTreeWidget* Table, int IndexColumn, MarkMap Marks, DeleteMethod Delete)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    for (const QTreeWidgetItem* Row : Table->selectedItems())
        if (const Vorlan::PresetMark* M = FindMark((*P).*Marks, Row->text(IndexColumn).toInt()))
            (Sess->*Delete)(P->PK, M->TimeMS);
}

void VorlanView::OnGotoChanged(QTreeWidgetItem* I, int Col)
{
    RenameMark(I, Col, GotosColumnTypeToIndex(GotosColumn::INDEX), GotosColumnTypeToIndex(GotosColumn::NAME),
               &Vorlan::Preset::Gotos, &Vorlan::Session::RenameGoto);
}

void VorlanView::OnCountdownChanged(QTreeWidgetItem* I, int Col)
{
    RenameMark(I, Col, CountdownsColumnTypeToIndex(CountdownsColumn::INDEX),
               CountdownsColumnTypeToIndex(CountdownsColumn::NAME), &Vorlan::Preset::Countdowns,
               &Vorlan::Session::RenameCountdown);
}

void VorlanView::OnDelGotoClicked()
{
    DeleteSelectedMarks(GotosView, GotosColumnTypeToIndex(GotosColumn::INDEX), &Vorlan::Preset::Gotos,
                        &Vorlan::Session::DeleteGoto);
}

void VorlanView::OnDelCountdownClicked()
{
    DeleteSelectedMarks(CountdownsView, CountdownsColumnTypeToIndex(CountdownsColumn::INDEX),
                        &Vorlan::Preset::Countdowns, &Vorlan::Session::DeleteCountdown);
}

void VorlanView::OnGotoTriggered(int32_t PK, int32_t Time)
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Handle->GetSession()->SeekTo(PK, Time);
}

// Transport and seeking

namespace
{

constexpr int32_t SeekKeyStepMS = 50;
constexpr int32_t Goto10OffsetMS = 10000;
constexpr int32_t Goto30OffsetMS = 30000;

// One field of the seek box: a run of digits, -1 when it does not fit a 32-bit integer.
int64_t ReadDigitRun(const QByteArray& Text, int& Pos)
{
    int64_t Value = 0;
    for (; Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9'; ++Pos)
        if (Value >= 0 && (Value = Value * 10 + (Text[Pos] - '0')) > std::numeric_limits<int32_t>::max())
            Value = -1;
    return Value;
}

// The whole text read as C's atoi reads it, but an overflow is reported as -1 instead of being undefined.
int64_t ReadLeadingInteger(const QByteArray& Text)
{
    int Pos = 0;
    while (Pos < Text.size() && std::isspace(static_cast<unsigned char>(Text[Pos])))
        ++Pos;
    bool Negative = false;
    if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-'))
        Negative = Text[Pos++] == '-';
    const int64_t Value = ReadDigitRun(Text, Pos);
    if (Value < 0)
        return -1;
    return Negative ? -Value : Value;
}

} // namespace

QTime VorlanView::GetSeekBoxTime() const
{
    const QByteArray Text = SeekBox->text().toUtf8();
    if (Text.isEmpty())
        return QTime(0, 0, 0);

    int64_t Fields[3] = {0, 0, 0};
    const int Colons = Text.count(':');
    if (Colons == 0)
    {
        Fields[2] = ReadLeadingInteger(Text);
    }
    else if (Colons <= 2)
    {
        // Runs by position: after each run exactly one byte is skipped, whatever it is.
        int Pos = 0;
        for (int Field = 2 - Colons; Field < 3; ++Field)
        {
            Fields[Field] = ReadDigitRun(Text, Pos);
            ++Pos;
        }
    }
    else
    {
        return QTime(0, 0, 0);
    }

    for (const int64_t Field : Fields)
        if (Field < 0 || Field > std::numeric_limits<int32_t>::max())
            return QTime();
    return QTime(static_cast<int>(Fields[0]), static_cast<int>(Fields[1]), static_cast<int>(Fields[2]), 0);
}

void VorlanView::SendToSelectedPresets(TransportMethod Method)
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    for (const auto& Entry : GetSelectedPresets(Sess))
        (Sess->*Method)(Entry.second.PK);
}

void VorlanView::OnTakePressed()
{
    SendToSelectedPresets(&Vorlan::Session::Take);
}

void VorlanView::OnPausePressed()
{
    SendToSelectedPresets(&Vorlan::Session::Pause);
}

void VorlanView::OnEndPressed()
{
    SendToSelectedPresets(&Vorlan::Session::End);
}

bool VorlanView::CommitMarkEdit()
{
    // The window-wide shortcut takes Return from an open name editor (Escape it keeps),
    // which would otherwise take or pause presets in the middle of a rename.
    auto* Editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!Editor)
        return false;
    for (QTreeWidget* Table : {GotosView, CountdownsView})
    {
        if (!Table->viewport()->isAncestorOf(Editor))
            continue;
        QAbstractItemDelegate* Delegate = Table->itemDelegate();
        emit Delegate->commitData(Editor);
        emit Delegate->closeEditor(Editor, QAbstractItemDelegate::SubmitModelCache);
        return true;
    }
    return false;
}

void VorlanView::OnEnterKeyPressed()
{
    if (CommitMarkEdit())
        return;
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    // The window-wide shortcut takes Return from the seek box too.
    if (SeekBox->hasFocus())
    {
        OnDirectSeek();
        ScrubBar->setFocus();
        return;
    }

    for (const auto& Entry : GetSelectedPresets(Sess))
    {
        const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, Entry.second.PK);
        if (!S)
            continue;
        if (S->IsPlaying)
            Sess->Pause(Entry.second.PK);
        else
            Sess->Take(Entry.second.PK);
    }
}

void VorlanView::SeekToOutOffset(int32_t Offset)
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    const std::unordered_map<int, Vorlan::Preset> Selected = GetSelectedPresets(Sess);
    const std::unordered_map<int, Vorlan::PresetState> States = GetPresetStates(Sess);
    for (const auto& Entry : Selected)
        Sess->SeekTo(Entry.second.PK, ClampToInt32(static_cast<int64_t>(Entry.second.OutPosition) + Offset));

    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPreset(Sess);
    if (!P)
        return;
    const auto State = States.find(P->PK);
    if (State != States.end())
        ScrubBar->SetBaseTimes(State->second.TRT, ClampToInt32(static_cast<int64_t>(P->OutPosition) + Offset));
}

void VorlanView::OnGoto10Pressed()
{
    SeekToOutOffset(Goto10OffsetMS);
}

void VorlanView::OnGoto30Pressed()
{
    SeekToOutOffset(Goto30OffsetMS);
}

void VorlanView::OnDirectSeek()
{
    // Leaving the box also finishes editing; only Return typed in it seeks.
    if (!SeekBox->hasFocus())
        return;
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    Vorlan::Session* Sess = Handle->GetSession();

    const QTime Time = GetSeekBoxTime();
    const int32_t MS = Time.isValid() ? Time.msecsSinceStartOfDay() : 0;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPreset(Sess);
    if (!P)
        return;
    Sess->SeekTo(P->PK, ClampToInt32(static_cast<int64_t>(MS) + P->OutPosition));
}

void VorlanView::OnSeekKey(bool Right)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, P->PK);
    if (!S)
        return;

    // Times count down to the end, so forward is smaller.
    const int32_t NewTime =
        ClampToInt32(static_cast<int64_t>(ScrubBar->GetHead()) + (Right ? -SeekKeyStepMS : SeekKeyStepMS));
    ScrubBar->SetBaseTimes(S->TRT, NewTime);
    Sess->SeekTo(P->PK, NewTime);

    if (S->IsPaused)
    {
        // A paused unit sends no time codes, so show the step at once.
        Vorlan::TimeCode TC;
        if (Sess->GetTimeCode(TC, P->PK) != Vorlan::VORLAN_STATUS_OK)
            return;
        TC.Time = NewTime;
        AcceptTimeCodes({{P->PK, TC}});
    }
}

void VorlanView::OnScrubMoved(int32_t Value)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    Sess->SeekTo(P->PK, Value);
}

void VorlanView::OnTrimStartMoved(int32_t Value)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    P->InPosition = Value;
    Sess->UpdatePreset(*P);
}

void VorlanView::OnTrimEndMoved(int32_t Value)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    P->OutPosition = Value;
    Sess->UpdatePreset(*P);
}

void VorlanView::OnSetInPointClicked()
{
    OnTrimStartMoved(ScrubBar->GetHead());
}

void VorlanView::OnSetOutPointClicked()
{
    OnTrimEndMoved(ScrubBar->GetHead());
}

void VorlanView::OnResetTrimClicked()
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, P->PK);
    if (!S)
        return;
    P->InPosition = S->TRT;
    P->OutPosition = 0;
    Sess->UpdatePreset(*P);
}

// Time codes and remaining time

QString VorlanView::RemainingTimeToColor(int32_t Time)
{
    if (Time > 20999)
        return QStringLiteral("white");
    if (Time > 11000)
        return QStringLiteral("yellow");
    return QStringLiteral("red");
}

namespace
{

// A progress bar repaints itself at once for every new value, a paint and a flush of its own;
// the level meters move with every time code, so they join the view's next paint instead.
void SetLevelMeter(QProgressBar* Meter, int Level)
{
    if (Meter->value() == Level)
        return;
    Meter->setUpdatesEnabled(false);
    Meter->setValue(Level);
    Meter->setUpdatesEnabled(true);
}

} // namespace

void VorlanView::AcceptTimeCodes(const std::unordered_map<int, Vorlan::TimeCode>& Timecodes)
{
    std::unique_ptr<SessionHandle> Handle;
    std::vector<Vorlan::Preset> Presets;
    Vorlan::Session* Sess = ReadPresetsWithHandle(Handle, Presets);
    if (!Sess)
        return;
    std::unordered_map<int32_t, const Vorlan::Preset*> ByPK;
    for (const Vorlan::Preset& P : Presets)
        ByPK.emplace(P.PK, &P);
    const std::unordered_map<int, Vorlan::PresetState> States = GetPresetStates(Sess);

    for (const auto& Entry : Timecodes)
    {
        const Vorlan::TimeCode& TC = Entry.second;
        const auto PresetIt = ByPK.find(TC.PK);
        const auto StateIt = States.find(TC.PK);
        if (PresetIt == ByPK.end() || StateIt == States.end())
            continue;
        const Vorlan::Preset& P = *PresetIt->second;
        const Vorlan::PresetState& S = StateIt->second;

        const int32_t In = P.InPosition != 0 ? P.InPosition : S.TRT;
        const int32_t Out = P.OutPosition;
        const int64_t Remaining = static_cast<int64_t>(TC.Time) - Out;
        const QString Color = RemainingTimeToColor(ClampToInt32(Remaining));
        const QString Text = TimeText(Remaining);

        if (QTreeWidgetItem* Row = LookupPresetItem(Entry.first))
            SetPresetTimeCell(Row, Color, Text);

        if (!S.IsSelected)
            continue;
        UpdateCountdowns(P, S, TC);
        // Never overwrite what the operator is typing.
        if (!SeekBox->hasFocus())
            SetSeekBoxTime(Color, Text);
        ScrubBar->SetTRT(S.TRT);
        ScrubBar->SetTrim(In, Out);
        if (!ScrubBar->isSliderDown())
        {
            ScrubBar->SetShowPlayHead(true);
            ScrubBar->SetBaseTimes(S.TRT, TC.Time);
        }
        // A unit that reports fewer channels shows silence on the missing ones.
        SetLevelMeter(LChannelVol, TC.VUData.size() > 0 ? TC.VUData[0] : 0);
        SetLevelMeter(RChannelVol, TC.VUData.size() > 1 ? TC.VUData[1] : 0);
    }
}

void VorlanView::SetPresetTimeCell(QTreeWidgetItem* Row, const QString& Color, const QString& Text)
{
    const int TimeColumn = PresetColumnTypeToIndex(PresetColumn::TIME);
    const QBrush Brush{QColor(Color)};
    // Told of any change in a column that fits its contents, the header measures every cell of
    // every such column again. A text as wide as the one it replaces cannot change a column, so
    // that change goes to the row quietly and only its cell is repainted.
    const QFontMetrics Metrics = PresetsView->fontMetrics();
    if (Metrics.horizontalAdvance(Row->text(TimeColumn)) != Metrics.horizontalAdvance(Text))
    {
        Row->setForeground(TimeColumn, Brush);
        Row->setText(TimeColumn, Text);
        return;
    }
    if (Row->foreground(TimeColumn) == Brush && Row->text(TimeColumn) == Text)
        return;
    {
        const QSignalBlocker Quiet(PresetsView->model());
        Row->setForeground(TimeColumn, Brush);
        Row->setText(TimeColumn, Text);
    }
    if (!PresetsView->isVisible())
        return;
    const QRect RowRect = PresetsView->visualItemRect(Row);
    const QHeaderView* Header = PresetsView->header();
    PresetsView->viewport()->update(
        QRect(Header->sectionViewportPosition(TimeColumn), RowRect.top(), Header->sectionSize(TimeColumn), RowRect.height()));
}

void VorlanView::SetSeekBoxTime(const QString& Color, const QString& Text)
{
    // Setting a style sheet, even the same one again, polishes the box anew.
    const QString Sheet = "color: " + Color + ";";
    if (SeekBox->styleSheet() != Sheet)
        SeekBox->setStyleSheet(Sheet);
    SeekBox->setText(Text);
}

void VorlanView::SetBaseTRT(Vorlan::Session* Sess, int32_t PK)
{
    const std::unique_ptr<Vorlan::Preset> P = LookupPreset(Sess, PK);
    if (!P)
        return;
    const std::unique_ptr<Vorlan::PresetState> S = LookupPresetState(Sess, PK);
    if (!S)
        return;
    ShowBaseTimes(*P, *S);
}

void VorlanView::ShowBaseTimes(const Vorlan::Preset& P, const Vorlan::PresetState& S)
{
    const int32_t In = P.InPosition != 0 ? P.InPosition : S.TRT;
    const int32_t Out = P.OutPosition;
    const int64_t Length = static_cast<int64_t>(In) - Out;
    Times->setText(TimeText(Length));

    if (!S.IsPlaying)
    {
        if (!SeekBox->hasFocus())
            SetSeekBoxTime(RemainingTimeToColor(ClampToInt32(Length)), TimeText(Length));
        ScrubBar->SetBaseTimes(S.TRT, In);
        ScrubBar->SetTrim(In, Out);
    }
    ScrubBar->SetShowPlayHead(S.IsPlaying);
}

// Audio and video levels

namespace
{

// The one asset of the chosen player's canvas, or null when the canvas has none or several.
Vorlan::PinnedAsset* ChosenPlayerAsset(Vorlan::Preset& P, const QString& Choice)
{
    if (Choice.isEmpty())
        return nullptr;
    // "Player n": the number follows the first seven characters.
    const int N = std::atoi(qs2cs(Choice.mid(7)));
    if (N < 1 || N > 32)
        return nullptr;
    Vorlan::CanvasInfo* Canvas = P.LookupCanvasByPlayer(static_cast<Vorlan::Player>(1u << (N - 1)));
    if (!Canvas || Canvas->Assets.size() != 1)
        return nullptr;
    return &Canvas->Assets.front();
}

} // namespace

void VorlanView::SetVolSliders(const Vorlan::Preset& P)
{
    if (P.Volume.size() <= 1)
        return;
    // Showing a preset must not send it back.
    const QSignalBlocker BlockL(LChannel);
    const QSignalBlocker BlockR(RChannel);
    LChannel->setValue(P.Volume[0]);
    RChannel->setValue(P.Volume[1]);
}

void VorlanView::OnVolSliderMoved(int NewValue, QSlider* Us)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    const bool Bound = BindAudioChannels->checkState() != Qt::Unchecked;
    if (P->Volume.size() < 2)
        P->Volume.resize(2, 0);
    const auto Level = static_cast<uint16_t>(std::clamp(NewValue, 0, 65535));
    if (Us == LChannel || Bound)
        P->Volume[0] = Level;
    if (Us == RChannel || Bound)
        P->Volume[1] = Level;
    Sess->UpdatePreset(*P);
}

void VorlanView::SetVideoSliderPlayers(const Vorlan::Preset& P)
{
    QStringList Items;
    for (uint32_t I = 0; I < P.Canvases.size(); ++I)
    {
        const std::unique_ptr<Vorlan::PlayerRange> Range(P.GetPlayerRangeForCanvas(I));
        if (Range)
            Items.append("Player " + QString::number(Range->first));
    }
    // The same entries keep the operator's choice as they are: a refill would show the same
    // box, only after reading the unit's presets for each entry it passes through.
    bool Same = ActivePlayerSel->count() == Items.size();
    for (int I = 0; Same && I < Items.size(); ++I)
        Same = ActivePlayerSel->itemText(I) == Items[I];
    if (Same)
        return;

    const QString Previous = ActivePlayerSel->currentText();
    ActivePlayerSel->clear();
    ActivePlayerSel->addItems(Items);
    if (Items.contains(Previous))
        ActivePlayerSel->setCurrentText(Previous);
}

void VorlanView::UpdateVideoSliders(const Vorlan::Preset& P)
{
    Vorlan::Preset Copy = P;
    const Vorlan::PinnedAsset* Asset = ChosenPlayerAsset(Copy, ActivePlayerSel->currentText());
    if (!Asset)
        return;
    const std::pair<QSlider*, float> Levels[] = {{BrightnessSel, Asset->Brightness},
                                                 {ContrastSel, Asset->Contrast},
                                                 {SaturationSel, Asset->Saturation},
                                                 {HueSel, Asset->Hue}};
    for (const auto& Level : Levels)
    {
        // Truncated, and clamped before the conversion so an odd level cannot overflow an int.
        const double Scaled = std::trunc(100.0 * static_cast<double>(Level.second));
        if (std::isnan(Scaled))
            continue;
        const QSignalBlocker Block(Level.first);
        Level.first->setValue(static_cast<int>(std::clamp(Scaled, -1000.0, 1000.0)));
    }
}

void VorlanView::OnVideoSliderChanged(float NewValue, float Vorlan::PinnedAsset::*Member)
{
    std::unique_ptr<SessionHandle> Handle;
    const std::unique_ptr<Vorlan::Preset> P = GetSelectedPresetWithHandle(Handle);
    if (!P)
        return;
    Vorlan::Session* Sess = Handle->GetSession();
    Vorlan::PinnedAsset* Asset = ChosenPlayerAsset(*P, ActivePlayerSel->currentText());
    if (!Asset)
        return;
    Asset->*Member = NewValue;
    Sess->UpdatePreset(*P);
}

// Assets panel and initial metadata scan

namespace
{

constexpr qint64 ScanRepaintMS = 40;
// How long the scan waits for the window system to show its window before it reads anyway.
constexpr qint64 ScanMapWaitMS = 1000;

QString AssetSizeText(int64_t Bytes)
{
    if (Bytes > 1073741823)
        return QString::number(static_cast<double>(Bytes) / 1073741824.0, 'f', 2) + "GiB";
    return QString::number(static_cast<double>(Bytes) / 1048576.0, 'f', 2) + "MiB";
}

// States the table has no name for still get a readable cell.
QString AssetStateText(Vorlan::AssetState State)
{
    const auto It = AssetStateNames.find(State);
    return It != AssetStateNames.end() ? QString::fromStdString(It->second) : QStringLiteral("Unknown");
}

} // namespace

AssetsLoadingDialog::AssetsLoadingDialog() : QWidget(nullptr)
{
    setupUi(this);
    PBar->setFormat("Asset %v of %m (%p%)");
    WindowPlacement::OpenOverMainWindow(this);
}

AssetsLoadingDialog::~AssetsLoadingDialog() = default;

void AssetsLoadingDialog::SetTotal(uint32_t TotalAssets)
{
    this->TotalAssets = TotalAssets;
    UpdateProgress();
}

void AssetsLoadingDialog::Increment()
{
    ++Completed;
    UpdateProgress();
}

void AssetsLoadingDialog::UpdateProgress()
{
    // The bar counts in int; a total beyond that would turn negative.
    constexpr uint32_t Limit = static_cast<uint32_t>(std::numeric_limits<int>::max());
    PBar->setMaximum(static_cast<int>(std::min(TotalAssets, Limit)));
    PBar->setMinimum(0);
    PBar->setValue(static_cast<int>(std::min(Completed, Limit)));
}

QStringList VorlanView::AssetRowTexts(const Vorlan::Asset& A, bool& HasMetadata)
{
    QStringList Texts;
    Texts.reserve(static_cast<int>(AssetColumn::MAX) - 1);
    Texts << QString::fromStdString(StripPathFromFilename(A.FullPath)) << AssetStateText(A.Status)
          << QString::fromStdString(StripFilenameFromPath(A.FullPath));
    const QString Size = AssetSizeText(A.TotalSize);

    const std::unique_ptr<Vorlan::AssetMetadata> MD = MDCache.LookupAsset(A);
    HasMetadata = MD != nullptr;
    if (MD)
    {
        QString Codec = QString::fromStdString(MD->VideoFormat);
        if (!MD->AudioFormat.empty())
            Codec += "/" + QString::fromStdString(MD->AudioFormat);
        Texts << TimeText(MD->Duration) << Size
              << QString("%1x%2@%3").arg(MD->Resolution.Width).arg(MD->Resolution.Height).arg(MD->FPS) << Codec
              << QString::number(MD->ASampleRate) << QString::number(MD->AChannels);
    }
    else
    {
        Texts << QString() << Size << QString() << QString() << QString() << QString();
    }
    return Texts;
}

bool VorlanView::AssetRowIsCurrent(const AssetRow& Row, const Vorlan::Asset& A)
{
    // The texts follow from these fields and the cache, whose entry holds while checksum and
    // state do; a row without metadata that the cache could serve asks it again.
    const bool CouldHaveMetadata = A.Status == Vorlan::VORLAN_ASSETSTATE_READY && !A.Checksum.empty();
    return Row.Source.Status == A.Status && Row.Source.TotalSize == A.TotalSize &&
           Row.Source.Checksum == A.Checksum && (Row.HasMetadata || !CouldHaveMetadata);
}

void VorlanView::RebuildAssetRows(const std::vector<Vorlan::Asset>& Assets)
{
    AssetsView->clear();
    AssetRows.clear();
    AssetRows.reserve(Assets.size());
    QList<QTreeWidgetItem*> Rows;
    Rows.reserve(static_cast<int>(Assets.size()));
    for (const Vorlan::Asset& A : Assets)
    {
        bool HasMetadata = false;
        Rows.append(new QTreeWidgetItem(AssetRowTexts(A, HasMetadata)));
        AssetRows.push_back({A, HasMetadata});
    }
    // One insertion for all rows, so the table's work stays in step with its row count.
    AssetsView->addTopLevelItems(Rows);
}

void VorlanView::UpdateAssetRow(int Index, const Vorlan::Asset& A)
{
    AssetRow& Row = AssetRows[static_cast<size_t>(Index)];
    if (!AssetRowIsCurrent(Row, A))
    {
        const QStringList Texts = AssetRowTexts(A, Row.HasMetadata);
        QTreeWidgetItem* Item = AssetsView->topLevelItem(Index);
        QAbstractItemModel* Model = AssetsView->model();
        {
            // The row changes as one: told of each cell, the header would measure the
            // columns again once per cell.
            const QSignalBlocker Quiet(Model);
            for (int Column = 0; Column < Texts.size(); ++Column)
                if (Item->text(Column) != Texts[Column])
                    Item->setText(Column, Texts[Column]);
        }
        emit Model->dataChanged(Model->index(Index, 0), Model->index(Index, Texts.size() - 1));
    }
    Row.Source = A;
}

bool VorlanView::UpdateAssetRows(const std::vector<Vorlan::Asset>& Assets)
{
    if (AssetRows.empty() || AssetsView->topLevelItemCount() != static_cast<int>(AssetRows.size()))
        return false;

    // Mostly the same assets in the same order: then each row is only compared.
    if (Assets.size() == AssetRows.size() &&
        std::equal(Assets.begin(), Assets.end(), AssetRows.begin(),
                   [](const Vorlan::Asset& A, const AssetRow& Row) { return A.FullPath == Row.Source.FullPath; }))
    {
        for (size_t I = 0; I < Assets.size(); ++I)
            UpdateAssetRow(static_cast<int>(I), Assets[I]);
        return true;
    }

    // Otherwise the rows that stay must keep their order; assets come and go anywhere in the list.
    std::unordered_map<std::string, size_t> NewPlace;
    NewPlace.reserve(Assets.size());
    for (size_t I = 0; I < Assets.size(); ++I)
        if (!NewPlace.emplace(Assets[I].FullPath, I).second)
            return false;
    std::unordered_set<std::string> OldPaths;
    OldPaths.reserve(AssetRows.size());
    size_t Kept = 0;
    size_t LastPlace = 0;
    for (const AssetRow& Row : AssetRows)
    {
        if (!OldPaths.insert(Row.Source.FullPath).second)
            return false;
        const auto It = NewPlace.find(Row.Source.FullPath);
        if (It == NewPlace.end())
            continue;
        if (Kept++ > 0 && It->second < LastPlace)
            return false;
        LastPlace = It->second;
    }
    // Building most rows anew costs more than building the table anew.
    const size_t Changed = (Assets.size() - Kept) + (AssetRows.size() - Kept);
    if (Changed * 2 > Assets.size())
        return false;

    for (int Index = static_cast<int>(AssetRows.size()) - 1; Index >= 0; --Index)
    {
        if (NewPlace.count(AssetRows[static_cast<size_t>(Index)].Source.FullPath))
            continue;
        delete AssetsView->takeTopLevelItem(Index);
        AssetRows.erase(AssetRows.begin() + Index);
    }

    // The rows are now the kept assets in list order; new ones go in between, a run at a time.
    int Index = 0;
    QList<QTreeWidgetItem*> Run;
    std::vector<AssetRow> RunRows;
    const auto InsertRun = [&] {
        if (Run.isEmpty())
            return;
        AssetsView->insertTopLevelItems(Index, Run);
        AssetRows.insert(AssetRows.begin() + Index, RunRows.begin(), RunRows.end());
        Index += Run.size();
        Run.clear();
        RunRows.clear();
    };
    for (const Vorlan::Asset& A : Assets)
    {
        if (OldPaths.count(A.FullPath))
        {
            InsertRun();
            UpdateAssetRow(Index++, A);
            continue;
        }
        AssetRow Row{A, false};
        Run.append(new QTreeWidgetItem(AssetRowTexts(A, Row.HasMetadata)));
        RunRows.push_back(std::move(Row));
    }
    InsertRun();
    return true;
}

void VorlanView::AcceptAssets(const std::vector<Vorlan::Asset>& Assets)
{
    const int ScrollValue = AssetsView->verticalScrollBar()->value();
    AssetsView->setUpdatesEnabled(false);

    // A report mostly changes a few assets (an ingest, one at a time), so only their rows are
    // written; the table shows what a rebuild would, the selection going as it would with the rows.
    AssetsView->selectionModel()->clear();
    if (!UpdateAssetRows(Assets))
        RebuildAssetRows(Assets);

    BrowserDialog->UpdateIngestProgress(Assets);
    UpdateAssetsLabel(Assets);

    QCoreApplication::processEvents();

    AssetsView->verticalScrollBar()->setSliderPosition(ScrollValue);
    AssetsView->setUpdatesEnabled(true);
}

void VorlanView::UpdateAssetsLabel(const std::vector<Vorlan::Asset>& Assets)
{
    if (Assets.empty())
        AssetsLabel->setText("<b><font color=\"red\">No assets</font></b>");
    else
        AssetsLabel->setText("<b>" + QString::number(Assets.size()) + "</b> assets detected");
}

void VorlanView::OnAssetToggleClicked()
{
    const bool Expanded = AssetViewExpanded;
    PanelSplit->setStretchFactor(1, Expanded ? 1 : 0);
    PanelSplit->setStretchFactor(0, Expanded ? 0 : 1);
    PresetsGridWidget->setVisible(Expanded);
    PropertiesTabs->setVisible(Expanded);
    ToggleAssetsViewButton->setIcon(QIcon(QPixmap(Expanded ? ":icons/next.png" : ":icons/prev.png")));
    for (int Tab = 1; Tab < GCTabs->count(); ++Tab)
        GCTabs->setTabEnabled(Tab, Expanded);
    AssetViewExpanded = !Expanded;
}

void VorlanView::OnAssetImportClicked()
{
    BrowserDialog->show();
    BrowserDialog->raise();
    BrowserDialog->activateWindow();
}

void VorlanView::OnAssetDeleteClicked()
{
    const int NameColumn = AssetColumnTypeToIndex(AssetColumn::NAME);
    const int FolderColumn = AssetColumnTypeToIndex(AssetColumn::FOLDER);
    std::deque<std::string> Paths;
    for (const QTreeWidgetItem* Row : AssetsView->selectedItems())
    {
        const std::string Path = std::string(qs2cs(Row->text(FolderColumn))) + "\\" + qs2cs(Row->text(NameColumn));
        Paths.push_front(Path);
        std::cout << "Marking asset \"" << Path << "\" for deletion" << std::endl;
    }

    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    for (const std::string& Path : Paths)
        if (Handle->GetSession()->DeleteAsset(Path) != Vorlan::VORLAN_STATUS_OK)
            std::cerr << "Warning: Failed to delete asset \"" << Path << "\"!" << std::endl;
}

void VorlanView::InitialAssetScan()
{
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle || !Handle->GetSession())
        return;
    std::vector<Vorlan::Asset> Assets;
    if (Handle->GetSession()->GetAssets(Assets) != Vorlan::VORLAN_STATUS_OK)
        return;

    // Declared after the handle, so the window goes first.
    auto Dialog = std::make_unique<AssetsLoadingDialog>();
    Dialog->SetTotal(static_cast<uint32_t>(Assets.size()));
    Dialog->show();
    QCoreApplication::processEvents();
    // The window system maps a new window in its own time, and the reads below keep the event
    // loop too busy to paint: until the window's first paint it would stay an empty box.
    QElapsedTimer SinceShown;
    SinceShown.start();
    while (Dialog->isVisible() && !Dialog->testAttribute(Qt::WA_Mapped) && !SinceShown.hasExpired(ScanMapWaitMS))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // The bar counts every asset, but painting it for each would cost more than the reads: a
    // count shows when the event pass after it comes ScanRepaintMS or more after the last one.
    QElapsedTimer SinceRepaint;
    SinceRepaint.start();
    for (const Vorlan::Asset& A : Assets)
    {
        Dialog->PBar->setUpdatesEnabled(false);
        Dialog->Increment();
        if (SinceRepaint.hasExpired(ScanRepaintMS))
        {
            Dialog->PBar->setUpdatesEnabled(true);
            SinceRepaint.restart();
        }
        QCoreApplication::processEvents();
        MDCache.LookupAsset(A);
    }
}
