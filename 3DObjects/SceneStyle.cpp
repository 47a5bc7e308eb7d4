/*
 * Keeps the single style record, built with its default colours on first use.
 */
#include "SceneStyle.h"

namespace {

SceneStyle& record()
{
    static SceneStyle style;
    return style;
}

}  // namespace

const SceneStyle& SceneStyle::current() { return record(); }

void SceneStyle::setCurrent(const SceneStyle& style) { record() = style; }
