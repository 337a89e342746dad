#include "headerrefitguard.h"

#include <QEvent>
#include <QHeaderView>

HeaderRefitGuard::HeaderRefitGuard(QHeaderView* Header) : QObject(Header), Viewport(Header->viewport())
{
    setObjectName(QStringLiteral("HeaderRefitGuard"));
    // The header answers the show and hide of its viewport.
    Viewport->installEventFilter(this);
}

void HeaderRefitGuard::Install(QHeaderView* Header)
{
    if (!Header || Header->findChild<HeaderRefitGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new HeaderRefitGuard(Header);
}

bool HeaderRefitGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the pointer is compared: the viewport still hides as the header is torn down.
    if (Watched == Viewport && (Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
        return true;
    return QObject::eventFilter(Watched, Event);
}
