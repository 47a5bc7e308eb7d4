// Kinds of scene entity, as the scene tree, the commands and the view tools
// address them. The numbers are stored and passed around as plain ints.
#pragma once

enum ModelTreeEntityType : int {
    ENTITY_SHELL = 0,       // one mesh object (Object3D)
    ENTITY_SHELL_LIST = 1,  // a list of shells
    ENTITY_PLANE = 2,
    ENTITY_CURVE = 3,
    ENTITY_AXIS = 4,
    ENTITY_MEASURE = 5,
    ENTITY_POINT = 6,  // a marker
    ENTITY_LABEL = 7,
    ENTITY_ANY = 9
};
