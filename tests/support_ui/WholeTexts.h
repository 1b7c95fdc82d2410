#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <string>
#include <vector>

// The texts of a window that its controls cannot show whole: labels, buttons and group titles
// narrower than they ask to be, combo boxes whose field is narrower than one of their entries.
// Each entry names the control and the text, so a failure says what the user would see cut.
inline std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> clipped;
    auto report = [&](const QWidget* widget, const QString& text) {
        clipped.push_back(widget->metaObject()->className() + std::string(" '") + text.toStdString() + "'");
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->text().isEmpty() &&
            (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height())) {
            report(label, label->text());
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->width() < button->sizeHint().width()) {
            report(button, button->text());
        }
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        if (group->width() < group->minimumSizeHint().width()) {
            report(group, group->title());
        }
    }
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i) {
            if (field.width() < box->fontMetrics().horizontalAdvance(box->itemText(i))) {
                report(box, box->itemText(i));
            }
        }
    }
    return clipped;
}
