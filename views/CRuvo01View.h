#pragma once

#include "core/CVector3.h"
#include "document/CDocumentObserver.h"
#include "views/CRunPicture.h"
#include "views/CSnapshotPrint.h"
#include "views/CToolMode.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

class CBodyList;
class CCelestialBody;
class CRuvo01Doc;
class CStateBuffer;
class CViewObject;
class QMenu;
class QPrinter;

// Common base of the simulation views: the display loop that draws every computed state off
// the user-interface thread, the drawing hooks the concrete views fill in, the tool state the
// mouse and the toolbar commands work on, and the published picture the widget shows during a
// run. Registers itself as an observer of the document for its whole life.
//
// Threads: DisplayLoop runs on the display thread; everything else on the user-interface thread
// unless a comment says otherwise. The display objects, the trail canvas and the view state the
// display thread reads are guarded by m_viewLock (taken by DrawState and by every handler that
// changes them). The published picture has its own small lock, so the display thread never
// waits for the user-interface thread. Wherever the display thread can wait (the hand-off, the
// view lock through LockViewForDrawing) it gives up once the run's hand-off is aborted.
class CRuvo01View : public QWidget, public CDocumentObserver {
    Q_OBJECT
public:
    // Tool modes: what the left mouse button is doing.
    static constexpr CToolMode kToolSelect = CToolMode::Select;
    static constexpr CToolMode kToolPan = CToolMode::Pan;
    static constexpr CToolMode kToolDragVelocity = CToolMode::DragVelocity;
    static constexpr CToolMode kToolDragBody = CToolMode::DragBody;
    static constexpr CToolMode kToolMeasure = CToolMode::Measure;

    // The commands of the context menu "Objeto"; the last two are also the main menu's.
    static constexpr int kCommandDelete = 32774;
    static constexpr int kCommandProperties = 32776;
    static constexpr int kCommandCopy = 32811;
    static constexpr int kCommandPaste = 32812;

    explicit CRuvo01View(CRuvo01Doc* doc, QWidget* parent = nullptr);
    ~CRuvo01View() override;
    CRuvo01View(const CRuvo01View&) = delete;
    CRuvo01View& operator=(const CRuvo01View&) = delete;

    // Display thread: BeginRun, then takes states from buffer and draws each one until a state
    // with a negative time has been drawn or the buffer is aborted (Get fails, or a drawing gave
    // up waiting); EndRun; then emits displayLoopFinished.
    void DisplayLoop(CStateBuffer& buffer);

    // Draws one computed state into the picture and publishes it. Display thread during a run,
    // user-interface thread otherwise. 0, or -1 when nothing was drawn (also when the run was
    // aborted while it waited for the view lock).
    [[nodiscard]] virtual int DrawState(CBodyList* state);
    // Draws the document's current bodies into the picture and publishes it.
    virtual int DrawAll();
    // Draws at once: the given state (a single step's working list) or, without one, the
    // document's bodies; then repaints.
    void RedrawNow(CBodyList* list = nullptr);
    // Display thread, at the start and the end of the display loop.
    virtual void BeginRun();
    virtual void EndRun();
    // Brings the display object of body's id up to date from body (which may be a copy taken
    // from a state); returns it, or null when the view has none or the document lacks the body.
    virtual CViewObject* UpdateBody(const CCelestialBody* body);

    // Toolbar 134.
    virtual void OnToolSelect();
    virtual void OnZoomIn();
    virtual void OnZoomOut();
    // "Ajustar a la ventana": shows every visible body; the concrete views know how.
    virtual void OnFitToWindow() {}
    virtual void OnToolPan();
    CToolMode GetToolMode() const;

    // During a run the display thread's latest picture; otherwise the view as it paints now.
    // Pictures hold device pixels and carry the device pixel ratio (see OnDraw).
    QImage GetPicture() const;
    // Any thread: a copy of the picture last published (by DrawState, DrawAll or the last paint).
    QImage GetPublishedPicture() const;

    // Number of pictures the display loop has drawn since the view was made (any thread).
    long long GetStatesDrawn() const;
    // Any thread: true while the display loop runs.
    bool IsDisplaying() const;

    void OnUpdate(int hint, const CCelestialBody* body) override;

