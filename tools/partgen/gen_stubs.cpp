/*
 * Defines glyph generation as a no-op that leaves its writer untouched.
 */
#include "gen.h"
namespace partgen {




void generateGlyphs(Writer&) {}
}
