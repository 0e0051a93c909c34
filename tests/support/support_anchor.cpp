#include "shell/status.h"
