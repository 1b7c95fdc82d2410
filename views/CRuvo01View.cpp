#include "views/CRuvo01View.h"

#include "core/CBodyList.h"
#include "core/CMessageSink.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "views/CViewObject.h"

#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

CRuvo01View::BodyEditor g_bodyEditor = nullptr;

} // namespace

CRuvo01View::CRuvo01View(CRuvo01Doc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    if (m_doc) {
        m_doc->AddObserver(this);
    }
}

CRuvo01View::~CRuvo01View() {
    if (m_doc) {
        m_doc->RemoveObserver(this);
    }
}

void CRuvo01View::DisplayLoop(CStateBuffer& buffer) {
    CBodyList state;
    m_runBuffer.store(&buffer);
    m_displaying.store(true);
    BeginRun();
    for (;;) {
        if (buffer.Get(state) != 0) {
            break; // aborted: the run is being torn down
        }
        const double time = state.GetTime();
        if (DrawState(&state) != 0 && buffer.IsAborted()) {
            break; // gave up waiting for the view
        }
        m_statesDrawn.fetch_add(1);
        if (time < 0.0) {
            break;
        }
    }
    EndRun();
    m_runBuffer.store(nullptr);
    m_displaying.store(false);
    emit displayLoopFinished();
}

int CRuvo01View::DrawState(CBodyList*) {
    return 0;
}

int CRuvo01View::DrawAll() {
    return 0;
}

void CRuvo01View::RedrawNow(CBodyList* list) {
    if (list) {
        // A state that could not be drawn leaves the last picture, which the repaint shows.
        static_cast<void>(DrawState(list));
    } else {
        DrawAll();
    }
    repaint();
}

void CRuvo01View::BeginRun() {}

void CRuvo01View::EndRun() {}

CViewObject* CRuvo01View::UpdateBody(const CCelestialBody*) {
    return nullptr;
}

void CRuvo01View::OnToolSelect() {
    m_toolMode = kToolSelect;
    RefreshCursor();
}

void CRuvo01View::OnZoomIn() {
    if (!m_doc) {
        return;
    }
    CDistanceMeasure scale = m_doc->GetDistanceScale();
    const double v = scale.GetValue();
    scale.SetValue(v - v / 10.0);
    // Refused by the document, and so nothing at all, once the scale would underflow.
    static_cast<void>(m_doc->SetDistanceScale(scale));
}

void CRuvo01View::OnZoomOut() {
    if (!m_doc) {
        return;
    }
    CDistanceMeasure scale = m_doc->GetDistanceScale();
    const double v = scale.GetValue();
    scale.SetValue(v + v / 10.0);
    // Refused by the document, and so nothing at all, once the scale would overflow.
    static_cast<void>(m_doc->SetDistanceScale(scale));
}

void CRuvo01View::OnToolPan() {
    m_toolMode = kToolPan;
    RefreshCursor();
    update();
}

CToolMode CRuvo01View::GetToolMode() const {
    return m_toolMode;
}

QImage CRuvo01View::GetPicture() const {
    if (!IsRunDisplayed()) {
        return RenderView();
    }
    return GetPublishedPicture();
}

QImage CRuvo01View::GetPublishedPicture() const {
    // A deep copy: the display thread reuses the published picture's storage once the widget
    // has let go of it, and a caller's copy must not keep it shared.
    std::lock_guard lock(m_pictureLock);
    return m_picture.copy();
}

long long CRuvo01View::GetStatesDrawn() const {
    return m_statesDrawn.load();
}

bool CRuvo01View::IsDisplaying() const {
    return m_displaying.load();
}

void CRuvo01View::OnUpdate(int hint, const CCelestialBody* body) {
    // Ids are handed out again: a copy kept past its body's removal would paste a newcomer.
    if (hint == kHintRemoving && body && body->GetId() == m_copiedBodyId) {
        ClearCopy();
    }
    if (hint == kHintActiveBody && m_doc) {
        m_doc->RefreshStatusBar();
    }
}

// ---- Object commands.

void CRuvo01View::OnEditCopy() {
    if (!m_doc) {
        return;
    }
    int id = GetSelectedBodyId();
    if (id < 0) {
        id = m_doc->GetActiveBodyId();
    }
    if (id < 0) {
        CMessageSink::ShowMessage("Ning\u00fan objeto copiado");
        return;
    }
    m_copiedBodyId = id;
    emit copiedBodyChanged(true);
}

