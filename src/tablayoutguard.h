// Keeps a tab widget from repainting all of itself when only a page's size hints changed.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QEvent;
class QStyle;
class QTabWidget;

// A tab widget answers every layout request by placing its bar and pages again and then
// repainting the whole widget, pages included. A page asks for one whenever a label in it
// changes its text, so a new name in a panel repainted the whole panel, and a changed label
// in a unit's tab the whole main window. The guard lets a request through only when the
// placement could have changed (the widget's size, its bar, the style); otherwise the tab
// widget only tells its own parent of the page's new hints, which is all the request was for.
class TabLayoutGuard : public QObject
{
    Q_OBJECT

public:
    // Guards Tabs for its lifetime; a second call changes nothing.
    static void Install(QTabWidget* Tabs);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TabLayoutGuard(QTabWidget* Tabs);

    struct Placement
    {
        QSize Size;
        QSize BarHint;
        QRect Bar;
        QRect Pages;
        bool BarShown = false;
        int Position = 0;
        bool DocumentMode = false;
        const QStyle* Style = nullptr;
        bool operator==(const Placement& Other) const;
    };
    Placement Current() const;

    QTabWidget* Tabs;
    Placement Placed;
    bool Known = false;
};
