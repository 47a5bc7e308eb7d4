/*
 * Copies the settings field by field; a settings field added to the struct must be added here too,
 * or resets miss it.
 */
#include "spacemousedata.h"

void SpaceMouseData::resetSettings()
{
    setSettings(SpaceMouseData());
}

void SpaceMouseData::setSettings(const SpaceMouseData& other)
{
    dominant = other.dominant;
    zoomUpDown = other.zoomUpDown;
    led = other.led;
    axisSpeed = other.axisSpeed;
    axisActive = other.axisActive;
    axisSwap = other.axisSwap;
    threshold = other.threshold;
    buttonFunction = other.buttonFunction;
}