bool CRuvo01View::GetCopiedBody(CCelestialBody& body) {
    if (!m_doc || m_copiedBodyId < 0) {
        return false;
    }
    if (m_doc->GetBodyCopyById(m_copiedBodyId, body) != 0) {
        ClearCopy();
        return false;
    }
    return true;
}

void CRuvo01View::OnEditPaste() {
    CCelestialBody body;
    if (!GetCopiedBody(body)) {
        return;
    }
    CVector3 position;
    if (!PastePosition(m_lastMousePoint, position)) {
        return;
    }
    ClearCopy();
    body.SetId(-1);
    body.SetPosition(position);
    body.SetColour(0xFFFFFF);
    // The editor says "Cuerpo no insertado." itself when the document is full.
    static_cast<void>(m_doc->GetEditor().InsertBody(body, CScenarioEditor::kPaste));
    update();
}

void CRuvo01View::OnObjectDelete() {
    const int id = GetSelectedBodyId();
    if (id < 0) {
        CMessageSink::ShowMessage("NO hay objecto celeste seleccionado");
        return;
    }
    if (m_doc) {
        // The selection follows the bodies that go.
        static_cast<void>(m_doc->GetEditor().DeleteBody(id));
    }
}

void CRuvo01View::OnObjectProperties() {
    const int id = GetSelectedBodyId();
    if (!m_doc || id < 0) {
        return;
    }
    // The dialog works on copies and applies only what the user changed, onto the body as it
    // is at OK: a run may move it the whole time the dialog is open.
    CCelestialBody body;
    if (g_bodyEditor && g_bodyEditor(*m_doc, id, this, body) == 1) {
        // A body gone while the dialog was open stays gone.
        static_cast<void>(m_doc->GetEditor().ModifyBody(body));
    }
}

void CRuvo01View::SetBodyEditor(BodyEditor editor) {
    g_bodyEditor = editor;
}

bool CRuvo01View::HasCopiedBody() const {
    return m_copiedBodyId >= 0;
}

int CRuvo01View::GetCopiedBodyId() const {
    return m_copiedBodyId;
}

int CRuvo01View::GetSelectedBodyId() const {
    return -1;
}

QPoint CRuvo01View::GetLastMousePoint() const {
    return m_lastMousePoint;
}

void CRuvo01View::ClearCopy() {
    if (m_copiedBodyId >= 0) {
        m_copiedBodyId = -1;
        emit copiedBodyChanged(false);
    }
}

void CRuvo01View::SelectAt(const QPoint&) {}

bool CRuvo01View::PastePosition(const QPoint&, CVector3&) const {
    return false;
}

void CRuvo01View::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    ShowContextMenu(ClientPoint(event->position()));
}

void CRuvo01View::BuildContextMenu(QMenu& menu) const {
    menu.setTitle(QStringLiteral("Objeto"));
    const bool selected = GetSelectedBodyId() >= 0;
    const auto add = [&menu](int command, const QString& text, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(command);
        action->setEnabled(enabled);
    };
    add(kCommandDelete, QStringLiteral("&Borrar"), selected);
    add(kCommandProperties, QStringLiteral("Propiedades"), selected);
    menu.addSeparator();
    add(kCommandCopy, QStringLiteral("&Copiar"), selected);
    add(kCommandPaste, QStringLiteral("&Pegar"), HasCopiedBody());
}

void CRuvo01View::ShowContextMenu(const QPoint& client) {
    m_lastMousePoint = client;
    // What lies under the click, not what the last hover found: during a run there is no hover.
    SelectAt(client);
    QMenu menu(this);
    BuildContextMenu(menu);
    // The view lock is not held here: the display thread goes on drawing while the menu is open.
    const QAction* chosen = menu.exec(mapToGlobal(client));
    if (!chosen) {
        return;
    }
    switch (chosen->data().toInt()) {
    case kCommandDelete:
        OnObjectDelete();
        break;
    case kCommandProperties:
        OnObjectProperties();
        break;
    case kCommandCopy:
        OnEditCopy();
        break;
    case kCommandPaste:
        OnEditPaste();
        break;
    default:
        break;
    }
}

