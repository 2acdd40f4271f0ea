#include "toolame.h"
