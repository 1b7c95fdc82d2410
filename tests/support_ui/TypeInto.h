#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

// Types text into edit as the user does: click into it, erase what is there, type.
inline void TypeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}
