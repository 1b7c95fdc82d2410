#pragma once

// Whether the controls of a form show their texts whole, judged the way the widgets draw them:
// a label inside its contents rectangle, a button, check box or radio button inside the
// style's contents rectangle, a group box title inside the box, every entry of a combo box
// inside its field, an edit's text neither scrolled nor cut. Each check returns
// an empty string when the text shows whole, else what is wrong.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace wholetext {

inline std::string Describe(const QWidget* control, const QString& text, const char* what) {
    return (control->metaObject()->className() + QStringLiteral(" '") + text + QStringLiteral("' ") +
            QString::fromLatin1(what))
        .toStdString();
}

// A one-line text's width as the widgets lay it out (rounded up) or advance it (rounded).
inline int Width(const QFontMetrics& metrics, const QString& text) {
    QString shown = text;
    shown.remove(u'&');
    return std::max(metrics.horizontalAdvance(shown), metrics.size(Qt::TextShowMnemonic, text).width());
}

inline std::string LabelFits(const QLabel* label) {
    const QString text = label->text();
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const QFontMetrics metrics = label->fontMetrics();
    if (Width(metrics, text) > room.width()) {
        return Describe(label, text, "is cut at the right");
    }
    if (metrics.height() > room.height()) {
        return Describe(label, text, "is cut at the bottom");
    }
    return {};
}

inline std::string PushButtonFits(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isDefault()) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    if (button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    if (Width(metrics, button->text()) > room.width()) {
        return Describe(button, button->text(), "is cut at the sides");
    }
    if (metrics.height() > room.height()) {
        return Describe(button, button->text(), "is cut at the top or bottom");
    }
    return {};
}

// A check box or radio button: its text right of the indicator.
inline std::string CheckableFits(const QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    if (Width(button->fontMetrics(), button->text()) > room.width()) {
        return Describe(button, button->text(), "is cut at the right");
    }
    return {};
}

// The closed box shows one entry at a time, and any of them may come to be the one shown.
inline std::string ComboBoxFits(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i) {
        if (Width(box->fontMetrics(), box->itemText(i)) > field.width()) {
            return Describe(box, box->itemText(i), "is cut in the closed box");
        }
    }
    return {};
}

inline std::string GroupBoxFits(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (!box->rect().contains(title)) {
        return Describe(box, box->title(), "has its title cut");
    }
    return {};
}

// Asks the edit itself (after a paint, which is when it scrolls) which characters lie at the two
// ends of its text area: the first and the last when nothing is scrolled away or cut.
inline std::string LineEditFits(QLineEdit* edit) {
    edit->grab();
    const QString text = edit->text();
    const QMargins margins = edit->textMargins();
    const int y = edit->height() / 2;
    const int first = edit->cursorPositionAt(QPoint(margins.left() + 4, y));
    const int last = edit->cursorPositionAt(QPoint(edit->width() - margins.right() - 4, y));
    if (first != 0) {
        return Describe(edit, text, "is scrolled: its start is hidden");
    }
    if (last != text.size()) {
        return Describe(edit, text, "is cut at the right");
    }
    return {};
}

inline std::string Fits(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().isEmpty() ? std::string() : LabelFits(label);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return PushButtonFits(button);
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        return CheckableFits(box, QStyle::SE_CheckBoxContents);
    }
    if (auto* button = qobject_cast<QRadioButton*>(control)) {
        return CheckableFits(button, QStyle::SE_RadioButtonContents);
    }
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        return GroupBoxFits(box);
    }
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        return ComboBoxFits(box);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The editable part of a combo box is the combo's business, not a field of the form.
        return qobject_cast<QComboBox*>(edit->parentWidget()) ? std::string() : LineEditFits(edit);
    }
    return {};
}

// Every fault of a form: texts that do not show whole, controls that overlap one another
// (a group box holds the texts laid over it), and controls that reach outside the form.
inline std::vector<std::string> Faults(QWidget* form) {
    std::vector<std::string> faults;
    const QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (control->isWindow() || !control->isVisible()) {
            continue;
        }
        std::string fault = Fits(control);
        if (!fault.empty()) {
            faults.push_back(fault);
        }
        if (!form->rect().contains(control->geometry())) {
            faults.push_back(Describe(control, control->objectName(), "reaches outside the form"));
        }
        for (QWidget* other : controls) {
            if (other == control || other->isWindow() || !other->isVisible() ||
                qobject_cast<QGroupBox*>(control) || qobject_cast<QGroupBox*>(other) ||
                control->geometry().intersects(other->geometry()) == false) {
                continue;
            }
            // Reported once per pair.
            if (controls.indexOf(other) > controls.indexOf(control)) {
                faults.push_back(Describe(control, control->objectName(), "overlaps ") +
                                 other->metaObject()->className());
            }
        }
    }
    return faults;
}

} // namespace wholetext
