// Extended VST2 declarations: FST keeps them all in one header, which aeffect.h forwards to.
#pragma once
#include "aeffect.h"
