#include "simulator.h"

#include "common.h"
#include "elidedlabel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>

namespace Simulator
{

namespace
{

using Vorlan::EasyCanvasAlignment;

// Recognition takes the first placement, in this order, that gives the stored coordinates:
// Scale (centred before the edges), then Stretch, then Native with the centred one last.
constexpr EasyCanvasAlignment TrialOrder[] = {
    Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Vorlan::VORLAN_ECALIGN_SCALED_RIGHT, Vorlan::VORLAN_ECALIGN_SCALED_LEFT,
    Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM,   Vorlan::VORLAN_ECALIGN_SCALED_TOP,   Vorlan::VORLAN_ECALIGN_STRETCHED,
    Vorlan::VORLAN_ECALIGN_BOTTOMRIGHT,     Vorlan::VORLAN_ECALIGN_BOTTOMLEFT,   Vorlan::VORLAN_ECALIGN_TOPRIGHT,
    Vorlan::VORLAN_ECALIGN_TOPLEFT,         Vorlan::VORLAN_ECALIGN_TOPCENTER,    Vorlan::VORLAN_ECALIGN_BOTTOMCENTER,
    Vorlan::VORLAN_ECALIGN_CENTERRIGHT,     Vorlan::VORLAN_ECALIGN_CENTERLEFT,   Vorlan::VORLAN_ECALIGN_CENTERED,
};

// Values outside the trial order sort after it, by value.
size_t TrialRank(EasyCanvasAlignment Alignment)
{
    const auto It = std::find(std::begin(TrialOrder), std::end(TrialOrder), Alignment);
    return It != std::end(TrialOrder) ? static_cast<size_t>(It - std::begin(TrialOrder))
                                      : std::size(TrialOrder) + static_cast<size_t>(Alignment);
}

// Walking the forward table visits its rows in the trial order, whatever the hash.
struct TrialOrderLess
{
    bool operator()(EasyCanvasAlignment A, EasyCanvasAlignment B) const { return TrialRank(A) < TrialRank(B); }
};

// The whole record as one 64-bit value: SizerBox low, then Up, Down, Left, Right a byte each.
struct SimButtonStatesHash
{
    size_t operator()(const SimButtonStates& S) const
    {
        const uint64_t Value = static_cast<uint64_t>(S.SizerBox) | static_cast<uint64_t>(S.Up) << 32 |
                               static_cast<uint64_t>(S.Down) << 40 | static_cast<uint64_t>(S.Left) << 48 |
                               static_cast<uint64_t>(S.Right) << 56;
        return std::hash<uint64_t>()(Value);
    }
};

using StatesMapType = std::map<EasyCanvasAlignment, SimButtonStates, TrialOrderLess>;
using ReverseStatesMapType = std::unordered_map<SimButtonStates, EasyCanvasAlignment, SimButtonStatesHash>;

constexpr uint32_t Native = 0, Scale = 1, Stretch = 2;

// Fresh copies of the placement table and its reverse; GUI thread only.
std::pair<StatesMapType, ReverseStatesMapType> GetSizingMaps()
{
    // Fields: SizerBox, Up, Down, Left, Right.
    static const StatesMapType StatesMap = {
        {Vorlan::VORLAN_ECALIGN_CENTERED, {Native, false, false, false, false}},
        {Vorlan::VORLAN_ECALIGN_CENTERLEFT, {Native, false, false, true, false}},
        {Vorlan::VORLAN_ECALIGN_CENTERRIGHT, {Native, false, false, false, true}},
        {Vorlan::VORLAN_ECALIGN_BOTTOMCENTER, {Native, false, true, false, false}},
        {Vorlan::VORLAN_ECALIGN_TOPCENTER, {Native, true, false, false, false}},
        {Vorlan::VORLAN_ECALIGN_TOPLEFT, {Native, true, false, true, false}},
        {Vorlan::VORLAN_ECALIGN_TOPRIGHT, {Native, true, false, false, true}},
        {Vorlan::VORLAN_ECALIGN_BOTTOMLEFT, {Native, false, true, true, false}},
        {Vorlan::VORLAN_ECALIGN_BOTTOMRIGHT, {Native, false, true, false, true}},
        {Vorlan::VORLAN_ECALIGN_STRETCHED, {Stretch, false, false, false, false}},
        {Vorlan::VORLAN_ECALIGN_SCALED_TOP, {Scale, true, false, false, false}},
        {Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM, {Scale, false, true, false, false}},
        {Vorlan::VORLAN_ECALIGN_SCALED_LEFT, {Scale, false, false, true, false}},
        {Vorlan::VORLAN_ECALIGN_SCALED_RIGHT, {Scale, false, false, false, true}},
        {Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, {Scale, false, false, false, false}},
    };
    static ReverseStatesMapType ReverseStatesMap;
    if (ReverseStatesMap.empty())
        for (const auto& Row : StatesMap)
            ReverseStatesMap.emplace(Row.second, Row.first);
    return {StatesMap, ReverseStatesMap};
}

// The assets that the library gives a copy of Canvas, emptied, for AssetPath at Alignment.
// Empty when it places nothing (it refuses, for instance, to scale an asset without a size).
std::vector<Vorlan::PinnedAsset> PlaceOnCopy(EasyCanvasAlignment Alignment, const std::string& AssetPath,
                                             const Vorlan::Size2D& Resolution, const Vorlan::CanvasInfo& Canvas)
{
    Vorlan::CanvasInfo Copy = Canvas;
    Copy.Assets.clear();
    Vorlan::AttachAssetToCanvas(Alignment, AssetPath, Resolution, Copy);
    return std::move(Copy.Assets);
}

void ReleaseIfOwned(Vorlan::Preset* Preset, Vorlan::PresetState* State, bool Owned)
{
    if (!Owned)
        return;
    delete Preset;
    delete State;
}

// The pane's tooltip: the asset's path as it is, never read as markup.
QString PaneToolTip(const Vorlan::CanvasInfo& Canvas)
{
    if (Canvas.Assets.empty())
        return QStringLiteral("No asset");
    return ElidedLabel::PlainToolTip(QString::fromStdString(Canvas.Assets.front().FullPath));
}

} // namespace

bool SimButtonStates::operator==(const SimButtonStates& Other) const
{
    return SizerBox == Other.SizerBox && Up == Other.Up && Down == Other.Down && Left == Other.Left &&
           Right == Other.Right;
}

// Pane sizes

uint32_t SimulatorPaneConfig::CalcROBaseSize()
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return SmallROSize;
    const QRect Geometry = Screen->geometry();
    if (static_cast<uint32_t>(Geometry.width()) < PreferredScreenWidth ||
        static_cast<uint32_t>(Geometry.height()) < PreferredScreenHeight)
        return SmallROSize;
    return DefaultROSize;
}

