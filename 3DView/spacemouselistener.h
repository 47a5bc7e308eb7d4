// What the 6-DOF SpaceMouse reader drives. The active flag is read and written
// from the reader's thread as well as the GUI thread, so implementations keep it
// atomic; the reader hands every other call to the GUI thread.
#pragma once

class SpaceMouseListener {
public:
    virtual ~SpaceMouseListener() = default;

    // While the listener is active the reader keeps reading the device.
    virtual bool isSpaceMouseActive() const = 0;
    virtual void setSpaceMouseActive(bool active) = 0;
    // One motion record: translations along x, y, z of the view, then a rotation
    // vector (angle in radians times the unit axis) in view coordinates.
    virtual void spaceMouseMovements(const double* motion) = 0;
    // The raw button byte of a button report (0: every button released).
    virtual void spaceMouseButton(const int& buttons) = 0;
    // The function code configured for a pressed button.
    virtual void spaceMouseButtonUserFunction(const int& code) = 0;
};
