#include "kolva/doll_info.h"
#include "kolva/main_window.h"