    // ---- Object commands, from the context menu and, for copy and paste, the main menu.
    // "&Copiar": the body under the mouse, or else the active body, becomes the one to paste
    // ("Ningún objeto copiado" when there is neither). Only its id is kept, so that the paste
    // takes the body as it is by then.
    virtual void OnEditCopy();
    // "&Pegar": inserts a white copy of the copied body at the last mouse point and forgets the
    // copy; nothing when there is none. "Cuerpo no insertado." when the document is full.
    virtual void OnEditPaste();
    // The context menu's "&Borrar": deletes the body under the mouse at once (no question);
    // "NO hay objecto celeste seleccionado" without one.
    virtual void OnObjectDelete();
    // "Propiedades": the object dialog on the body under the mouse; OK stores what changed.
    virtual void OnObjectProperties();
    // Opens the object dialog on body id of doc over parent and gives the edited body in out;
    // 1 after OK. The shell installs its dialog at start-up, so that the views know no dialog.
    using BodyEditor = int (*)(CRuvo01Doc& doc, int id, QWidget* parent, CCelestialBody& out);
    static void SetBodyEditor(BodyEditor editor);
    // Whether a copied body waits to be pasted, and its id (-1 when none).
    bool HasCopiedBody() const;
    int GetCopiedBodyId() const;
    // Id of the body the selection shows, -1 without a selection.
    virtual int GetSelectedBodyId() const;
    // Client point (logical pixels) of the last right click, pan step, arrow-tip hover or
    // velocity drag: where a paste puts its body.
    QPoint GetLastMousePoint() const;

    CRuvo01Doc* GetDocument() const { return m_doc; }

    // Prints the view's picture as the screen shows it, with the scale legends, on a printer
    // already set up (a chosen printer or a PDF file). 0 when printed, -1 after showing why not.
    // When used is given it receives what was put where on the page.
    [[nodiscard]] int PrintSnapshot(QPrinter& printer, CSnapshotPrint::Layout* used = nullptr);

public slots:
    // "&Imprimir": lets the user choose a printer, then prints the snapshot. A cancelled choice
    // prints nothing and says nothing.
    void OnFilePrint();

signals:
    // Emitted on the display thread as the display loop's last act; connect it queued.
    void displayLoopFinished();
    // A body was copied, or the copy was pasted or its body removed.
    void copiedBodyChanged(bool hasCopiedBody);

protected:
    // Shows the print dialog on printer; true when the user chose to print. Replaceable so that
    // printing can run without a person at the dialog.
    [[nodiscard]] virtual bool ChoosePrinter(QPrinter& printer);

    // Draws the view as the user-interface thread shows it when no run is displayed, into a
    // black RGB32 picture of the widget's size. The views draw in logical pixels, the widget's
    // own; the picture has the device pixel ratio, so a high-density screen gets the same
    // view, only sharper.
    virtual void OnDraw(QImage& picture) const;
    // Draws the document's bodies into picture; 0 unless a concrete view draws something.
    virtual int DrawAllOn(QImage& picture) const;
    // Reads the document's body count and draws only when there are bodies.
    void DrawAllIfAny(QImage& picture) const;
    // Recomputes the frame from the working list and every body's display object.
    void RebuildAll();
    // Shows the cursor the current tool asks for at once.
    void RefreshCursor();
    // The part of a move of body, a copy of the dragged working body, that shows as a move in
    // the frame: 1 when the frame does not depend on the body, 1 - m/M seen from the centre of
    // mass, 0 when the frame goes wholly with it (it follows that body, or the body holds all the
    // mass). Moving the body by a way over this part puts it that way further in the frame as
    // the move leaves it. Measured at the first call of a drag.
    double DragPartShown(const CCelestialBody& body);
    // A drag begins: the next DragPartShown measures afresh.
    void ForgetDragPart();
    // A drag's move: body into the working list, and the frame recomputed before anyone hears
    // of the move, so that every view and panel reads the frame it made.
    void StoreDraggedBody(const CCelestialBody& body);

