#pragma once

#include "kcf/header.h"
#include "zet/zet.h"
