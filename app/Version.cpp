#include "app/MirelundApplication.h"

const char* const MirelundApplication::builtVersion = MIRELUND_APP_VERSION;
