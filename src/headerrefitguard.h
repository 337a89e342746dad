// Keeps a header that fits its columns to their contents from measuring them again at every
// show and hide.
#pragma once

#include <QObject>

class QEvent;
class QHeaderView;
class QWidget;

// A header with columns that fit their contents measures every cell of those columns again
// each time its table is shown or hidden, as on every tab switch. It already measures them
// whenever their contents change, shown or not, and again on a new font or style; the
// measuring at show and hide changes nothing and is left out.
class HeaderRefitGuard : public QObject
{
    Q_OBJECT

public:
    // Guards Header for its lifetime; a second call changes nothing.
    static void Install(QHeaderView* Header);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit HeaderRefitGuard(QHeaderView* Header);

    QWidget* Viewport;
};
