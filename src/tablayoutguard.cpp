#include "tablayoutguard.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

TabLayoutGuard::TabLayoutGuard(QTabWidget* Tabs) : QObject(Tabs), Tabs(Tabs)
{
    setObjectName(QStringLiteral("TabLayoutGuard"));
    Tabs->installEventFilter(this);
}

void TabLayoutGuard::Install(QTabWidget* Tabs)
{
    if (!Tabs || Tabs->findChild<TabLayoutGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new TabLayoutGuard(Tabs);
}

bool TabLayoutGuard::Placement::operator==(const Placement& Other) const
{
    return Size == Other.Size && BarHint == Other.BarHint && Bar == Other.Bar && Pages == Other.Pages &&
           BarShown == Other.BarShown && Position == Other.Position && DocumentMode == Other.DocumentMode &&
           Style == Other.Style;
}

TabLayoutGuard::Placement TabLayoutGuard::Current() const
{
    Placement P;
    P.Size = Tabs->size();
    P.BarHint = Tabs->tabBar()->sizeHint();
    P.Bar = Tabs->tabBar()->geometry();
    P.BarShown = Tabs->tabBar()->isVisibleTo(Tabs);
    // The pages' stack is the tab widget's own child; the current page may be absent.
    if (const auto* Stack = Tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        P.Pages = Stack->geometry();
    P.Position = Tabs->tabPosition();
    P.DocumentMode = Tabs->documentMode();
    P.Style = Tabs->style();
    return P;
}

bool TabLayoutGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != Tabs || (Event->type() != QEvent::LayoutRequest && Event->type() != QEvent::Resize))
        return QObject::eventFilter(Watched, Event);
    if (Event->type() == QEvent::LayoutRequest)
    {
        // A hidden tab widget puts off its placement until it shows: left to it.
        if (!Tabs->isVisible())
        {
            Known = false;
            return false;
        }
        if (Known && Current() == Placed)
        {
            Tabs->updateGeometry();
            return true;
        }
    }
    // The tab widget places its bar and pages (a resize always does): that placement is the
    // one to compare with.
    static_cast<QObject*>(Tabs)->event(Event);
    Known = Tabs->isVisible();
    if (Known)
        Placed = Current();
    return true;
}
