#include "presetbuilder.h"

#include "assetbrowser.h"
#include "common.h"
#include "elidedlabel.h"
#include "popupkeyguard.h"
#include "sessionmanager.h"
#include "simulator.h"
#include "windowplacement.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QString>
#include <QTextDocument>
#include <QTime>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{

// Text from the unit goes into rich text escaped, so it shows as written. With Fit given it is
// also elided to a room of its own, so no text from the unit sets the panel's size.
QString Escaped(const std::string& Text, const QFontMetrics* Fit = nullptr, Qt::TextElideMode Mode = Qt::ElideRight)
{
    QString Shown = QString::fromStdString(Text);
    if (Fit)
        Shown = Fit->elidedText(Shown, Mode, Fit->averageCharWidth() * 36);
    return Shown.toHtmlEscaped();
}

QString AssetInfoText(const Vorlan::AssetMetadata& Metadata, const QFont* Font = nullptr)
{
    QFont Italic = Font ? *Font : QFont();
    Italic.setItalic(true);
    const QFontMetrics PathFit(Italic);
    const QFontMetrics Fit(Font ? *Font : QFont());
    // The middle of a path goes, so its file name stays in sight.
    QString Text = "<i>" + Escaped(Metadata.FilePath, Font ? &PathFit : nullptr, Qt::ElideMiddle) + "</i><br/><br/>";
    Text += "<b>TRT:</b> " + QTime(0, 0).addMSecs(Metadata.Duration).toString(QStringLiteral("hh:mm:ss")) + "<br/>";
    Text += "<b>Audio Channels:</b> " + QString::number(Metadata.AChannels) + "<br/>";
    if (Metadata.ASampleRate != 0)
        Text += "<b>Audio Sample Rate:</b> " + QString::number(Metadata.ASampleRate) + "<br/>";
    Text += "<b>Resolution:</b> " + QString::number(Metadata.Resolution.Width) + "x" +
            QString::number(Metadata.Resolution.Height) + "<br/>";
    Text += "<b>Codec:</b> " + Escaped(Metadata.VideoFormat, Font ? &Fit : nullptr);
    if (Metadata.AChannels != 0)
        Text += "<b>/</b>" + Escaped(Metadata.AudioFormat, Font ? &Fit : nullptr);
    return Text;
}

// The whole information as plain text, for the tooltip of a panel whose texts were cut.
QString PlainInfoText(const Vorlan::AssetMetadata& Metadata)
{
    QTextDocument Doc;
    Doc.setHtml(AssetInfoText(Metadata));
    return Doc.toPlainText();
}

} // namespace

PlayerPanelWidget::PlayerPanelWidget(Vorlan::Player PlayerNum, MetadataCache* MDCache, Vorlan::CanvasInfo* Canvas)
    : QWidget(nullptr), OurPlayer(PlayerNum), Canvas(Canvas)
{
    setupUi(this);

    // Without a range the form's own title stays.
    if (const std::unique_ptr<Vorlan::PlayerRange> Range(Vorlan::GetPlayerRange(OurPlayer)); Range)
        PlayerLabel->setText(QString(Simulator::PLAYERLABELTEXT) + QString::number(Range->first));

    ShowCanvas(MDCache, Canvas);
}

void PlayerPanelWidget::ShowCanvas(MetadataCache* MDCache, Vorlan::CanvasInfo* InCanvas)
{
    Canvas = InCanvas;
    if (Canvas && MDCache && !Canvas->Assets.empty())
    {
        if (const std::unique_ptr<Vorlan::AssetMetadata> Metadata = MDCache->LookupAsset(Canvas->Assets.front().FullPath))
        {
            const QFont Font = AssetInfoLabel->font();
            const QString Text = AssetInfoText(*Metadata, &Font);
            AssetInfoLabel->setText(Text);
            AssetInfoLabel->setToolTip(Text == AssetInfoText(*Metadata) ? QString()
                                                                        : ElidedLabel::PlainToolTip(PlainInfoText(*Metadata)));
            setEnabled(true);
            return;
        }
    }
    AssetInfoLabel->clear();
    AssetInfoLabel->setToolTip(QString());
    setEnabled(false);
}

PlayerPanelWidget::~PlayerPanelWidget() = default;

// Preset builder

