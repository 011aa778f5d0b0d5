// VST2 plug-in interface for JUCE's VST2 client and VST2 host, forwarded to the free FST headers
// (Debian's fst-dev). JUCE includes this file inside its own namespace, so it must not include
// any system header itself; FST includes none.
#pragma once

// FST marks the opcodes it has not identified as deprecated; JUCE refers to many of them.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

// FST declares the speaker arrangement with a flexible array of speakers, but JUCE sizes the
// buffers it fills for a fixed array of eight (as the original interface does). Rename FST's
// version out of the way here and declare the full form below, or JUCE writes past its buffers.
#define VstSpeakerArrangement FstFlexibleVstSpeakerArrangement

// FST2VST gives the effect record the VST2 name AEffect, which JUCE declares in advance.
// fst.h comes from FST's own folder (pluginterfaces/fst of Debian's fst-dev), which the build
// puts on the include path by itself.
#ifndef FST2VST
 #define FST2VST 1
#endif
#include "fst.h"

#undef VstSpeakerArrangement

#ifndef ORVANTA_VST2_SPEAKER_ARRANGEMENT_DEFINED
#define ORVANTA_VST2_SPEAKER_ARRANGEMENT_DEFINED 1
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};
#endif
