#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs command, which opens a Dlg modally, while a user does act() in the open dialog; the
// command's result. The dialog becomes the active window for Qt alone: asking the X server for
// the input focus would race with the other test processes sharing it.
template <class Dlg, class Command> int RunModal(Command command, const std::function<void(Dlg&)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (dialog) {
            acted = true;
            QApplication::setActiveWindow(dialog);
            act(*dialog);
        }
    });
    const int result = command();
    EXPECT_TRUE(acted) << "the dialog never showed modally";
    return result;
}
