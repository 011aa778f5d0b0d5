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

// Likewise FST's pin properties end after the short label, but the original record has 48
// reserved bytes after it, and JUCE writes the short label with one byte more than its 8 (the
// terminating zero): with FST's size that zero lands past the end of a host's record.
#define VstPinProperties FstShortVstPinProperties

// FST2VST gives the effect record the VST2 name AEffect, which JUCE declares in advance.
// fst.h comes from FST's own folder (pluginterfaces/fst of Debian's fst-dev), which the build
// puts on the include path by itself.
#ifndef FST2VST
#define FST2VST 1
#endif
#include "fst.h"

#undef VstSpeakerArrangement
#undef VstPinProperties

#ifndef ORVANTA_VST2_SPEAKER_ARRANGEMENT_DEFINED
#define ORVANTA_VST2_SPEAKER_ARRANGEMENT_DEFINED 1
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};
#endif

#ifndef ORVANTA_VST2_PIN_PROPERTIES_DEFINED
#define ORVANTA_VST2_PIN_PROPERTIES_DEFINED 1
struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

static_assert (sizeof (VstPinProperties) == 128,
               "VstPinProperties has the original interface's size");
#endif
