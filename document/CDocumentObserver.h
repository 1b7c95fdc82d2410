#pragma once

class CCelestialBody;

// Receives the document's update hints, synchronously, on the user-interface thread, in the
// order observers registered. Hints: 0 inserted, 1 modified, 2 about to be removed, 3 distance
// scale, 4 velocity scale, 5 active body, 6 velocity dragged, 7 position dragged, 8 frame
// changed / scenario loaded / run stopped, 9 paused or single step. body may be null.
class CDocumentObserver {
public:
    virtual ~CDocumentObserver() = default;
    virtual void OnUpdate(int hint, const CCelestialBody* body) = 0;
};
