#include "views/CRunPicture.h"

QImage& CRunPicture::Next(const QSize& device, double ratio, const Unshared& unshared) {
    const auto fits = [&](const QImage& picture) {
        return picture.size() == device && picture.devicePixelRatio() == ratio;
    };
    if (!fits(m_back) || !unshared(m_back)) {
        if (fits(m_spare) && unshared(m_spare)) {
            m_back.swap(m_spare);
        } else {
            m_spare = std::move(m_back);
            m_back = QImage(device, QImage::Format_RGB32);
            m_back.setDevicePixelRatio(ratio);
        }
    }
    return m_back;
}
