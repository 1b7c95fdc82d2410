#pragma once

#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "support/RecordingSink.h"
#include "views/CViewSimulation3d.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Core colours are 0x00BBGGRR.
constexpr int kCoreRed = 0x0000FF;
constexpr int kCoreBrown = 0x1A3366; // (0x66, 0x33, 0x1A)

inline CCelestialBody MakeBody3d(const CVector3& position, int colour, double radius = 1.0,
                                 bool volume = false, const CVector3& velocity = CVector3()) {
    CCelestialBody body;
    body.SetName("Cuerpo");
    body.SetMass(1.0e20);
    body.SetRadius(radius);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    body.SetColour(colour);
    body.SetVolume(volume ? 1 : 0);
    return body;
}

inline bool IsBlack(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0;
}

// The run of non-black pixels through point along its row.
inline int RowWidth(const QImage& picture, const QPoint& point) {
    int left = point.x();
    int right = point.x();
    while (left > 0 && !IsBlack(picture.pixel(left - 1, point.y()))) {
        --left;
    }
    while (right + 1 < picture.width() && !IsBlack(picture.pixel(right + 1, point.y()))) {
        ++right;
    }
    return IsBlack(picture.pixel(point)) ? 0 : right - left + 1;
}

// A shown window holding a 3D view at one metre (and one m/s) per scene unit.
class View3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc = std::make_unique<CRuvo01Doc>();
        m_doc->SetHost(&m_host);
        SetScales(1.0, 1.0);
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_view = std::make_unique<CViewSimulation3d>(m_doc.get(), m_window.get());
        m_view->setGeometry(0, 0, 400, 300);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EQ(m_view->size(), QSize(400, 300));
    }
    void TearDown() override {
        m_view.reset();
        m_window.reset();
        m_doc.reset();
    }

    void SetScales(double metresPerUnit, double metresPerSecondPerUnit) {
        CDistanceMeasure distance;
        distance.SetUnit(CDistanceMeasure::kMetres);
        distance.SetValue(metresPerUnit);
        ASSERT_EQ(m_doc->SetDistanceScale(distance), 0);
        CVelocityMeasure velocity;
        velocity.SetUnit(CVelocityMeasure::kMetresPerSecond);
        velocity.SetValue(metresPerSecondPerUnit);
        ASSERT_EQ(m_doc->SetVelocityScale(velocity), 0);
    }
    int Insert(CCelestialBody body) { return m_doc->InsertBody(body); }

    // The view as the user-interface thread draws it now.
    QImage Picture() const { return m_view->GetPicture(); }
    // The picture's pixel under a scene point, through the geometry that picture was drawn with.
    static QPoint PixelOf(const CPictureGeometry3d& geometry, const CVector3& scene) {
        CVector3 window;
        EXPECT_TRUE(geometry.Project(scene, window));
        return QPoint(int(std::floor(window.x)), geometry.m_viewport[3] - 1 - int(std::floor(window.y)));
    }
    QPoint PixelOf(const CVector3& scene) const { return PixelOf(m_view->GetPictureGeometry(), scene); }

    RecordingSink m_sink;
    CountingHost m_host;
    std::unique_ptr<CRuvo01Doc> m_doc;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<CViewSimulation3d> m_view;
};
