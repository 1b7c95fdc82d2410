#pragma once

#include "shell/CCameraKeeper.h"

#include <functional>

class CPageDataObject;
class CRuvo01Doc;
class QScrollArea;
class QSplitter;
class QWidget;

// The main window's two panes: a splitter with the main pane (a simulation view or a graph
// panel) above the data page, which keeps its natural height inside a scroll area. Switching the
// main pane's view hands the 3D camera on. User-interface thread only.
class CMainPanes {
public:
    // Makes the widget for a main-pane command (kViewSimulation2d, ...), or null when it has none.
    using ViewFactory = std::function<QWidget*(int viewCommand, CRuvo01Doc* doc)>;

    explicit CMainPanes(CRuvo01Doc& doc);

    // Makes the splitter and the data page below it, owned by parent; the main pane stays empty
    // until the first Switch.
    QSplitter* Create(QWidget* parent);
    // Deletes the splitter with both panes; the views unregister from the document as they go.
    void Destroy();

    // Replaces the main pane with the view of viewCommand, which gets the focus. False (nothing
    // changed) when there is no such view.
    [[nodiscard]] bool Switch(int viewCommand);
    // Replaces how views are made (tests); an empty factory restores the real views.
    void SetViewFactory(ViewFactory factory);
    // Another scenario starts from the camera a new 3D view has.
    void ForgetCamera();

    // F6 and Mayús+F6: the focus goes to the other pane.
    void MoveFocus();
    // After the window was resized: growing or shrinking past the page's width brings or takes
    // the horizontal bar, and the pane makes room for it. Otherwise the user's split stays.
    void FollowResize();

    QWidget* GetMainView() const { return m_mainView; }
    int GetMainViewCommand() const { return m_mainViewCommand; }
    CPageDataObject* GetDataPage() const { return m_dataPage; }
    QScrollArea* GetDataPane() const { return m_dataPane; }
    QSplitter* GetSplitter() const { return m_splitter; }

private:
    QWidget* MakeView(int viewCommand);
    // Gives the lower pane the page's natural height, plus the horizontal bar's when the page
    // is wider than the pane.
    void FitDataPage();
    bool DataPageNeedsHorizontalBar() const;

    CRuvo01Doc& m_doc;
    QSplitter* m_splitter = nullptr;
    QWidget* m_mainView = nullptr;
    int m_mainViewCommand = 0;
    CPageDataObject* m_dataPage = nullptr;
    QScrollArea* m_dataPane = nullptr;
    bool m_dataPaneFittedWithBar = false; // whether FitDataPage last counted the bar in
    ViewFactory m_viewFactory;
    CCameraKeeper m_camera;
};
