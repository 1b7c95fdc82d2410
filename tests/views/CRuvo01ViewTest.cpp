// The display loop: states fed through the hand-off by a producer thread are drawn one by one on
// the display thread, and the loop ends on the end-of-run state or on an abort.
#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr double kMetresPerPixel = 0.005 * 1.496e11;

// A 2D view open to the tests: it runs a task once, inside the next paint that finds no run
// displayed, and lends out its view lock.
class PaintHookView : public CViewSimulation2d {
public:
    using CViewSimulation2d::CViewSimulation2d;
    std::function<void()> m_inPaintWithoutRun;
    auto& ViewLock() { return m_viewLock; }

protected:
    void OnPaintWithoutRun() override {
        if (m_inPaintWithoutRun) {
            const std::function<void()> task = std::move(m_inPaintWithoutRun);
            m_inPaintWithoutRun = nullptr;
            task();
        }
    }
};

class DisplayLoopThreads : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 400);
        m_view = std::make_unique<PaintHookView>(&m_doc, m_window.get());
        m_view->setGeometry(0, 0, 400, 400);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

        CCelestialBody body;
        body.SetName("Traza");
        body.SetMass(1.0e24);
        body.SetColour(0x0000FF);
        body.SetTrail(1);
        body.SetPosition(0.0, 0.0, 0.0);
        m_id = m_doc.InsertBody(body);
        ASSERT_GE(m_id, 0);
    }
    void TearDown() override {
        m_view.reset();
        m_window.reset();
    }

    // State k puts the body 10 + k pixels right of and 20 above the frame origin, clear of the
    // axes (which every state draws into the trail canvas again).
    void Produce(int count, bool endWithNegativeTime) {
        CBodyList state;
        CCelestialBody body;
        ASSERT_EQ(m_doc.GetBodyCopyById(m_id, body), 0);
        for (int k = 0; k < count; ++k) {
            body.SetPosition((10 + k) * kMetresPerPixel, 0.0, 20 * kMetresPerPixel);
            state.RemoveAll();
            ASSERT_EQ(0, state.Insert(body));
            const bool last = k == count - 1 && endWithNegativeTime;
            state.SetTime(last ? -1.0 : 3600.0 * (k + 1));
            ASSERT_EQ(m_doc.GetStateBuffer().Put(state), 0);
        }
    }

    // Runs the display loop on its own thread while the user-interface thread keeps handling
    // events, as it does during a run; returns once the loop has finished.
    void RunDisplay(const std::function<void()>& producer) {
        QSignalSpy finished(m_view.get(), &CRuvo01View::displayLoopFinished);
        std::atomic<bool> done{false};
        std::thread display([&] {
            m_view->DisplayLoop(m_doc.GetStateBuffer());
            done = true;
        });
        std::thread feeder(producer);
        // A generous bound: slow builds (sanitizers) draw far more slowly.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000)) << "the display loop did not end";
        feeder.join();
        display.join();
        QApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PaintHookView> m_view;
    int m_id = -1;
};

