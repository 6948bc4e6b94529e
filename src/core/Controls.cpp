#include "core/Controls.h"