namespace
{

const QString NoLinkText = QStringLiteral("None");

QString LinkEntryText(const Vorlan::Preset& P)
{
    return QString::number(P.PK) + " - " + QString::fromStdString(P.Name);
}

// An entry of the link box. The box keeps its width whatever the names, so the whole entry is
// in its tooltip; that is made when it is asked for, not for each of the unit's presets.
class LinkEntryItem : public QStandardItem
{
public:
    explicit LinkEntryItem(const QString& Text) : QStandardItem(Text) {}
    QVariant data(int Role) const override
    {
        return Role == Qt::ToolTipRole ? QVariant(ElidedLabel::PlainToolTip(text())) : QStandardItem::data(Role);
    }
    QStandardItem* clone() const override { return new LinkEntryItem(text()); }
};

// The number that an entry of the link box starts with; 0 without a leading digit.
int32_t LeadingNumber(const QString& Text)
{
    int64_t Number = 0;
    for (int I = 0; I < Text.size() && I < 255 && Text[I].isDigit(); ++I)
    {
        Number = Number * 10 + Text[I].digitValue();
        // An absurdly long number is no preset of the list; it must not overflow.
        if (Number > std::numeric_limits<int32_t>::max())
            return 0;
    }
    return static_cast<int32_t>(Number);
}

// A text that the operator left as it was loaded keeps the stored bytes: a round trip through
// the box would change bytes that are no UTF-8.
std::string TextOf(const QLineEdit* Box, const std::string& Loaded)
{
    const QString Text = Box->text();
    return Text == QString::fromStdString(Loaded) ? Loaded : Text.toStdString();
}

// The fade box counts whole seconds. A stored fade is rounded to the nearest second (halves
// up), and a fade that is not 0 shows at least 1 s, so loading and saving never drops it.
int FadeSecondsOf(int32_t FadeOutMS)
{
    if (FadeOutMS == 0)
        return 0;
    const int64_t Seconds = (static_cast<int64_t>(FadeOutMS) + 500) / 1000;
    return static_cast<int>(std::clamp<int64_t>(Seconds, 1, 99));
}

} // namespace

PresetBuilder::PresetBuilder(const std::string& GUID, MetadataCache& MDCache)
    : QWidget(nullptr), GUID(GUID), CurPreset(std::make_unique<Vorlan::Preset>()),
      BrowserDialog(std::make_unique<AssetBrowser>(GUID, true)),
      SimWidget(new Simulator::SimulatorWidget(this, MDCache, false)), MDCache(MDCache)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));
    WindowPlacement::OpenOverMainWindow(this);

    auto* SaveS = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    SaveS->setObjectName("SaveS");
    auto* CloseS = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    CloseS->setObjectName("CloseS");
    // The window is hidden before its owner hears of it.
    const auto Save = [this] {
        hide();
        emit CreateClicked();
    };
    const auto Close = [this] {
        hide();
        emit CloseClicked();
    };
    // Return saves only when Save could be pressed: with a name.
    connect(SaveS, &QShortcut::activated, this, [this, Save] {
        if (!PresetNameBox->text().isEmpty())
            Save();
    });
    connect(CloseS, &QShortcut::activated, this, Close);
    // A key in an open list picks or closes the list only; it neither saves nor closes the builder.
    PopupKeyGuard::Install();
    connect(CloseButton, &QPushButton::clicked, this, Close);
    connect(CreateButton, &QPushButton::clicked, this, Save);

    connect(FadeCheck, &QCheckBox::toggled, this, [this](bool Checked) {
        FadeSpin->setEnabled(Checked);
        if (!Checked)
            FadeSpin->setValue(0);
    });
    connect(FreezeCheck, &QCheckBox::toggled, this, [this](bool Checked) {
        LoopForeverCheck->setEnabled(!Checked);
        if (Checked)
        {
            LoopForeverCheck->setChecked(false);
            LoopSpin->setValue(0);
        }
        LoopSpin->setEnabled(!LoopForeverCheck->isChecked() && !Checked);
    });
    connect(LoopForeverCheck, &QCheckBox::toggled, this, [this](bool Checked) {
        LoopSpin->setEnabled(!Checked);
        if (Checked)
            LoopSpin->setValue(0);
    });
    connect(PresetNameBox, &QLineEdit::textChanged, this,
            [this](const QString& Text) { CreateButton->setEnabled(!Text.isEmpty()); });
    connect(LinkSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int Index) {
        LinkSelect->setToolTip(Index > 0 ? LinkSelect->itemData(Index, Qt::ToolTipRole).toString() : QString());
    });
    // Only the operator's choice: refills and redraws do not count.
    connect(LinkSelect, QOverload<int>::of(&QComboBox::activated), this, [this](int) { UnlistedLink = 0; });

    SimulatorGrid->addWidget(SimWidget, 0, 0);
    connect(SimWidget, &Simulator::SimulatorWidget::SizingChanged, this, &PresetBuilder::RedrawPlayerPanels);

    Update();
}

