#include "flac.h"