double SimulatorPaneConfig::GetSizeMultiplier(const Vorlan::Size2D& Res)
{
    if (Res.Width > MaxHDVideoWidth)
        return 1.25;
    if (Res.Width <= MinHDVideoWidth)
        return 0.75;
    return 1.0;
}

Vorlan::Size2D SimulatorPaneConfig::CalcWidget2D(const Vorlan::Size2D& Res, bool ReadOnly)
{
    const uint32_t Base = ReadOnly ? CalcROBaseSize() : DefaultSize;
    const int32_t Height = static_cast<int32_t>(GetSizeMultiplier(Res) * Base);
    int32_t Width = 0;
    // Without a positive width and height there is no aspect ratio to draw.
    if (Res.Width > 0 && Res.Height > 0)
    {
        const double Ratio = static_cast<double>(Res.Width) / static_cast<double>(Res.Height);
        // Held to the largest widget size, so an absurd canvas still gives a defined number.
        Width = static_cast<int32_t>(std::min(static_cast<double>(Height) * Ratio, double(QWIDGETSIZE_MAX)));
    }
    VRLN_DEBUG("Got Size2D Width " << Width << " Height " << Height);
    Vorlan::Size2D Size;
    Size.Width = Width;
    Size.Height = Height;
    return Size;
}

// Pane

