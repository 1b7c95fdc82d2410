#pragma once

// Mouse events sent straight to a widget, one at a time (QTest's clicks may add moves of their
// own), and the right click that opens a view's context menu, with what the menu offered.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace viewmouse {

inline void Send(QWidget* widget, QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(p), widget->mapToGlobal(QPointF(p)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(widget, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
}

inline void Move(QWidget* widget, const QPoint& p, Qt::MouseButtons buttons = Qt::NoButton) {
    Send(widget, QEvent::MouseMove, p, Qt::NoButton, buttons);
}

inline void Release(QWidget* widget, const QPoint& p) {
    Send(widget, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Press, moves through path with the button held, release at its last point.
inline void Drag(QWidget* widget, const QPoint& from, const std::vector<QPoint>& path,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(widget, from, modifiers);
    for (const QPoint& p : path) {
        Move(widget, p, Qt::LeftButton);
    }
    Release(widget, path.empty() ? from : path.back());
}

// One entry of a popup menu as it was shown; a separator has an empty text and command 0.
struct MenuItem {
    QString text;
    bool enabled = false;
    int command = 0; // the action's data
    bool separator = false;
};

struct MenuSeen {
    bool shown = false;
    QString title;
    std::vector<MenuItem> items;
};

// Right-clicks widget at p; when its popup menu shows, records it and picks the item carrying
// command through the keyboard, as a user would (0 or an unavailable item: Escape).
inline MenuSeen RightClick(QWidget* widget, const QPoint& p, int command = 0) {
    // Shared with the timer's callbacks, which may outlive this call when no menu ever shows.
    struct Watch {
        MenuSeen seen;
        bool over = false;
        int tries = 0;
    };
    auto watch = std::make_shared<Watch>();
    std::shared_ptr<std::function<void()>> look = std::make_shared<std::function<void()>>();
    *look = [watch, command, weak = std::weak_ptr<std::function<void()>>(look)] {
        if (watch->over) {
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (++watch->tries < 500) {
                if (auto again = weak.lock()) {
                    QTimer::singleShot(10, [again] { (*again)(); });
                }
            }
            return;
        }
        watch->over = true;
        watch->seen.shown = true;
        watch->seen.title = menu->title();
        QAction* pick = nullptr;
        for (QAction* action : menu->actions()) {
            watch->seen.items.push_back(
                {action->text(), action->isEnabled(), action->data().toInt(), action->isSeparator()});
            if (command != 0 && action->data().toInt() == command && action->isEnabled()) {
                pick = action;
            }
        }
        if (pick) {
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    };
    QTimer::singleShot(0, [look] { (*look)(); });
    Send(widget, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Send(widget, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    watch->over = true;
    return watch->seen;
}

} // namespace viewmouse
