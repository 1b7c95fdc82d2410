#include "shell/CMainPanes.h"

#include "graphs/CGraphicEnergyView.h"
#include "graphs/CGraphicRotationView.h"
#include "graphs/CGraphicTranslationView.h"
#include "graphs/CPageDataObject.h"
#include "shell/CCommandTable.h"
#include "views/CViewSimulation2d.h"
#include "views/CViewSimulation3d.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>

CMainPanes::CMainPanes(CRuvo01Doc& doc) : m_doc(doc) {}

QSplitter* CMainPanes::Create(QWidget* parent) {
    m_splitter = new QSplitter(Qt::Vertical, parent);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_dataPage = new CPageDataObject(&m_doc);
    // F6 and a click must be able to make it the active pane.
    m_dataPage->setFocusPolicy(Qt::StrongFocus);
    // Never narrower or shorter than its template, so its texts stay whole; the scroll area
    // shows a bar instead.
    m_dataPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_dataPane = new QScrollArea;
    m_dataPane->setObjectName(QStringLiteral("dataPane"));
    m_dataPane->setFrameShape(QFrame::NoFrame);
    m_dataPane->setWidgetResizable(true);
    m_dataPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // F6 goes to the page itself, not to the scroll area around it.
    m_dataPane->setFocusPolicy(Qt::NoFocus);
    m_dataPane->setWidget(m_dataPage);
    m_splitter->addWidget(m_dataPane);
    return m_splitter;
}

void CMainPanes::Destroy() {
    delete m_splitter;
    m_splitter = nullptr;
    m_mainView = nullptr;
    m_dataPage = nullptr;
    m_dataPane = nullptr;
}

QWidget* CMainPanes::MakeView(int viewCommand) {
    if (m_viewFactory) {
        return m_viewFactory(viewCommand, &m_doc);
    }
    switch (static_cast<CCommandId>(viewCommand)) {
    case CCommandId::ViewSimulation2d:
        return new CViewSimulation2d(&m_doc);
    case CCommandId::ViewSimulation3d:
        return new CViewSimulation3d(&m_doc);
    case CCommandId::ViewEnergy:
        return new CGraphicEnergyView(&m_doc);
    case CCommandId::ViewTranslation:
        return new CGraphicTranslationView(&m_doc);
    case CCommandId::ViewRotation:
        return new CGraphicRotationView(&m_doc);
    default:
        return nullptr;
    }
}

void CMainPanes::SetViewFactory(ViewFactory factory) {
    m_viewFactory = std::move(factory);
}

bool CMainPanes::Switch(int viewCommand) {
    QWidget* view = MakeView(viewCommand);
    if (!view) {
        return false;
    }
    view->setObjectName(QStringLiteral("mainView"));
    if (view->focusPolicy() == Qt::NoFocus) {
        // F6 and a click must be able to make it the active pane.
        view->setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* old = m_mainView;
    // The camera goes from one 3D view to the next, whatever the user looked at in between.
    m_camera.Handover(old, view);
    if (old) {
        m_splitter->replaceWidget(0, view);
        delete old;
    } else {
        m_splitter->insertWidget(0, view);
    }
    m_mainView = view;
    m_mainViewCommand = viewCommand;
    // The main pane takes what the window gains or loses; the data page keeps its height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    FitDataPage();
    view->setFocus();
    return true;
}

void CMainPanes::ForgetCamera() {
    m_camera.Forget(m_mainView);
}

bool CMainPanes::DataPageNeedsHorizontalBar() const {
    // The pane has no frame and, at its natural height, no vertical bar: its viewport is as
    // wide as the splitter.
    return m_dataPage->sizeHint().width() > m_splitter->width();
}

void CMainPanes::FitDataPage() {
    m_dataPaneFittedWithBar = DataPageNeedsHorizontalBar();
    const int natural =
        m_dataPage->sizeHint().height() +
        (m_dataPaneFittedWithBar ? m_dataPane->horizontalScrollBar()->sizeHint().height() : 0);
    const int available = m_splitter->height() - m_splitter->handleWidth();
    m_splitter->setSizes({std::max(available - natural, 0), std::min(natural, std::max(available, 0))});
}

void CMainPanes::FollowResize() {
    if (m_dataPage && DataPageNeedsHorizontalBar() != m_dataPaneFittedWithBar) {
        FitDataPage();
    }
}

void CMainPanes::MoveFocus() {
    // With two panes, the next and the previous pane are the same one: the other.
    QWidget* focus = QApplication::focusWidget();
    const bool inMain = focus && m_mainView && (focus == m_mainView || m_mainView->isAncestorOf(focus));
    QWidget* target = inMain ? m_dataPage : m_mainView;
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
    }
}
