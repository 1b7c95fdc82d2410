#pragma once

#include <QFrame>

// Holds the lower pane of the splitter, where the data page of the active body goes, at the
// page's natural size (389 x 79 dialog units in the dialog font). User-interface thread only.
class CDataPagePlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit CDataPagePlaceholder(QWidget* parent = nullptr);
    QSize sizeHint() const override; // pixels
};