int CRuvo01View::PrintSnapshot(QPrinter& printer, CSnapshotPrint::Layout* used) {
    if (!m_doc) {
        return -1;
    }
    return CSnapshotPrint::Print(printer, GetPicture(), m_doc->GetDistanceScale(), m_doc->GetVelocityScale(),
                                 m_doc->GetTimeStep(), used);
}

void CRuvo01View::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    // Without any printer Qt still offers a PDF file, so this is rare: no usable printer at all.
    if (!printer.isValid()) {
        CMessageSink::ShowMessage("Error en impresi\u00f3n");
        return;
    }
    if (!ChoosePrinter(printer)) {
        return;
    }
    // A printer that fails has said so.
    static_cast<void>(PrintSnapshot(printer));
}

bool CRuvo01View::ChoosePrinter(QPrinter& printer) {
    // One page, no ranges, no selection; printing to a file stays: on a desktop without a
    // printer a PDF file is the only paper there is.
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

void CRuvo01View::OnDraw(QImage&) const {}

int CRuvo01View::DrawAllOn(QImage&) const {
    return 0;
}

void CRuvo01View::DrawAllIfAny(QImage& picture) const {
    m_bodyCount.store(m_doc ? m_doc->GetBodyCount() : 0);
    if (m_bodyCount.load() > 0) {
        DrawAllOn(picture);
    }
}

void CRuvo01View::RebuildAll() {
    if (!m_doc) {
        return;
    }
    std::lock_guard lock(m_viewLock);
    m_doc->GetSimulation().RecomputeFrame(nullptr);
    const int count = m_doc->GetBodyCount();
    CCelestialBody body;
    for (int i = 0; i < count; ++i) {
        if (m_doc->GetBodyCopy(i, body) == 0) {
            UpdateBody(&body);
        }
    }
}

void CRuvo01View::ForgetDragPart() {
    m_dragPartShown = std::numeric_limits<double>::quiet_NaN();
}

double CRuvo01View::DragPartShown(const CCelestialBody& body) {
    CSimulation& engine = m_doc->GetSimulation();
    if (!engine.FrameDependsOn(body.GetId())) {
        return 1.0;
    }
    if (std::isnan(m_dragPartShown)) {
        // Measured on the frame itself, whatever weights it gives the body; the masses, and so
        // the part, stay as they are for the whole drag. A reach of the positions' own size
        // keeps the rounding of the origins far below the part.
        CBodyList& working = engine.GetWorkingList();
        const CVector3 from = body.GetPosition();
        engine.RecomputeFrame(nullptr);
        const CVector3 before = engine.GetFrameOrigin();
        const double reach = std::max({from.Length(), before.Length(), 1.0});
        CCelestialBody probe = body;
        probe.SetPosition(from + CVector3(reach, 0.0, 0.0));
        working.Update(probe);
        engine.RecomputeFrame(nullptr);
        const double shown = 1.0 - (engine.GetFrameOrigin().x - before.x) / reach;
        working.Update(body);
        engine.RecomputeFrame(nullptr);
        // Below this the centre of mass's own rounding of a lone body's weight (it divides by the
        // total mass in single precision) could pass for a part.
        constexpr double kLeastShown = 1.0e-6;
        m_dragPartShown = shown > kLeastShown ? shown : 0.0;
    }
    return m_dragPartShown;
}

void CRuvo01View::StoreDraggedBody(const CCelestialBody& body) {
    // Straight into the working list: a drag is no edit of the initial bodies.
    CSimulation& engine = m_doc->GetSimulation();
    engine.GetWorkingList().Update(body);
    if (engine.FrameDependsOn(body.GetId())) {
        engine.RecomputeFrame(nullptr);
    }
}

void CRuvo01View::RefreshCursor() {
    // Our cursor is set on the widget itself, which Qt shows at once; nothing to nudge.
}

void CRuvo01View::PublishPicture(QImage& picture) {
    {
        std::lock_guard lock(m_pictureLock);
        m_picture.swap(picture);
        ++m_publishCount;
    }
    // One request in flight is enough: the repaint shows whatever is latest by then.
    if (!m_repaintPending.exchange(true)) {
        QMetaObject::invokeMethod(this, &CRuvo01View::RepaintPublished, Qt::QueuedConnection);
    }
}

void CRuvo01View::RepaintPublished() {
    // Thousands of pictures a second cannot all reach the screen; painting each one would only
    // take memory bandwidth from the display thread. Paint at most every kMinPaintInterval ms.
    const qint64 since = m_paintClock.isValid() ? m_paintClock.elapsed() : kMinPaintInterval;
    if (since < kMinPaintInterval) {
        QTimer::singleShot(int(kMinPaintInterval - since), this, &CRuvo01View::RepaintPublished);
        return;
    }
    m_repaintPending.store(false);
    update();
}

QImage CRuvo01View::RenderView() const {
    QImage picture = NewPicture();
    OnDraw(picture);
    return picture;
}

QImage CRuvo01View::NewPicture() const {
    return NewPicture(size(), devicePixelRatioF());
}

QImage CRuvo01View::NewPicture(const QSize& logical, double ratio) {
    QImage picture(DeviceSize(logical, ratio), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::black);
    return picture;
}

QSize CRuvo01View::DeviceSize(const QSize& logical, double ratio) {
    return QSize(std::max(1, int(std::lround(logical.width() * ratio))),
                 std::max(1, int(std::lround(logical.height() * ratio))));
}

QPoint CRuvo01View::ClientPoint(const QPointF& position) {
    // A high-density screen reports positions between logical pixels; the pixel is the one hit.
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

bool CRuvo01View::LockViewForDrawing(std::unique_lock<std::recursive_timed_mutex>& lock) const {
    lock = std::unique_lock(m_viewLock, std::defer_lock);
    const CStateBuffer* run = m_runBuffer.load();
    if (run == nullptr) {
        lock.lock();
        return true;
    }
    // The user-interface thread holds the lock only for short handlers, unless it is itself
    // stuck behind this run; then only the abort that ends its wait can free us.
    while (!lock.try_lock_for(std::chrono::milliseconds(kAbortPollMilliseconds))) {
        if (run->IsAborted()) {
            return false;
        }
    }
    return true;
}

bool CRuvo01View::IsRunDisplayed() const {
    return m_displaying.load() || (m_doc && m_doc->IsRunning());
}

void CRuvo01View::resizeEvent(QResizeEvent* event) {
    TakeClientSize();
    QWidget::resizeEvent(event);
}

bool CRuvo01View::event(QEvent* event) {
    // Moved to a screen of another density: the next pictures are drawn at its ratio.
    if (event->type() == QEvent::ScreenChangeInternal) {
        TakeClientSize();
        update();
    }
    return QWidget::event(event);
}

void CRuvo01View::paintEvent(QPaintEvent*) {
    QImage picture;
    bool run = false;
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(m_pictureLock);
        seen = m_publishCount;
        run = IsRunDisplayed();
        if (run) {
            picture = m_picture;
        }
    }
    if (!run) {
        OnPaintWithoutRun();
        // Drawn without the lock: the display thread must never wait for this thread's drawing.
        QImage drawn = RenderView();
        std::lock_guard lock(m_pictureLock);
        if (m_publishCount == seen) {
            // Kept so that a run starting now shows this picture until its first state is drawn.
            m_picture = drawn;
            picture = std::move(drawn);
        } else {
            // A run started meanwhile and published a picture; ours is already out of date.
            picture = m_picture;
        }
    }
    {
        QPainter painter(this);
        // The picture is in device pixels; the widget paints in logical ones. Only what it does
        // not cover is filled black (a picture drawn before the widget grew): filling the whole
        // widget under it cost a quarter of a repaint.
        const QSizeF logical = QSizeF(picture.size()) / devicePixelRatioF();
        const QRect covered(0, 0, int(logical.width()), int(logical.height()));
        for (const QRect& bare : QRegion(rect()).subtracted(covered)) {
            painter.fillRect(bare, Qt::black);
        }
        if (!picture.isNull()) {
            painter.drawImage(QRectF(QPointF(0, 0), logical), picture);
        }
    }
    m_paintClock.start();
    // Let go of the picture under its lock: the display thread draws into it again only after
    // seeing, under the same lock, that nobody else holds it.
    std::lock_guard lock(m_pictureLock);
    picture = QImage();
}

QImage& CRuvo01View::NextRunPicture(const QSize& device, double ratio) {
    return m_runPicture.Next(device, ratio, [this](const QImage& shown) {
        std::lock_guard lock(m_pictureLock);
        return shown.isDetached();
    });
}
