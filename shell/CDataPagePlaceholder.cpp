#include "shell/CDataPagePlaceholder.h"

#include <QFontMetrics>

namespace {
constexpr int kPageWidthUnits = 389;
constexpr int kPageHeightUnits = 79;
} // namespace

CDataPagePlaceholder::CDataPagePlaceholder(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("dataPage"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::NoFrame);
}

QSize CDataPagePlaceholder::sizeHint() const {
    // Dialog units: a quarter of the average character width across, an eighth of the line down.
    const QFontMetrics metrics(font());
    return {kPageWidthUnits * metrics.averageCharWidth() / 4, kPageHeightUnits * metrics.height() / 8};
}
