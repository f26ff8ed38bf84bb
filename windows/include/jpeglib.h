// JUCE includes jpeglib.h inside a namespace of its own and takes `boolean` from there, but once
// <windows.h> is seen, jpeglib leaves `boolean` to rpcndr.h's global one; so it is declared here.
typedef unsigned char boolean;
#include_next <jpeglib.h>
