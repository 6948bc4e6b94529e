#include "core/Encodings.h"
