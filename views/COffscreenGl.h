#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// One thread's OpenGL drawing place: its own context on an off-screen surface, drawing into its
// own framebuffer object with a depth buffer, sized in device pixels, read back into a picture.
// Everything but the constructor runs on the thread that called Create, which owns the context;
// the surface belongs to the user-interface thread and must outlive this object.
class COffscreenGl {
public:
    explicit COffscreenGl(QOffscreenSurface* surface);
    // Destroys the framebuffer object with the context current, then the context.
    ~COffscreenGl();
    COffscreenGl(const COffscreenGl&) = delete;
    COffscreenGl& operator=(const COffscreenGl&) = delete;

    // Makes the context on the calling thread. False when no context can be made or made current.
    [[nodiscard]] bool Create();
    // Makes the context current and binds a framebuffer of device pixels (remade when the size
    // changed). fresh is set when the context is new, so the caller sets up its state once.
    [[nodiscard]] bool Begin(const QSize& device, bool& fresh);
    // Reads the finished framebuffer into picture (RGB32) row for row, its first row first: a
    // caller that wants the top row first draws upside down. Reuses the picture's storage when it
    // has the size: the caller makes sure nobody else shares it.
    void Read(QImage& picture);
    // Done with this picture. The context stays current on this thread until destruction.
    void End();

    // Marks the OpenGL driver loaded so far never to be unloaded. Mesa's driver keeps a few
    // allocations made once per process in its own statics and is unloaded when the display
    // closes at quit; LeakSanitizer would then no longer see those statics and report them.
    // Any thread; a second call changes nothing.
    static void KeepDriverLoaded();

private:
    QOffscreenSurface* m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    bool m_setUp = false; // the caller has set up the fresh context
};
