#include "musepack.h"
