/*
 * Stores a construction tool's hyphenated name and borrowed scene, and gives the six handle slots
 * empty default bodies.
 */
#include "specialconstructor.h"

// The QObject parent is null, so no parent deletes the tool.
SpecialConstructor::SpecialConstructor(const QString& toolName, CustomOpenGLScene* s)
    : QObject(nullptr), name(QString(toolName).replace(QLatin1Char('_'), QLatin1Char('-'))), scene(s)
{
}

SpecialConstructor::~SpecialConstructor() = default;

void SpecialConstructor::handlerSelected(QString) {}
void SpecialConstructor::updateHandler(int) {}
void SpecialConstructor::transformHandlerCompleted(int) {}
void SpecialConstructor::updateHandler(QString) {}
void SpecialConstructor::highlightedHandler(QString, bool) {}
void SpecialConstructor::transformHandlerCompleted(QString) {}
