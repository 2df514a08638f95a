// Compiles the entry points' declarations beside the prototypes javac
// generates from the Java classes: a native method whose Java declaration
// and C definition disagree fails here, at build time, not at run time.
#include "com_pelmo_vumi_MyRenderer.h"
#include "main/JavaEntryPoints.h"