TEST_F(DisplayLoopThreads, DrawsEveryStateUntilTheEndOfRunState) {
    // More states than the ring holds, so producer and display thread take turns.
    constexpr int kStates = 35;
    RunDisplay([&] { Produce(kStates, true); });
    EXPECT_EQ(m_view->GetStatesDrawn(), kStates);
    EXPECT_FALSE(m_view->IsDisplaying());
    // One trail pixel per state drawn, in order along the x axis from the origin point.
    const QImage canvas = m_view->GetTrailCanvas();
    for (int k = 0; k < kStates; ++k) {
        EXPECT_EQ(canvas.pixel(260 + k, 280), qRgb(255, 0, 0)) << k;
    }
    EXPECT_EQ(canvas.pixel(260 + kStates, 280), qRgb(0, 0, 0));
    // The last picture is the end-of-run state's.
    const QImage picture = m_view->GetPublishedPicture();
    EXPECT_EQ(picture.pixel(260 + kStates - 1 + 1, 280), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(260 + kStates - 1 + 5, 280), qRgb(0, 0, 0));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(DisplayLoopThreads, FirstStateWithNegativeTimeDrawsOnceAndEnds) {
    RunDisplay([&] { Produce(1, true); });
    EXPECT_EQ(m_view->GetStatesDrawn(), 1);
    // A state put after the end is left in the buffer, undrawn.
    Produce(1, false);
    EXPECT_EQ(m_doc.GetStateBuffer().GetCount(), 1);
    EXPECT_EQ(m_view->GetStatesDrawn(), 1);
}

TEST_F(DisplayLoopThreads, AbortEndsTheLoopWithoutAnEndState) {
    RunDisplay([&] {
        Produce(3, false);
        // Let the display thread draw them, then tear the hand-off down.
        for (int i = 0; i < 6000 && m_view->GetStatesDrawn() < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_doc.GetStateBuffer().Abort();
    });
    EXPECT_EQ(m_view->GetStatesDrawn(), 3);
    EXPECT_FALSE(m_view->IsDisplaying());
    m_doc.GetStateBuffer().ClearAbort();
}

TEST_F(DisplayLoopThreads, WidgetShowsThePublishedPictureWhileTheLoopRuns) {
    // The worst moment for a run to start: a paint has just found no run displayed and is about
    // to draw the view itself when the display loop starts and publishes two states. The widget
    // must go on showing the display thread's picture, not its own (which also shows the legends).
    std::thread display;
    m_view->m_inPaintWithoutRun = [&] {
        display = std::thread([&] { m_view->DisplayLoop(m_doc.GetStateBuffer()); });
        Produce(2, false);
        // The display thread never waits for this one, so it draws both while the paint waits.
        for (int i = 0; i < 30000 && m_view->GetStatesDrawn() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    m_view->repaint();
    ASSERT_TRUE(display.joinable()) << "the paint drew the view itself";
    EXPECT_EQ(m_view->GetStatesDrawn(), 2);
    EXPECT_TRUE(m_view->IsDisplaying());
    const QImage shown = m_view->grab().toImage();
    EXPECT_EQ(shown.pixel(261, 280), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(15, 370), qRgb(0, 0, 0)) << "no legend in a run picture";
    EXPECT_EQ(m_view->GetPicture(), m_view->GetPublishedPicture());
    Produce(1, true);
    display.join();
    EXPECT_EQ(m_view->GetStatesDrawn(), 3);
    // Once the loop is over the widget draws itself again, legends included.
    const QImage after = m_view->grab().toImage();
    EXPECT_EQ(after.pixel(15, 370), qRgb(200, 200, 200));
}

// A run's picture drawn before the widget grew covers only part of it: the rest shows black,
// and the picture itself is shown as drawn.
TEST_F(DisplayLoopThreads, TheWidgetBeyondAnEarlierRunPictureIsBlack) {
    std::thread display([&] { m_view->DisplayLoop(m_doc.GetStateBuffer()); });
    Produce(1, false);
    for (int i = 0; i < 30000 && m_view->GetStatesDrawn() < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m_view->GetStatesDrawn(), 1);
    QApplication::processEvents();
    m_window->resize(520, 480);
    m_view->setGeometry(0, 0, 520, 480);
    // Rendered over white without the window's background, so only the paint itself shows.
    QImage shown(m_view->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    m_view->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(shown.pixel(260, 280), qRgb(255, 0, 0)) << "the run's picture is shown";
    for (const QPoint& p : {QPoint(450, 100), QPoint(100, 450), QPoint(510, 470), QPoint(400, 400)}) {
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << ", " << p.y();
    }
    Produce(1, true);
    display.join();
}

TEST_F(DisplayLoopThreads, AnAbortFreesADisplayThreadThatWaitsForTheViewLock) {
    // Another thread holds the view lock, as a handler would that is itself stuck behind the
    // run; it lets go only when told to, or after a long watchdog.
    std::mutex latch;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    bool watchdog = false;
    std::thread holder([&] {
        std::unique_lock viewLock(m_view->ViewLock());
        std::unique_lock lock(latch);
        held = true;
        changed.notify_all();
        watchdog = !changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    });
    {
        std::unique_lock lock(latch);
        changed.wait(lock, [&] { return held; });
    }
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    std::thread display([&] { m_view->DisplayLoop(buffer); });
    Produce(1, false);
    // Once the state is taken, the display thread is on its way to the view lock.
    for (int i = 0; i < 30000 && buffer.GetCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    buffer.Abort();
    display.join();
    {
        std::lock_guard lock(latch);
        release = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_FALSE(watchdog) << "the display thread went on waiting for the view after the abort";
    EXPECT_EQ(m_view->GetStatesDrawn(), 0);
    EXPECT_FALSE(m_view->IsDisplaying());
    buffer.ClearAbort();
}

} // namespace