PresetBuilder::~PresetBuilder() = default;

void PresetBuilder::Update()
{
    const std::unique_ptr<Vorlan::Preset> Compiled = CompilePreset();
    SetPreset(*Compiled);
}

void PresetBuilder::SetPreset(const Vorlan::Preset& InPreset)
{
    // Held to the end: the simulator's rebuild reads from the unit under the same lock.
    const std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(GUID);
    if (!Handle)
        return;
    if (!Handle->GetSession())
    {
        VRLN_ERROR("Unable to obtain session!");
        return;
    }
    // The panels and the panes look up their assets in one read of the unit's list.
    const MetadataCache::Batch OneAssetRead(MDCache);

    Vorlan::KonaHardwareState HWState;
    if (Handle->GetSession()->GetKonaHardwareState(HWState) != Vorlan::VORLAN_STATUS_OK)
    {
        VRLN_ERROR("Failed to obtain Kona hardware state!");
        HWState = Vorlan::KonaHardwareState();
    }

    auto Padded = std::make_unique<Vorlan::Preset>(InPreset);
    uint64_t OutputsInUse = 0;
    for (const Vorlan::CanvasInfo& Canvas : Padded->Canvases)
        OutputsInUse += Canvas.CanvasCfg.NumOutputs;
    for (uint64_t Output = OutputsInUse; Output < NUM_KONA_OUTS; ++Output)
    {
        Vorlan::CanvasInfo Filler;
        Filler.CanvasCfg.Orientation = Vorlan::CanvasOrientation(Vorlan::CanvasOrientationEnum::Single);
        const auto Size = Vorlan::ResolutionSizeMap.find(HWState.Resolutions[Output]);
        if (Size != Vorlan::ResolutionSizeMap.end())
            Filler.CanvasCfg.Dimensions = Size->second;
        else
        {
            Filler.CanvasCfg.Dimensions.Width = 1920;
            Filler.CanvasCfg.Dimensions.Height = 1080;
        }
        Filler.CanvasCfg.NumOutputs = 1;
        Filler.SinkTypes = Vorlan::VORLAN_SINK_KONA;
        Filler.Index = static_cast<uint32_t>(Padded->Canvases.size());
        Padded->Canvases.push_back(Filler);
    }

    // A choice still pending in the browser was meant for a canvas of the preset shown before,
    // whether or not the simulator keeps that canvas's pane.
    disconnect(BrowserDialog.get(), &AssetBrowser::ItemsChosen, this, nullptr);
    // The simulator's panes point into the old preset until it is given the new one.
    const std::unique_ptr<Vorlan::Preset> Old = std::move(CurPreset);
    CurPreset = std::move(Padded);
    MessageLabel->clear();
    RedrawFromPreset();
    SimWidget->SetPreset(CurPreset.get(), nullptr, false);
}

void PresetBuilder::RedrawFromPreset()
{
    RedrawPlayerPanels();

    PresetNameBox->setText(QString::fromStdString(CurPreset->Name));
    NotesBox->setText(QString::fromStdString(CurPreset->Notes));

    ShowLink(CurPreset->Link);

    const bool Freeze = CurPreset->FreezeAtEnd;
    LoopForeverCheck->setChecked(CurPreset->Loop == -1 && !Freeze);
    LoopForeverCheck->setEnabled(!Freeze);
    LoopSpin->setValue(std::clamp(CurPreset->Loop, 0, 99));
    LoopSpin->setEnabled(!LoopForeverCheck->isChecked() && !Freeze);

    FadeCheck->setChecked(CurPreset->FadeOutMS != 0);
    FadeSpin->setEnabled(FadeCheck->isChecked());
    FadeSpin->setValue(FadeSecondsOf(CurPreset->FadeOutMS));

    FreezeCheck->setChecked(Freeze);
    CreateButton->setEnabled(!PresetNameBox->text().isEmpty());
}

