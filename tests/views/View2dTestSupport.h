#pragma once

#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "views/CViewSimulation2d.h"

#include <QSize>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A new document shown in a 2D view of 400 x 300 inside a shown window, as the main frame holds
// it: a visible child gets its resize events at once. Build makes it afresh, Destroy takes it
// down, view first.
class View2dFixture : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    void TearDown() override { Destroy(); }

    void Build() {
        Destroy();
        m_doc = std::make_unique<CRuvo01Doc>();
        m_doc->SetHost(&m_host);
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_view = std::make_unique<CViewSimulation2d>(m_doc.get(), m_window.get());
        m_view->setGeometry(0, 0, 400, 300);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EQ(m_view->size(), QSize(400, 300));
    }
    void Destroy() {
        m_view.reset();
        m_window.reset();
        m_doc.reset();
    }

    CountingHost m_host;
    std::unique_ptr<CRuvo01Doc> m_doc;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<CViewSimulation2d> m_view;
};
