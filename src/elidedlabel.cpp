/*
 * Fits a rich-text prefix and a plain text into the label's current width, cutting the text with
 * an ellipsis or moving it to a second line. A new text or font is first measured into cached
 * pixel widths, which the size hints and the break decision read. Relayout then builds the markup
 * QLabel draws, and runs again on each resize.
 */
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
// A tooltip's longest run without a break opportunity.
constexpr int LongestRun = 40;

QString OneLine(QString Text)
{
    // A line break from a unit would make the one-line label grow in height.
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return Text;
}

QString PlainSpan(const QString& Text)
{
    // Kept as typed: runs of blanks would fold in rich text.
    return QStringLiteral("<span style=\"white-space:pre\">") + Text.toHtmlEscaped() + QStringLiteral("</span>");
}
} // namespace

ElidedLabel::ElidedLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(false);
}

void ElidedLabel::SetElidedText(const QString& NewPrefix, const QString& NewText)
{
    // The text() check lets a first call with two empty strings through; after it the label holds
    // at least the span markup.
    if (NewPrefix == Prefix && NewText == Text && !text().isEmpty())
        return;
    Prefix = NewPrefix;
    Text = NewText;
    // Must come first: the size hints and Relayout both read the widths cached here.
    Remeasure();
    updateGeometry();
    Relayout();
}

void ElidedLabel::SetBreakAfterPrefix(bool Break)
{
    if (Break == BreakAfterPrefix)
        return;
    BreakAfterPrefix = Break;
    updateGeometry();
    Relayout();
}

QString ElidedLabel::PlainToolTip(const QString& Text)
{
    if (Text.isEmpty())
        return QString();
    // A tooltip is as wide as its longest unbreakable run: give long runs invisible breaks.
    QString Breakable;
    Breakable.reserve(Text.size() + Text.size() / LongestRun);
    int Run = 0;
    for (const QChar C : Text)
    {
        Run = C.isSpace() ? 0 : Run + 1;
        // The 41st character of a run gets a break before it and counts as the first of the next
        // run, so 85 unbroken characters get breaks after 40 and 80.
        if (Run > LongestRun)
        {
            Breakable += QChar(0x200B);
            Run = 1;
        }
        Breakable += C;
    }
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + Breakable.toHtmlEscaped() + QStringLiteral("</p>");
}

void ElidedLabel::Remeasure()
{
    PrefixPixels = 0;
    if (!Prefix.isEmpty())
    {
        QTextDocument Doc;
        Doc.setDefaultFont(font());
        // The document's default margin would otherwise be counted into the prefix width.
        Doc.setDocumentMargin(0);
        Doc.setHtml(Prefix);
        PrefixPixels = qCeil(Doc.idealWidth());
    }
    TextPixels = fontMetrics().horizontalAdvance(OneLine(Text));
}

int ElidedLabel::PrefixWidth() const
{
    return PrefixPixels;
}

int ElidedLabel::TextWidth() const
{
    return TextPixels;
}

int ElidedLabel::Extra() const
{
    const QMargins M = contentsMargins();
    return M.left() + M.right() + 2 * margin();
}

int ElidedLabel::FrameHeight() const
{
    const QMargins M = contentsMargins();
    return M.top() + M.bottom() + 2 * margin();
}

bool ElidedLabel::NeedsBreak(int Width) const
{
    if (!BreakAfterPrefix || Prefix.isEmpty() || Text.isEmpty())
        return false;
    // Width is the whole label's. With prefix 60, text 100 and Extra 4, a width of 164 keeps one
    // line and 163 breaks.
    return PrefixWidth() + TextWidth() > Width - Extra();
}

QSize ElidedLabel::sizeHint() const
{
    const int Preferred = std::min(TextWidth(), fontMetrics().averageCharWidth() * PreferredChars);
    return QSize(PrefixWidth() + Preferred + Extra(), fontMetrics().height() + FrameHeight());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const int Ellipsis = Text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(QChar(0x2026));
    // On separate lines only the wider part counts: prefix 60 and ellipsis 10 need 60, but 70 side
    // by side.
    const int Width = BreakAfterPrefix ? std::max(PrefixWidth(), Ellipsis) : PrefixWidth() + Ellipsis;
    return QSize(Width + Extra(), fontMetrics().height() + FrameHeight());
}

bool ElidedLabel::hasHeightForWidth() const
{
    return BreakAfterPrefix;
}

int ElidedLabel::heightForWidth(int Width) const
{
    const int Lines = NeedsBreak(Width) ? 2 : 1;
    return Lines * fontMetrics().height() + FrameHeight();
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
        Remeasure();
        updateGeometry();
        Relayout();
    }
}

void ElidedLabel::Relayout()
{
    const QString Line = OneLine(Text);
    const int Width = contentsRect().width() - 2 * margin();
    // Takes the full width(), because NeedsBreak subtracts the margins itself.
    const bool Break = NeedsBreak(width());
    const int Room = std::max(0, Break ? Width : Width - PrefixWidth());
    // Elided before PlainSpan escapes it, so the cut cannot fall inside an HTML entity.
    const QString Shown = fontMetrics().elidedText(Line, Qt::ElideRight, Room);
    // The height changes only when the break does, so an ordinary resize asks for no new layout.
    if (Break != Broken)
    {
        Broken = Break;
        updateGeometry();
    }
    // Compared with the one-line form, so a replaced line break alone does not count as a cut.
    Elided = Shown != Line;
    QLabel::setText(Prefix + (Broken ? QStringLiteral("<br>") : QString()) + PlainSpan(Shown));
    setToolTip(Elided ? PlainToolTip(Text) : QString());
}
