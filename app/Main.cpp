/*
 * Hands MirelundApplication to JUCE's macro, which supplies the program's entry point.
 */
#include "app/MirelundApplication.h"

START_JUCE_APPLICATION (mirapp::MirelundApplication)
