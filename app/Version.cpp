/*
 * Turns the MIRELUND_APP_VERSION macro into the string getApplicationVersion() returns.
 */
#include "app/MirelundApplication.h"

const char* const mirapp::MirelundApplication::builtVersion = MIRELUND_APP_VERSION;
