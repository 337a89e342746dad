#include "presetbuilder.h"

#include "simulator.h"

#include <QString>
#include <QTime>

#include <memory>

namespace
{

// Text from the unit goes into rich text escaped, so it shows as written.
QString Escaped(const std::string& Text)
{
    return QString::fromStdString(Text).toHtmlEscaped();
}

QString AssetInfoText(const Vorlan::AssetMetadata& Metadata)
{
    QString Text = "<i>" + Escaped(Metadata.FilePath) + "</i><br/><br/>";
    Text += "<b>TRT:</b> " + QTime(0, 0).addMSecs(Metadata.Duration).toString(QStringLiteral("hh:mm:ss")) + "<br/>";
    Text += "<b>Audio Channels:</b> " + QString::number(Metadata.AChannels) + "<br/>";
    if (Metadata.ASampleRate != 0)
        Text += "<b>Audio Sample Rate:</b> " + QString::number(Metadata.ASampleRate) + "<br/>";
    Text += "<b>Resolution:</b> " + QString::number(Metadata.Resolution.Width) + "x" +
            QString::number(Metadata.Resolution.Height) + "<br/>";
    Text += "<b>Codec:</b> " + Escaped(Metadata.VideoFormat);
    if (Metadata.AChannels != 0)
        Text += "<b>/</b>" + Escaped(Metadata.AudioFormat);
    return Text;
}

} // namespace

PlayerPanelWidget::PlayerPanelWidget(Vorlan::Player PlayerNum, MetadataCache* MDCache, Vorlan::CanvasInfo* Canvas)
    : QWidget(nullptr), OurPlayer(PlayerNum), Canvas(Canvas)
{
    setupUi(this);

    // Without a range the form's own title stays.
    if (const std::unique_ptr<Vorlan::PlayerRange> Range(Vorlan::GetPlayerRange(OurPlayer)); Range)
        PlayerLabel->setText(QString(Simulator::PLAYERLABELTEXT) + QString::number(Range->first));

    if (Canvas && MDCache && !Canvas->Assets.empty())
    {
        if (const std::unique_ptr<Vorlan::AssetMetadata> Metadata = MDCache->LookupAsset(Canvas->Assets.front().FullPath))
        {
            AssetInfoLabel->setText(AssetInfoText(*Metadata));
            return;
        }
    }
    AssetInfoLabel->clear();
    setEnabled(false);
}

PlayerPanelWidget::~PlayerPanelWidget() = default;
