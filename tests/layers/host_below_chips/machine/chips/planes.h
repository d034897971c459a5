#pragma once

#include "machine/chips/grcg.h"
#include "machine/host/machine.h"