void PresetBuilder::RedrawPlayerPanels()
{
    const MetadataCache::Batch OneAssetRead(MDCache);

    // Each panel in the order it is made: its player number, its canvas when it is the canvas's
    // first player, and whether it is the canvas's last.
    struct PanelPlace
    {
        uint32_t Player;
        Vorlan::CanvasInfo* Canvas;
        bool Last;
    };
    std::vector<PanelPlace> Places;
    for (uint32_t C = 0; C < CurPreset->Canvases.size(); ++C)
    {
        const std::unique_ptr<Vorlan::PlayerRange> Range(CurPreset->GetPlayerRangeForCanvas(C));
        if (!Range)
            continue;
        // Player numbers beyond the player bits have no panel.
        const uint32_t Last = std::min<uint32_t>(Range->second, 32);
        for (uint32_t P = Range->first; P >= 1 && P <= Last; ++P)
            Places.push_back({P, P == Range->first ? &CurPreset->Canvases[C] : nullptr, P == Range->second});
    }

    // The same players in the same places: the panels show their canvases again instead of being
    // made anew, which costs each its form and its styling.
    const bool Unchanged =
        Places.size() == PanelPlayers.size() &&
        std::equal(Places.begin(), Places.end(), PanelPlayers.begin(),
                   [](const PanelPlace& Place, const std::pair<uint32_t, bool>& Shown) {
                       return Place.Player == Shown.first && Place.Last == Shown.second;
                   });
    if (Unchanged)
    {
        for (size_t I = 0; I < Places.size(); ++I)
            Panels[I]->ShowCanvas(&MDCache, Places[I].Canvas);
        return;
    }

    for (const std::unique_ptr<PlayerPanelWidget>& Panel : Panels)
        PlayerPanelsLayout->removeWidget(Panel.get());
    Panels.clear();
    PanelPlayers.clear();
    for (const PanelPlace& Place : Places)
    {
        auto Panel = std::make_unique<PlayerPanelWidget>(static_cast<Vorlan::Player>(1u << (Place.Player - 1)), &MDCache,
                                                         Place.Canvas);
        // At its player number's place, so the panels stand in player order where the ranges allow.
        const int At = static_cast<int>(std::min<uint32_t>(Place.Player, static_cast<uint32_t>(PlayerPanelsLayout->count())));
        PlayerPanelsLayout->insertWidget(At, Panel.get(), Place.Last ? 1 : 0, Qt::AlignLeft);
        Panels.push_back(std::move(Panel));
        PanelPlayers.emplace_back(Place.Player, Place.Last);
    }
}

void PresetBuilder::UpdateCachedPresets(std::vector<Vorlan::Preset>&& Presets)
{
    // The box's entries are made from the listed presets' numbers and names alone: when those
    // are as they were, the box, its tooltips and its choice already show the new list.
    const auto SameEntry = [](const Vorlan::Preset& A, const Vorlan::Preset& B) { return A.PK == B.PK && A.Name == B.Name; };
    if (LinkSelect->count() == static_cast<int>(Presets.size()) + 1 &&
        std::equal(Presets.begin(), Presets.end(), CachedPresets.begin(), CachedPresets.end(), SameEntry))
    {
        CachedPresets = std::move(Presets);
        return;
    }

    // The link on show is shown again when its preset is still listed.
    const int32_t ShownLink = ChosenLink();
    LinkSelect->clear();
    // All entries go into the box's own model at once: one by one, the box and its list take
    // note of each.
    QList<QStandardItem*> Items;
    Items.reserve(static_cast<int>(Presets.size()) + 1);
    Items.append(new QStandardItem(NoLinkText));
    for (const Vorlan::Preset& P : Presets)
        Items.append(new LinkEntryItem(LinkEntryText(P)));
    qobject_cast<QStandardItemModel*>(LinkSelect->model())->invisibleRootItem()->appendRows(Items);
    CachedPresets = std::move(Presets);
    ShowLink(ShownLink);
}

int32_t PresetBuilder::ChosenLink() const
{
    // A box not yet filled shows no entry; it stands for the loaded link as "None" does.
    const QString Text = LinkSelect->currentText();
    return LinkSelect->currentIndex() < 0 || Text == NoLinkText ? UnlistedLink : LeadingNumber(Text);
}

void PresetBuilder::ShowLink(int32_t Link)
{
    const auto Linked = std::find_if(CachedPresets.begin(), CachedPresets.end(),
                                     [Link](const Vorlan::Preset& P) { return P.PK == Link; });
    if (Link > 0 && Linked != CachedPresets.end())
    {
        LinkSelect->setCurrentIndex(LinkSelect->findText(LinkEntryText(*Linked)));
        UnlistedLink = 0;
        return;
    }
    // A box not yet filled has no "None" and stays empty.
    LinkSelect->setCurrentIndex(LinkSelect->findText(NoLinkText));
    UnlistedLink = Link;
}

