#include "elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace
{
// How many average characters the label asks for at most: enough for a usual preset name.
constexpr int PreferredChars = 40;

QString OneLine(QString Text)
{
    // A line break from a unit would make the one-line label grow in height.
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return Text;
}
} // namespace

ElidedLabel::ElidedLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(false);
}

void ElidedLabel::SetElidedText(const QString& NewPrefix, const QString& NewText)
{
    if (NewPrefix == Prefix && NewText == Text && !text().isEmpty())
        return;
    Prefix = NewPrefix;
    Text = NewText;
    updateGeometry();
    Relayout();
}

QString ElidedLabel::PlainToolTip(const QString& Text)
{
    return Text.isEmpty() ? QString() : Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal);
}

int ElidedLabel::PrefixWidth() const
{
    if (Prefix.isEmpty())
        return 0;
    QTextDocument Doc;
    Doc.setDefaultFont(font());
    Doc.setDocumentMargin(0);
    Doc.setHtml(Prefix);
    return qCeil(Doc.idealWidth());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics FM(font());
    const int TextWidth = std::min(FM.horizontalAdvance(OneLine(Text)), FM.averageCharWidth() * PreferredChars);
    const QMargins M = contentsMargins();
    return QSize(PrefixWidth() + TextWidth + M.left() + M.right() + 2 * margin(),
                 QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics FM(font());
    const QMargins M = contentsMargins();
    const int Ellipsis = Text.isEmpty() ? 0 : FM.horizontalAdvance(QChar(0x2026));
    return QSize(PrefixWidth() + Ellipsis + M.left() + M.right() + 2 * margin(),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* Event)
{
    QLabel::resizeEvent(Event);
    Relayout();
}

void ElidedLabel::changeEvent(QEvent* Event)
{
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
    {
        updateGeometry();
        Relayout();
    }
}

void ElidedLabel::Relayout()
{
    const QString Line = OneLine(Text);
    const int Room = std::max(0, contentsRect().width() - 2 * margin() - PrefixWidth());
    const QString Shown = fontMetrics().elidedText(Line, Qt::ElideRight, Room);
    Elided = Shown != Line;
    // Kept as typed: runs of blanks would fold in rich text.
    QLabel::setText(Prefix + QStringLiteral("<span style=\"white-space:pre\">") + Shown.toHtmlEscaped() +
                    QStringLiteral("</span>"));
    setToolTip(Elided ? PlainToolTip(Text) : QString());
}