    // Swaps picture in as the one the widget shows and asks for one repaint (any thread).
    void PublishPicture(QImage& picture);
    // The picture a run draws into next, of device pixels at ratio: one no paint in progress
    // still shares with publication (see CRunPicture). Display thread only.
    QImage& NextRunPicture(const QSize& device, double ratio);
    // Renders OnDraw into a new picture.
    QImage RenderView() const;
    // A black picture of the widget's size at its device pixel ratio.
    QImage NewPicture() const;
    // A black picture of logical size at ratio (any thread).
    static QImage NewPicture(const QSize& logical, double ratio);
    // How many device pixels a picture of logical size at ratio has (any thread).
    static QSize DeviceSize(const QSize& logical, double ratio);
    // The pixel under a mouse position, in the logical pixels the views draw in.
    static QPoint ClientPoint(const QPointF& position);
    bool IsRunDisplayed() const;
    // Takes m_viewLock into lock for drawing a state. Inside the display loop it waits in short
    // slices and gives up once the run's hand-off is aborted, so that a stop that had to abort
    // always gets the display thread back; elsewhere it simply waits. False when it gave up.
    bool LockViewForDrawing(std::unique_lock<std::recursive_timed_mutex>& lock) const;

    // A right press opens the context menu; the concrete views hand other buttons here.
    void mousePressEvent(QMouseEvent* event) override;
    // The context menu "Objeto" at client point: the selection becomes what lies under it, the
    // items are offered as they apply, and the chosen command runs on that selection.
    void ShowContextMenu(const QPoint& client);
    // Fills menu with the items of "Objeto", each carrying its command id as data, enabled as
    // the selection and the copy allow.
    void BuildContextMenu(QMenu& menu) const;
    // Makes what lies under client point the selection (nothing when nothing is there).
    virtual void SelectAt(const QPoint& client);
    // Where a paste at client point puts the body (absolute, metres); false when this view
    // cannot place one.
    virtual bool PastePosition(const QPoint& client, CVector3& out) const;
    // Forgets the copied body.
    void ClearCopy();
    // The copied body as it is now, not as it was when copied; false when there is none, and the
    // copy forgotten when its body has gone.
    bool GetCopiedBody(CCelestialBody& body);

    // Takes the widget's size and device pixel ratio for the concrete view's pictures, on every
    // resize and on a move to a screen of another density.
    virtual void TakeClientSize() {}
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    // User-interface thread: called by a paint that has found no run displayed, before it draws
    // the view itself; a run may start and publish meanwhile. Nothing here; tests use it to
    // start one at that very moment.
    virtual void OnPaintWithoutRun() {}

    CRuvo01Doc* m_doc = nullptr;
    CToolMode m_toolMode = kToolSelect;
    CViewObject* m_selection = nullptr; // one of the concrete view's display objects, or null
    int m_copiedBodyId = -1;            // body to paste, by id; -1 when none
    QPoint m_lastMousePoint;            // client point, logical pixels
    // What DragPartShown found for the drag in progress; NaN until measured.
    double m_dragPartShown = std::numeric_limits<double>::quiet_NaN();
    mutable std::atomic<int> m_bodyCount{0};

    // Display objects, trail canvas and the view state the display thread reads.
    // Timed, so that the display thread can look at the abort flag while it waits for it.
    mutable std::recursive_timed_mutex m_viewLock;

private:
    // Fewest milliseconds between two paints of published pictures.
    static constexpr qint64 kMinPaintInterval = 10;
    // How often a drawing that waits for the view lock during a run looks at the abort flag.
    static constexpr int kAbortPollMilliseconds = 5;

    // User-interface thread: the queued half of PublishPicture.
    void RepaintPublished();

    mutable std::mutex m_pictureLock;
    QImage m_picture;         // the latest published picture
    CRunPicture m_runPicture; // the run's picture being drawn, and a spare (display thread)
    // Pictures published so far, under m_pictureLock: a paint that drew the view itself keeps its
    // picture only when nothing was published while it drew.
    std::uint64_t m_publishCount = 0;
    std::atomic<bool> m_repaintPending{false};
    QElapsedTimer m_paintClock; // since the last paint; user-interface thread
    std::atomic<bool> m_displaying{false};
    // The hand-off of the display loop in progress, whose abort flag its waits look at; null
    // outside the loop.
    std::atomic<CStateBuffer*> m_runBuffer{nullptr};
    std::atomic<long long> m_statesDrawn{0};
};
