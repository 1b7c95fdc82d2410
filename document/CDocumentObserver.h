#pragma once

class CCelestialBody;

// Receives the document's update hints, synchronously, on the user-interface thread, in the
// order observers registered. body may be null.
class CDocumentObserver {
public:
    // The hints.
    static constexpr int kHintInserted = 0;
    static constexpr int kHintModified = 1;
    static constexpr int kHintRemoving = 2; // the body is about to be removed
    static constexpr int kHintDistanceScale = 3;
    static constexpr int kHintVelocityScale = 4;
    static constexpr int kHintActiveBody = 5;
    static constexpr int kHintVelocityDragged = 6;
    static constexpr int kHintPositionDragged = 7;
    static constexpr int kHintFrame = 8;  // frame changed, scenario loaded or run stopped
    static constexpr int kHintPaused = 9; // run paused or single step

    virtual ~CDocumentObserver() = default;
    virtual void OnUpdate(int hint, const CCelestialBody* body) = 0;
};
