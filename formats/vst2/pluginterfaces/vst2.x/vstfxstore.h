// The VST2 bank record that JUCE's VST3 client writes in front of the plug-in's state when the
// VST3 plug-in replaces a VST2 one (and reads back). FST has no such header. JUCE includes this
// file inside a namespace, so it includes nothing; it uses only the fields declared here and
// writes the first 160 bytes of the record, so the offsets below are fixed.
#pragma once

#ifndef ORVANTA_VST2_FXBANK_DEFINED
#define ORVANTA_VST2_FXBANK_DEFINED 1

struct fxBank
{
    int chunkMagic; // 'CcnK'
    int byteSize;   // bytes after this field
    int fxMagic;    // 'FBCh': a bank stored as one opaque chunk
    int version;
    int fxID;      // the plug-in's unique ID
    int fxVersion; // the plug-in's version
    int numPrograms;
    int currentProgram;
    char future[124]; // reserved, zero

    union
    {
        struct
        {
            int size; // chunk size in bytes
            char chunk[8];
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "the bank record uses 32-bit fields");
static_assert (__builtin_offsetof(fxBank, fxID) == 16, "fxBank layout");
static_assert (__builtin_offsetof(fxBank, future) == 32, "fxBank layout");
static_assert (__builtin_offsetof(fxBank, content) == 156, "fxBank layout");
static_assert (__builtin_offsetof(fxBank, content.data.chunk) == 160, "fxBank layout");

#endif
