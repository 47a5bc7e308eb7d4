// The OpenGL surface of the 3D view.
#pragma once
