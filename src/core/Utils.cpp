#include "core/Utils.h"
