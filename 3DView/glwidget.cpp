#include "glwidget.h"
