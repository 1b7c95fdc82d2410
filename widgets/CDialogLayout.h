#pragma once

#include "widgets/CDialogUnits.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// Places the controls of a dialog or form view from their template rectangles (dialog units)
// in the form's font, and gives a control more width where the template is too narrow for its
// text: a label's, button's or group box's own text, a combo box's widest entry, and the longest
// text a field is reserved for. The room a wider control takes moves its right-hand neighbours of the same
// row along (the template's gap kept); controls that start at one x in the template still do, and keep one
// width where they also end at one x (stacked buttons); a control whose rectangle holds others
// (a group box) moves them with it and widens with them; the form widens so that its tightest
// right margin stays. Heights and rows stay as the template has them. Every place is computed
// from the template again, never from the last one.
// Holds pointers to the controls, which the form owns. User-interface thread only.
class CDialogLayout {
public:
    // A form of width x height dialog units, laid out with units.
    CDialogLayout(const CDialogUnits& units, int width, int height);

    // The control's template rectangle.
    void Add(QWidget* control, int x, int y, int width, int height);
    // For combo boxes, whose template rectangle includes the open list: the closed box keeps
    // its natural height.
    void AddAtNaturalHeight(QWidget* control, int x, int y, int width);
    // Keeps room in control for text as well as for its own; the widest text reserved counts.
    // Digits are measured as the font's widest digit, so a number of as many digits fits.
    void Reserve(QWidget* control, const QString& text);

    // Places every control; returns the form's size in pixels (also GetSize).
    QSize Apply();
    // After texts changed: where a control's own text no longer fits, keeps room for that text
    // from then on and places everything again. 1 when it did, 0 when every text fitted.
    int Grow();
    QSize GetSize() const { return m_size; }

    // The pixels control needs to show its own text whole; 0 for controls without one.
    static int TextNeed(const QWidget* control);
    // The pixels control needs to show text whole (digits as the widest digit).
    static int ReservedNeed(const QWidget* control, const QString& text);

private:
    // The template in pixels, and the width each control needs.
    void MeasurePlaces(std::vector<QRect>& place, std::vector<int>& need);
    // Which control holds which, and the tightest margin a holder leaves right of what it holds.
    static void FindHolders(const std::vector<QRect>& place, std::vector<std::vector<int>>& held,
                            std::vector<int>& holderMargin);
    struct Entry {
        QWidget* control = nullptr;
        QRect units; // template rectangle, dialog units
        bool naturalHeight = false;
        QStringList reserved; // texts it keeps room for besides its own
        QString fitted;       // its own text when last found to fit, which Grow need not measure again
    };
    Entry* Find(const QWidget* control);

    CDialogUnits m_units;
    int m_width; // dialog units
    int m_height;
    std::vector<Entry> m_entries;
    QSize m_size;
};
