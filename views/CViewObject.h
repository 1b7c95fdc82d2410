#pragma once

// Base of what a simulation view keeps per body on screen; the view owns its objects.
class CViewObject {
public:
    CViewObject() = default;
    virtual ~CViewObject() = default;
    CViewObject(const CViewObject&) = default;
    CViewObject& operator=(const CViewObject&) = default;
};
