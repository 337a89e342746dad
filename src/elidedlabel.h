// A one-line label for text that comes from a unit or the operator: the text is shown as plain
// text, elided to the width the layout gives it, with the whole text in the tooltip. Its size
// hints do not grow with the text, so a long name never widens the window.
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
    const QString& FullText() const { return Text; }
    bool IsElided() const { return Elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A tooltip that shows Text as it is, never as markup.
    static QString PlainToolTip(const QString& Text);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Relayout();
    int PrefixWidth() const;

    QString Prefix;
    QString Text;
    bool Elided = false;
};
