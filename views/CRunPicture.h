#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// The picture a run's view draws into before it publishes it, and a spare. The widget may still
// be showing the last one published, which must not be drawn over; a fresh picture costs page
// faults on every pixel, so one the widget has let go of is taken again. Display thread only.
class CRunPicture {
public:
    // Tells whether the widget has let go of a picture.
    using Unshared = std::function<bool(const QImage&)>;

    // A picture of device pixels at ratio that nobody else holds: the last one when it fits and
    // is free, else the spare when it is, else a new one (the last then becomes the spare).
    QImage& Next(const QSize& device, double ratio, const Unshared& unshared);

private:
    QImage m_back;  // the picture being drawn before it is published
    QImage m_spare; // a picture the widget was still showing when it came back for reuse
};
