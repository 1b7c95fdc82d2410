#include "widgets/CDialogLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace {

// A one-line text's width as widgets lay it out: their text layout rounds up where the advance
// rounds to nearest, so the larger of the two.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    if (!text.contains(u'&')) {
        return std::max(metrics.horizontalAdvance(text), metrics.size(Qt::TextSingleLine, text).width());
    }
    QString shown = text;
    shown.remove(u'&');
    return std::max(metrics.horizontalAdvance(shown), metrics.size(Qt::TextShowMnemonic, text).width());
}

// Every digit replaced by the font's widest one, so that room reserved for a number holds any
// number of as many digits.
QString WithWidestDigits(const QFontMetrics& metrics, QString text) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) {
            widest = QChar(digit);
        }
    }
    for (QChar& c : text) {
        if (c.isDigit()) {
            c = widest;
        }
    }
    return text;
}

// What a label puts around its text: frame, contents margins, margin and indent (as QLabel's own
// size hint counts them).
int LabelExtra(const QLabel* label) {
    int extra = label->width() - label->contentsRect().width() + 2 * label->margin();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) {
        indent = label->fontMetrics().horizontalAdvance(u'x') - 2 * label->margin();
    }
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))) {
        extra += indent;
    }
    return extra;
}

// A push button's frame and its margin around the text. The style's size hint also gives every
// button a minimum of several characters, which a short text such as "OK" does not need.
int PushButtonExtra(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(0, 0, 1000, std::max(button->height(), 1));
    option.text = button->text();
    if (button->isDefault()) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    if (button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    const QStyle* style = button->style();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return option.rect.width() - contents.width() +
           style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
}

// An edit's frame and text margins, the two pixels it keeps on each side, a pixel for the
// cursor and the font's overhanging bearings: with less, the edit scrolls its text.
int LineEditExtra(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 1000, std::max(edit->height(), 1));
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const QFontMetrics metrics = edit->fontMetrics();
    return option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * 2 + 1 +
           std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
}

int NeedFor(const QWidget* control, const QString& text) {
    const int width = TextWidth(control->fontMetrics(), text);
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return width + LabelExtra(label);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return width + LineEditExtra(edit);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return width + PushButtonExtra(button);
    }
    return width;
}

// The text a control shows of its own, for Grow.
QString OwnText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title();
    }
    return {};
}

int RightOf(const QRect& rect) {
    return rect.x() + rect.width();
}

bool ShareARow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

CDialogLayout::CDialogLayout(const CDialogUnits& units, int width, int height)
    : m_units(units), m_width(width), m_height(height), m_size(units.Size(width, height)) {}

void CDialogLayout::Add(QWidget* control, int x, int y, int width, int height) {
    m_entries.push_back({control, QRect(x, y, width, height), false, {}, {}});
}

void CDialogLayout::AddAtNaturalHeight(QWidget* control, int x, int y, int width) {
    m_entries.push_back({control, QRect(x, y, width, 1), true, {}, {}});
}

void CDialogLayout::Reserve(QWidget* control, const QString& text) {
    if (Entry* entry = Find(control)) {
        entry->reserved << text;
    }
}

CDialogLayout::Entry* CDialogLayout::Find(const QWidget* control) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& e) { return e.control == control; });
    return found == m_entries.end() ? nullptr : &*found;
}

int CDialogLayout::TextNeed(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) {
            return label->pixmap().isNull() ? 0 : label->sizeHint().width();
        }
        // Plain text is measured directly; markup only the label itself can lay out.
        const int need = NeedFor(label, label->text());
        return label->textFormat() == Qt::PlainText ? need : std::max(need, label->sizeHint().width());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return button->text().isEmpty() ? 0 : NeedFor(button, button->text());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // Check boxes and radio buttons: indicator, spacing and text, with no minimum added.
        return button->sizeHint().width();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title().isEmpty() ? 0 : box->minimumSizeHint().width();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(control)) {
        // Any entry may come to be the one shown: room for the widest beside the arrow.
        const QFontMetrics metrics = box->fontMetrics();
        int widest = 0;
        for (int i = 0; i < box->count(); ++i) {
            widest = std::max(widest, TextWidth(metrics, box->itemText(i)));
        }
        if (widest == 0) {
            return 0;
        }
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        return box->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), box)
            .width();
    }
    return 0;
}

int CDialogLayout::ReservedNeed(const QWidget* control, const QString& text) {
    return NeedFor(control, WithWidestDigits(control->fontMetrics(), text));
}

