#pragma once

#include "machine/chips/planes.h"
