#include "lang/Character.h"

// Every operation of Character is inline.