SimulatorPaneWidget::SimulatorPaneWidget(const SimulatorPaneConfig& Cfg, MetadataCache& MDCache)
    : QWidget(nullptr), CurCfg(Cfg), MDCache(MDCache)
{
    setupUi(this);
    for (QPushButton* Button : {TopArrow, BottomArrow, LeftArrow, RightArrow, ResetButton})
        connect(Button, &QPushButton::clicked, this, [this, Button] { OnArrowClicked(Button); });
    // LoadButtonStates blocks the box's signals, so only the operator's changes come here.
    connect(SizingBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { OnSizingModeChanged(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { OnClearClicked(); });
    SetConfig(Cfg);
}

SimulatorPaneWidget::~SimulatorPaneWidget() = default;

void SimulatorPaneWidget::SetConfig(const SimulatorPaneConfig& Cfg)
{
    ShowConfig(Cfg, false, true);
}

void SimulatorPaneWidget::ShowAsNew(const SimulatorPaneConfig& Cfg, bool KeepOpenList)
{
    ShowConfig(Cfg, true, KeepOpenList);
}

void SimulatorPaneWidget::ShowConfig(const SimulatorPaneConfig& Cfg, bool AsNew, bool KeepOpenList)
{
    if (AsNew && !KeepOpenList)
        SizingBox->hidePopup();
    const Vorlan::Size2D& Dimensions = Cfg.Canvas->CanvasCfg.Dimensions;
    ResLabel->setText(QStringLiteral("%1x%2").arg(Dimensions.Width).arg(Dimensions.Height));

    const std::unique_ptr<Vorlan::PlayerRange> Range(Vorlan::GetPlayerRange(Cfg.Players));
    if (!Range)
        OutputsLabel->clear();
    else if (Range->first == Range->second)
        OutputsLabel->setText(QStringLiteral("Output %1").arg(Range->first));
    else
        OutputsLabel->setText(QStringLiteral("Outputs %1-%2").arg(Range->first).arg(Range->second));

    // A path from the unit is shown as plain text, so no character of it can act as markup.
    if (Cfg.Canvas->Assets.empty())
    {
        PaneLabel->setTextFormat(Qt::RichText);
        PaneLabel->setText(QStringLiteral("<b><font color=\"red\">No asset</font></b>"));
    }
    else
    {
        PaneLabel->setTextFormat(Qt::PlainText);
        PaneLabel->setText(QString::fromStdString(Cfg.Canvas->Assets.front().FullPath));
    }

    const QSize Scaled(Cfg.ScaledSize.Width, Cfg.ScaledSize.Height);
    PaneWidget->setMinimumSize(Scaled);
    PaneWidget->setMaximumSize(Scaled);
    SimLabelsWidget->setMinimumWidth(Scaled.width());
    SimLabelsWidget->setMaximumWidth(Scaled.width());

    CurCfg = Cfg;
    // Set once, to what is shown in the end: the controls emit nothing that could be sent.
    SimButtonStates States; // a new pane's: Native, no arrow
    if (RecognisePlacement(States) || AsNew)
        LoadButtonStates(States);

    ClearButton->setHidden(CurCfg.ReadOnly);
    if (CurCfg.CurPresetState)
    {
        const bool Playing = CurCfg.CurPresetState->IsPlaying;
        SizingBox->setEnabled(!Playing);
        SizingBox->setToolTip(Playing ? QStringLiteral("Scale mode cannot be changed while the preset is running.")
                                      : QStringLiteral("Click to change scale mode"));
    }
    else if (AsNew)
    {
        SizingBox->setEnabled(true);
        SizingBox->setToolTip(QStringLiteral("Set sizing mode"));
    }
}

const SimulatorPaneConfig& SimulatorPaneWidget::GetCfg() const
{
    return CurCfg;
}

SimButtonStates SimulatorPaneWidget::GetButtonStates()
{
    SimButtonStates States;
    States.SizerBox = static_cast<uint32_t>(SizingBox->currentIndex());
    States.Up = !TopArrow->isEnabled();
    States.Down = !BottomArrow->isEnabled();
    States.Left = !LeftArrow->isEnabled();
    States.Right = !RightArrow->isEnabled();
    return States;
}

void SimulatorPaneWidget::LoadButtonStates(const SimButtonStates& States)
{
    {
        const QSignalBlocker Blocker(SizingBox);
        SizingBox->setCurrentIndex(static_cast<int>(States.SizerBox));
    }
    TopArrow->setEnabled(!States.Up);
    BottomArrow->setEnabled(!States.Down);
    LeftArrow->setEnabled(!States.Left);
    RightArrow->setEnabled(!States.Right);
}

void SimulatorPaneWidget::LoadButtonStatesFromPreset()
{
    SimButtonStates States;
    if (RecognisePlacement(States))
        LoadButtonStates(States);
}

bool SimulatorPaneWidget::RecognisePlacement(SimButtonStates& Out) const
{
    const Vorlan::CanvasInfo& Canvas = *CurCfg.Canvas;
    if (Canvas.Assets.empty())
        return false;
    const Vorlan::PinnedAsset& Stored = Canvas.Assets.front();
    const std::unique_ptr<Vorlan::AssetMetadata> Metadata = MDCache.LookupAsset(Stored.FullPath);
    if (!Metadata)
        return false;
    for (const auto& Row : GetSizingMaps().first)
    {
        const std::vector<Vorlan::PinnedAsset> Placed = PlaceOnCopy(Row.first, Stored.FullPath, Metadata->Resolution, Canvas);
        if (!Placed.empty() && Placed.front().PinnedCoords == Stored.PinnedCoords)
        {
            Out = Row.second;
            return true;
        }
    }
    return false;
}

void SimulatorPaneWidget::ApplySizingFromButtonStates(const SimButtonStates& States, const std::string& AssetPath)
{
    const auto Maps = GetSizingMaps();
    const auto It = Maps.second.find(States);
    if (It == Maps.second.end())
    {
        VRLN_ERROR("Unknown state for sizing buttons!");
        return;
    }
    const std::unique_ptr<Vorlan::AssetMetadata> Metadata = MDCache.LookupAsset(AssetPath);
    if (!Metadata)
    {
        VRLN_ERROR("Unable to retrieve metadata for asset " << AssetPath);
        return;
    }
    std::vector<Vorlan::PinnedAsset> Placed = PlaceOnCopy(It->second, AssetPath, Metadata->Resolution, *CurCfg.Canvas);
    // Emptying the canvas for a placement that the library refuses would lose its asset.
    if (Placed.empty())
    {
        VRLN_ERROR("Unable to place asset " << AssetPath);
        return;
    }
    CurCfg.Canvas->Assets = std::move(Placed);
}

void SimulatorPaneWidget::mousePressEvent(QMouseEvent* /*Event*/)
{
    emit Clicked(this);
}

std::string SimulatorPaneWidget::FirstAssetPath() const
{
    return CurCfg.Canvas->Assets.empty() ? std::string() : CurCfg.Canvas->Assets.front().FullPath;
}

void SimulatorPaneWidget::OnArrowClicked(QPushButton* Button)
{
    if (Button == LeftArrow || Button == RightArrow)
        (Button == LeftArrow ? RightArrow : LeftArrow)->setEnabled(true);
    if (Button == TopArrow || Button == BottomArrow)
        (Button == TopArrow ? BottomArrow : TopArrow)->setEnabled(true);
    if (Button == ResetButton)
        for (QPushButton* B : {TopArrow, BottomArrow, LeftArrow, RightArrow, ResetButton})
            B->setEnabled(true);
    else
        Button->setEnabled(!Button->isEnabled());
    PlaceFromControls();
}

void SimulatorPaneWidget::OnSizingModeChanged()
{
    for (QPushButton* B : {TopArrow, BottomArrow, LeftArrow, RightArrow})
        B->setEnabled(true);
    PlaceFromControls();
}

void SimulatorPaneWidget::PlaceFromControls()
{
    // Without an asset nothing is placed, so nothing has changed.
    if (CurCfg.Canvas->Assets.empty())
        return;
    const std::string Path = FirstAssetPath(); // outlives the canvas change
    // The placement and whoever redraws for it (the builder's panels) share one read of the
    // unit's asset list.
    const MetadataCache::Batch OneAssetRead(MDCache);
    ApplySizingFromButtonStates(GetButtonStates(), Path);
    emit SizingChanged(this);
}

void SimulatorPaneWidget::OnClearClicked()
{
    CurCfg.Canvas->Assets.clear();
    const SimulatorPaneConfig Cfg = CurCfg;
    SetConfig(Cfg);
    emit SizingChanged(this);
}

// Grid

SimulatorWidget::SimulatorWidget(QWidget* Parent, MetadataCache& MDCache, bool ReadOnly)
    : QWidget(Parent), MDCache(MDCache), ReadOnly(ReadOnly)
{
}

SimulatorWidget::~SimulatorWidget()
{
    // The panes point into the preset, so they go before it.
    DeletePanes();
    ReleaseIfOwned(CurPreset, CurPresetState, OwnedPreset);
}

bool SimulatorWidget::SetPreset(Vorlan::Preset* InPreset, Vorlan::PresetState* InPState, bool OwnedPreset)
{
    Vorlan::Preset* const OldPreset = CurPreset;
    Vorlan::PresetState* const OldState = CurPresetState;
    const bool OwnedOld = this->OwnedPreset;
    CurPreset = InPreset;
    CurPresetState = InPState;
    this->OwnedPreset = OwnedPreset;

    std::vector<SimulatorPaneConfig> Configs;
    const bool Shown = InPreset && BuildSimulatorPaneConfigs(ReadOnly, Configs);

    // Building and styling new panes costs far more than showing the new canvases in the old
    // ones: the unit view redraws its simulator with every refresh of its table, and the
    // builder with every load. The builder drops a choice pending for a pane at each load, so
    // a kept pane cannot receive one meant for the canvas it showed before.
    if (Shown && Grid)
    {
        // Panes beyond the new canvases are put aside, hidden and out of the row, for a later
        // preset with more; one comes back only with a canvas of its own (AddPane).
        while (Children.size() > Configs.size())
        {
            SimulatorPaneWidget* Pane = Children.back();
            Children.pop_back();
            Grid->removeWidget(Pane);
            Pane->hide();
            Spares.push_back(Pane);
        }
        // An open mode list stays open while the view redraws its preset; a choice in it made
        // for another preset's canvas would place this one's asset. A load of the builder
        // replaces the operator's work, so it closes the list as a new pane would.
        const bool SamePreset = ReadOnly && OldPreset && OldPreset->PK == InPreset->PK;
        for (size_t I = 0; I < Children.size(); ++I)
        {
            Children[I]->ShowAsNew(Configs[I], SamePreset);
            Children[I]->setToolTip(PaneToolTip(*Configs[I].Canvas));
        }
        ReleaseIfOwned(OldPreset, OldState, OwnedOld);
        for (size_t I = Children.size(); I < Configs.size(); ++I)
            AddPane(Configs[I]);
        VRLN_DEBUG("Success");
        return true;
    }

    // The panes point into the old preset, so they go first.
    DeletePanes();
    ReleaseIfOwned(OldPreset, OldState, OwnedOld);

    // Deleting the old layout also takes it off the widget.
    Grid = std::make_unique<QGridLayout>();
    Grid->setSizeConstraint(QLayout::SetMaximumSize);
    setLayout(Grid.get());

    if (!InPreset)
    {
        VRLN_DEBUG("Called with no preset");
        return true;
    }
    if (!Shown)
    {
        VRLN_WARN("Failed to build pane configs");
        return false;
    }
    for (const SimulatorPaneConfig& Cfg : Configs)
        AddPane(Cfg);
    VRLN_DEBUG("Success");
    return true;
}

void SimulatorWidget::DeletePanes()
{
    qDeleteAll(Children);
    Children.clear();
    qDeleteAll(Spares);
    Spares.clear();
}

void SimulatorWidget::AddPane(const SimulatorPaneConfig& Cfg)
{
    SimulatorPaneWidget* Pane = nullptr;
    const bool Spare = !Spares.empty();
    if (Spare)
    {
        Pane = Spares.back();
        Spares.pop_back();
        Pane->ShowAsNew(Cfg);
    }
    else
    {
        Pane = new SimulatorPaneWidget(Cfg, MDCache);
        if (!ReadOnly)
            connect(Pane, SIGNAL(Clicked(Simulator::SimulatorPaneWidget*)), parentWidget(),
                    SLOT(OnPaneClicked(Simulator::SimulatorPaneWidget*)));
        // The index is read when the signal comes: a kept pane may show another canvas by then.
        connect(Pane, &SimulatorPaneWidget::SizingChanged, this,
                [this](SimulatorPaneWidget* Us) { emit SizingChanged(Us->GetCfg().Canvas->Index); });
    }
    Pane->setToolTip(PaneToolTip(*Cfg.Canvas));
    // Aligned to the top as well: otherwise the row takes the height of its smallest pane
    // and a taller pane (a landscape canvas beside a single one) loses its label strip.
    Grid->addWidget(Pane, 0, static_cast<int>(Cfg.Canvas->Index), Qt::AlignLeft | Qt::AlignTop);
    if (Spare)
        Pane->show();
    Children.push_back(Pane);
}

Vorlan::Preset* SimulatorWidget::GetPreset() const
{
    return CurPreset;
}

std::unique_ptr<std::vector<SimulatorPaneConfig>> SimulatorWidget::GetPaneConfigs() const
{
    auto Configs = std::make_unique<std::vector<SimulatorPaneConfig>>();
    Configs->reserve(Children.size());
    for (const SimulatorPaneWidget* Pane : Children)
        Configs->push_back(Pane->GetCfg());
    return Configs;
}

bool SimulatorWidget::BuildSimulatorPaneConfigs(bool ReadOnly, std::vector<SimulatorPaneConfig>& Out)
{
    std::vector<SimulatorPaneConfig> Configs;
    for (uint32_t I = 0; I < CurPreset->Canvases.size(); ++I)
    {
        Vorlan::CanvasInfo& Canvas = CurPreset->Canvases[I];
        if (Canvas.Assets.size() > 1)
        {
            VRLN_WARN("Canvas " << I << " contains multiple assets, unsupported. Bailing out.");
            return false;
        }
        if (Canvas.Index != I)
        {
            VRLN_ERROR("Improperly sorted canvases, Canvas.Index of " << Canvas.Index
                                                                      << " does not match the array index of " << I
                                                                      << "!");
            return false;
        }

        SimulatorPaneConfig Cfg;
        Cfg.Canvas = &Canvas;
        Cfg.ScaledSize = SimulatorPaneConfig::CalcWidget2D(Canvas.CanvasCfg.Dimensions, ReadOnly);
        Cfg.CurPreset = CurPreset;
        Cfg.CurPresetState = CurPresetState;
        Cfg.Players = CurPreset->GetPlayersForCanvas(Canvas.Index);
        Cfg.ReadOnly = ReadOnly;

        const uint32_t Outputs = Canvas.CanvasCfg.NumOutputs;
        const Vorlan::CanvasOrientationEnum Orientation = Canvas.CanvasCfg.Orientation;
        if (Orientation == Vorlan::CanvasOrientationEnum::Single)
        {
            if (Outputs != 1)
            {
                VRLN_ERROR("Output count " << Outputs << " on a \"Single\" layout!");
                return false;
            }
        }
        else if (Orientation == Vorlan::CanvasOrientationEnum::Landscape)
        {
            if (Outputs < 2)
            {
                VRLN_ERROR("Less than 2 outputs for a Landscape layout! Output count: " << Outputs);
                return false;
            }
        }
        else
        {
            VRLN_WARN("Unsupported orientation with integer code " << static_cast<int32_t>(Orientation));
            return false;
        }
        Configs.push_back(Cfg);
    }
    Out = std::move(Configs);
    VRLN_DEBUG("Success");
    return true;
}

} // namespace Simulator
