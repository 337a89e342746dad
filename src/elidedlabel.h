// A label for text that comes from a unit or the operator: the text is shown as plain text,
// elided to the width the layout gives it, with the whole text in the tooltip. Its size hints
// do not grow with the text, so a long name never widens the window.
#pragma once

#include <QLabel>
#include <QString>

class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* Parent = nullptr);

    // Prefix is the program's own rich text (may be empty), shown in full before the text.
    void SetElidedText(const QString& Prefix, const QString& Text);
    const QString& PrefixText() const { return Prefix; }
    const QString& FullText() const { return Text; }
    bool IsElided() const { return Elided; }

    // In a narrow place: where the text does not fit beside the prefix, it goes on a line of
    // its own below it, as a wrapped label would show it, instead of being cut at once.
    void SetBreakAfterPrefix(bool Break);
    bool IsBroken() const { return Broken; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;

    // A tooltip that shows Text as it is, never as markup, every blank kept, and that wraps
    // even where a long text has no blanks.
    static QString PlainToolTip(const QString& Text);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Relayout();
    int PrefixWidth() const;
    int TextWidth() const;
    void Remeasure();
    int Extra() const;
    int FrameHeight() const;
    bool NeedsBreak(int Width) const;

    QString Prefix;
    QString Text;
    bool BreakAfterPrefix = false;
    bool Broken = false;
    bool Elided = false;
    // Measured once per text and font: layouts ask for the size hints many times a pass.
    int PrefixPixels = 0;
    int TextPixels = 0;
};