void CDialogLayout::MeasurePlaces(std::vector<QRect>& place, std::vector<int>& need) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        e.fitted.clear(); // measured afresh by the next Grow, in the font of now
        QRect rect = m_units.Rect(e.units.x(), e.units.y(), e.units.width(), e.units.height());
        if (e.naturalHeight) {
            rect.setHeight(e.control->sizeHint().height());
        }
        place[i] = rect;
        need[i] = std::max(rect.width(), TextNeed(e.control));
        for (const QString& text : e.reserved) {
            need[i] = std::max(need[i], ReservedNeed(e.control, text));
        }
    }
}

void CDialogLayout::FindHolders(const std::vector<QRect>& place, std::vector<std::vector<int>>& held,
                                std::vector<int>& holderMargin) {
    const int count = static_cast<int>(place.size());
    for (int k = 0; k < count; ++k) {
        int margin = -1;
        for (int c = 0; c < count; ++c) {
            if (c != k && place[k] != place[c] && place[k].contains(place[c])) {
                held[k].push_back(c);
                const int gap = RightOf(place[k]) - RightOf(place[c]);
                margin = margin < 0 ? gap : std::min(margin, gap);
            }
        }
        holderMargin[k] = std::max(margin, 0);
    }
}

QSize CDialogLayout::Apply() {
    const int count = static_cast<int>(m_entries.size());
    std::vector<QRect> place(count);
    std::vector<int> need(count);
    MeasurePlaces(place, need);
    std::vector<std::vector<int>> held(count);
    std::vector<int> holderMargin(count, 0);
    FindHolders(place, held, holderMargin);

    // Left and right edges, raised until every rule holds. Each rule only ever pushes rightwards
    // from an edge that lies left of (or at) the one it pushes, so this settles.
    std::vector<int> left(count);
    std::vector<int> right(count);
    for (int i = 0; i < count; ++i) {
        left[i] = place[i].x();
        right[i] = left[i] + need[i];
    }
    bool changed = true;
    auto raise = [&changed](int& edge, int to) {
        if (to > edge) {
            edge = to;
            changed = true;
        }
    };
    for (int round = 0; changed && round < 4 * count + 4; ++round) {
        changed = false;
        for (int a = 0; a < count; ++a) {
            for (int b = 0; b < count; ++b) {
                // Right-hand neighbours in the same row keep their gap.
                if (RightOf(place[a]) <= place[b].x() && ShareARow(place[a], place[b])) {
                    raise(left[b], right[a] + place[b].x() - RightOf(place[a]));
                }
                // Columns of the template stay lined up, and controls stacked in one (buttons,
                // group boxes) keep one width.
                if (place[a].x() == place[b].x()) {
                    raise(left[b], left[a]);
                    if (RightOf(place[a]) == RightOf(place[b])) {
                        raise(right[b], right[a]);
                    }
                }
            }
        }
        for (int k = 0; k < count; ++k) {
            for (int c : held[k]) {
                raise(left[c], left[k] + place[c].x() - place[k].x());
            }
        }
        for (int i = 0; i < count; ++i) {
            raise(right[i], left[i] + need[i]);
        }
        for (int k = 0; k < count; ++k) {
            for (int c : held[k]) {
                raise(right[k], right[c] + holderMargin[k]);
            }
        }
    }

    int templateRight = 0;
    int laidRight = 0;
    for (int i = 0; i < count; ++i) {
        m_entries[i].control->setGeometry(left[i], place[i].y(), right[i] - left[i], place[i].height());
        templateRight = std::max(templateRight, RightOf(place[i]));
        laidRight = std::max(laidRight, right[i]);
    }
    const int formWidth = m_units.X(m_width);
    const int margin = std::max(formWidth - templateRight, 0);
    m_size = QSize(std::max(formWidth, laidRight + margin), m_units.Y(m_height));
    return m_size;
}

int CDialogLayout::Grow() {
    int grown = 0;
    for (Entry& e : m_entries) {
        // A refresh during a run rewrites every number: measure only texts that changed.
        QString text = OwnText(e.control);
        if (text == e.fitted) {
            continue;
        }
        if (TextNeed(e.control) > e.control->width()) {
            e.reserved << text;
            grown = 1;
        } else {
            e.fitted = std::move(text);
        }
    }
    if (grown) {
        Apply();
    }
    return grown;
}
