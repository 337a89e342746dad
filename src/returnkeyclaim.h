// Lets a widget keep the Return key that a window shortcut would otherwise take first.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class ReturnKeyClaim : public QObject
{
public:
    // Installs itself on Target and goes with it.
    explicit ReturnKeyClaim(QObject* Target) : QObject(Target) { Target->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::ShortcutOverride)
        {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            if (Key->key() == Qt::Key_Return && Key->modifiers() == Qt::NoModifier)
            {
                // Accepted keeps the shortcut away; the target's own filters still see the key.
                Event->accept();
                return false;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }
};
