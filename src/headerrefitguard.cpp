#include "headerrefitguard.h"

#include <QEvent>
#include <QHeaderView>

HeaderRefitGuard::HeaderRefitGuard(QHeaderView* Header) : QObject(Header), Header(Header)
{
    setObjectName(QStringLiteral("HeaderRefitGuard"));
    // The header answers the show and hide of its viewport.
    Header->viewport()->installEventFilter(this);
}

void HeaderRefitGuard::Install(QHeaderView* Header)
{
    if (!Header || Header->findChild<HeaderRefitGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new HeaderRefitGuard(Header);
}

bool HeaderRefitGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Header->viewport() && (Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
        return true;
    return QObject::eventFilter(Watched, Event);
}
