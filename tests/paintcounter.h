// Counts the paint events of the widgets it watches.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

class PaintCounter : public QObject
{
public:
    void Watch(QWidget* W)
    {
        W->installEventFilter(this);
        // Qt keeps one installation per filter object, so watching a widget again counts no event
        // twice; it only restarts its count.
        Counts[W] = 0;
    }
    int Count(QWidget* W) const { return Counts.value(W); }
    void Reset()
    {
        for (auto It = Counts.begin(); It != Counts.end(); ++It)
            It.value() = 0;
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Counts[Watched];
        // False lets the event go on, so the widget still paints.
        return false;
    }

private:
    QHash<QObject*, int> Counts;
};