void PresetBuilder::OnPaneClicked(Simulator::SimulatorPaneWidget* Widgy)
{
    if (!Widgy)
        return;
    const Simulator::SimulatorPaneConfig Cfg = Widgy->GetCfg();
    if (Cfg.Canvas->Assets.size() == 1)
    {
        Cfg.Canvas->Assets.clear();
        Widgy->LoadButtonStates(Simulator::SimButtonStates());
        Widgy->SetConfig(Cfg);
        // The form is the operator's; only the panels show the canvases.
        RedrawPlayerPanels();
        return;
    }

    // The choice goes to the pane clicked last.
    disconnect(BrowserDialog.get(), &AssetBrowser::ItemsChosen, nullptr, nullptr);
    const QPointer<Simulator::SimulatorPaneWidget> Pane(Widgy);
    connect(BrowserDialog.get(), &AssetBrowser::ItemsChosen, this, [this, Pane](const QStringList& Selection) {
        // Each load drops this connection, also when it keeps the pane for another canvas; a
        // pane that the simulator deleted meanwhile is not touched.
        if (Pane)
            OnAssetsChosen(Pane, Selection);
    });
    BrowserDialog->show();
}

void PresetBuilder::OnAssetsChosen(Simulator::SimulatorPaneWidget* Pane, const QStringList& Selection)
{
    if (Selection.isEmpty())
        return;
    // The choice, the pane and the panels see the unit's assets of one moment.
    const MetadataCache::Batch OneAssetRead(MDCache);
    const Simulator::SimulatorPaneConfig Cfg = Pane->GetCfg();
    Cfg.Canvas->Assets.clear();
    const std::string Path = Selection.first().toStdString();

    const std::unique_ptr<Vorlan::AssetMetadata> Metadata = MDCache.LookupAsset(Path);
    if (!Metadata)
    {
        VRLN_ERROR("Unable to get asset metadata for asset " << Path);
        return;
    }
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Path, Metadata->Resolution, *Cfg.Canvas);
    Pane->SetConfig(Cfg);
    BrowserDialog->hide();
    RedrawPlayerPanels();
}

void PresetBuilder::WriteFormInto(Vorlan::Preset& P) const
{
    P.Name = TextOf(PresetNameBox, CurPreset->Name);
    P.Notes = TextOf(NotesBox, CurPreset->Notes);
    P.Loop = LoopForeverCheck->isChecked() ? -1 : LoopSpin->value();
    // The box counts seconds.
    P.FadeOutMS = FadeCheck->isChecked() ? FadeSpin->value() * 1000 : 0;
    P.FreezeAtEnd = FreezeCheck->isChecked();
    P.Link = ChosenLink();
    if (P.FreezeAtEnd)
        P.Loop = 0;
}

std::unique_ptr<Vorlan::Preset> PresetBuilder::CompilePreset()
{
    return CompilePresetOnto(*CurPreset);
}

std::unique_ptr<Vorlan::Preset> PresetBuilder::CompilePresetOnto(const Vorlan::Preset& Current)
{
    auto Compiled = std::make_unique<Vorlan::Preset>(Current);
    Compiled->Canvases = CurPreset->Canvases;
    WriteFormInto(*Compiled);

    // Empty canvases after the last one with an asset (fillers and emptied ones) are not part
    // of the preset. An empty one before it keeps its place, so every clip stays on the output
    // where it was placed.
    std::vector<Vorlan::CanvasInfo>& Canvases = Compiled->Canvases;
    const auto LastFilled = std::find_if(Canvases.rbegin(), Canvases.rend(),
                                         [](const Vorlan::CanvasInfo& C) { return !C.Assets.empty(); });
    Canvases.erase(LastFilled.base(), Canvases.end());

    if (Compiled->TabDisplayOrder.empty())
        Compiled->TabDisplayOrder.emplace(0, Vorlan::TabOrdering(0, 0));
    if (Compiled->Volume.empty())
        Compiled->Volume.assign(NUM_KONA_AUDIO_CHANNELS, std::numeric_limits<uint16_t>::max());
    return Compiled;
}

void PresetBuilder::ShowProblem(const QString& Text)
{
    MessageLabel->setText(Text);
    ShowInFront();
}

void PresetBuilder::ShowInFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void PresetBuilder::TurnIntoNewPreset()
{
    CurPreset->PK = 0;
}
