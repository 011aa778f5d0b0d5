/*
 * Saves and restores the processor's state and checks the bytes, the parameter values and the
 * sound that result. A blob is an eight-byte header (magic and text length), the XML text and a
 * zero byte; makeBlob builds one by hand and xmlOf takes the text out again. Most restore tests
 * first set the values from customised, so that a refused blob, a missing parameter and an
 * accepted value each leave a different result. Tables hold the rules for blobs and the hostile
 * shapes. Separate tests cover failing allocations, the limits of the text and the locale of the
 * process.
 */
#include "AllocationCounter.h"
#include "GermanLocale.h"
#include "HostileStates.h"
#include "StateText.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <map>
#include <string>

namespace
{
using Values = std::map<std::string, float>;

// In registration order, which is the order fullState writes and BlobLayout expects. The Values
// map cannot give it, since it sorts by ID.
const char* const allIDs[] = {"powerId",
                              "mixId",
                              "speedId",
                              "depthId",
                              "freqLoId",
                              "freqHiId",
                              "freqModeId",
                              "driveId",
                              "muteSourceId"};

// In real units. Has to be kept in step with the processor's own defaults by hand.
Values defaults()
{
    return {{"powerId", 1.0f},
            {"mixId", 75.0f},
            {"speedId", 50.0f},
            {"depthId", 50.0f},
            {"freqLoId", 80.0f},
            {"freqHiId", 5000.0f},
            {"freqModeId", 0.0f},
            {"driveId", 25.0f},
            {"muteSourceId", 0.0f}};
}

/** Values unlike the defaults, set before each restore so that "ignored" is visible. */
Values customised()
{
    return {{"powerId", 0.0f},
            {"mixId", 10.0f},
            {"speedId", 20.0f},
            {"depthId", 90.0f},
            {"freqLoId", 200.0f},
            {"freqHiId", 9000.0f},
            {"freqModeId", 1.0f},
            {"driveId", 70.0f},
            {"muteSourceId", 1.0f}};
}

void setAll (TemplateEffectAudioProcessor& processor, const Values& values)
{
    // Runs in the map's alphabetical order, starting with depthId.
    for (const auto& [id, value] : values)
        processor.parameters.setValue (id, value);
}

void expectValues (TemplateEffectAudioProcessor& processor, const Values& expected)
{
    for (const auto& [id, value] : expected)
    {
        const auto actual = processor.parameters.getValue (id);
        // The tolerance is relative: 0.05 at 5000 Hz, enough for the 0.0024 the frequency loses in
        // its range. An expected 0 has a tolerance of 0 and must be met exactly.
        EXPECT_NEAR (actual, value, std::abs (value) * 1.0e-5f) << id;
    }
}

juce::MemoryBlock save (TemplateEffectAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Needs a blob of at least 9 bytes, the header of 8 and the zero byte at the end. A blob of 100
// bytes holds 91 bytes of text.
juce::String xmlOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   (int)blob.getSize() - 9);
}

/** A blob: magic, length (the text's byte count unless given), the text and a zero byte. */
juce::MemoryBlock
makeBlob (const juce::String& xml, juce::uint32 magic = 0x21324356, juce::int64 length = -1)
{
    // Counts bytes, not characters, and leaves out the terminating zero, which is written
    // separately below.
    const auto bytes = xml.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    // The stream writes integers with the low byte first, so the default magic 0x21324356 appears
    // in the blob as the characters VC2!.
    out.writeInt ((int)magic);
    // A negative argument asks for the true length. A header with a negative length is therefore
    // requested as the positive 0x80000000, which becomes negative when it is narrowed to int; the
    // 64-bit parameter exists for that.
    out.writeInt ((int)(length < 0 ? (juce::int64)bytes : length));
    out.write (xml.toRawUTF8(), bytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A blob of the text with raw bytes (not valid UTF-8) written over it at an offset. */
juce::MemoryBlock withInvalidUtf8 (const juce::String& xml, size_t offset, const char* bytes)
{
    auto blob = makeBlob (xml);
    // The offset counts from the start of the text, hence the 8 for the header. Nothing checks the
    // end: offset plus the number of bytes has to stay within the text. The length in the header
    // remains right because bytes are replaced, not inserted.
    std::memcpy (static_cast<char*> (blob.getData()) + 8 + offset, bytes, std::strlen (bytes));
    return blob;
}

// Nothing is escaped, so the arguments must not contain quotes or markup characters.
juce::String param (const char* id, const char* value)
{
    return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

juce::String fullState (const juce::String& root, const Values& values)
{
    juce::String xml = "<" + root + ">";

    // Throws if the map lacks one of the nine IDs. The temporary string lives until the end of the
    // statement, so its raw pointer is valid during the call.
    for (const auto* id : allIDs)
        xml << param (id, juce::String (values.at (id)).toRawUTF8());

    return xml + "</" + root + ">";
}

//==============================================================================
TEST (ProcessorState, RoundTripRestoresEveryValue)
{
    TemplateEffectAudioProcessor original;
    setAll (original, customised());
    const auto blob = save (original);

    TemplateEffectAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (restored, customised());
    // Byte equality shows that a trip through text and range adds no drift which would grow from
    // save to save.
    EXPECT_EQ (save (restored), blob) << "saving again gives the same blob";
}

TEST (ProcessorState, ASaveRightAfterAChangeHoldsTheNewValue)
{
    // No message loop runs here: the framework's timer never copies values into the tree.
    TemplateEffectAudioProcessor processor;
    processor.parameters.setValue ("mixId", 33.0f);
    const auto xml = juce::parseXML (xmlOf (save (processor)));
    ASSERT_NE (xml, nullptr);

    auto* mix = xml->getChildByAttribute ("id", "mixId");
    ASSERT_NE (mix, nullptr);
    // The tree would still hold the default of 75 if the save did not fetch the current value
    // first.
    EXPECT_EQ (mix->getDoubleAttribute ("value"), 33.0);
}

TEST (ProcessorState, BlobLayout)
{
    TemplateEffectAudioProcessor processor;
    const auto blob = save (processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());

    // Guards the reads below, which need the header, some text and the final zero byte.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts the text alone: the whole size less 8 bytes of header and 1 zero
    // byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlOf (blob);
    EXPECT_TRUE (text.startsWith ("<Wyvern_1>")) << text;
    EXPECT_FALSE (text.contains ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // strlen stops at the first zero byte, so equal lengths mean that there is none inside the
    // text.
    EXPECT_EQ ((int)std::strlen (reinterpret_cast<const char*> (bytes + 8)),
               text.getNumBytesAsUTF8());

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Wyvern_1");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // Must hold before the loop, which uses the position of a child as an index into allIDs.
    ASSERT_EQ (xml->getNumChildElements(), 9);

    int index = 0;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), allIDs[index]) << "registration order";
        EXPECT_EQ (child->getNumAttributes(), 2);
        const auto expected = (double)defaults().at (allIDs[index]);
        // The tolerance for 5000 Hz is 0.001 + 0.005 = 0.006, which covers the stored 4999.9976.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), expected, 1.0e-3 + expected * 1.0e-6);
        ++index;
    }
}

TEST (ProcessorState, ABlobWithAnXmlDeclarationIsRead)
{
    TemplateEffectAudioProcessor source;
    setAll (source, customised());
    const auto xml = source.parameters.treeState.copyState().createXml();
    juce::MemoryBlock framed;
    // Goes through the framework's writer instead of getStateInformation, so the reader is shown
    // to take that form too.
    juce::AudioProcessor::copyXmlToBinary (*xml, framed); // the framework's form

    TemplateEffectAudioProcessor processor;
    processor.setStateInformation (framed.getData(), (int)framed.getSize());
    expectValues (processor, customised());
}

//==============================================================================
/** A blob's bytes kept outside the framework's types: the test cases outlive the framework's
    leak check at exit. */
struct Bytes
{
    // Not explicit, so a table row can give a MemoryBlock directly. The bytes are copied and the
    // block can go away.
    Bytes (const juce::MemoryBlock& block)
        : text (static_cast<const char*> (block.getData()), block.getSize())
    {
    }

    // Built with an explicit size, so the zero bytes in a header survive.
    std::string text;
};

// One row: a blob and the values the processor must hold after it was offered.
struct RestoreCase
{
    const char* name;
    Bytes blob;
    // Equals customised() where the blob must be refused as a whole.
    Values expected; // after restoring onto the customised values
};

// Prints the name instead of the blob's bytes when a test fails.
void PrintTo (const RestoreCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProcessorRestore : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (ProcessorRestore, AppliesTheRulesOfTheBlob)
{
    const auto& c = GetParam();
    TemplateEffectAudioProcessor processor;
    setAll (processor, customised());
    processor.setStateInformation (c.blob.text.data(), (int)c.blob.text.size());
    expectValues (processor, c.expected);
}

// Takes the base by value, so the caller's table stays as it is. An ID that is not in the base is
// added.
Values with (Values values, const Values& changes)
{
    for (const auto& [id, value] : changes)
        values[id] = value;

    return values;
}

/** The blob of the state with more attributes on its root. */
juce::MemoryBlock withOnRoot (const juce::String& state, const juce::String& attributes)
{
    // The attributes must begin with a space. The search is for the exact root tag; with another
    // spelling the state would come back unchanged.
    return makeBlob (state.replaceFirstOccurrenceOf ("<Wyvern_1>", "<Wyvern_1" + attributes + ">"));
}

/** The blob of the state with the mix parameter's child replaced. */
juce::MemoryBlock withOnMix (const juce::String& state, const juce::String& mixChild)
{
    // The state must hold a self-closing mix child, as fullState writes it.
    const auto start = state.indexOf ("<PARAM id=\"mixId\"");
    // The 2 moves past the closing characters, so the whole child is replaced.
    const auto end = state.indexOf (start, "/>") + 2;
    return makeBlob (state.substring (0, start) + mixChild + state.substring (end));
}

std::vector<RestoreCase> restoreCases()
{
    // Both changed values differ from the defaults and from customised(): mix is 42 against 75 and
    // 10, drive 5 against 25 and 70. A blob that was taken, ignored or reset to defaults can so be
    // told apart.
    const auto wanted = with (defaults(), {{"mixId", 42.0f}, {"driveId", 5.0f}});
    const auto good = fullState ("Wyvern_1", wanted);
    const auto goodBlob = makeBlob (good);
    // Keeps the first bytes of the good blob, header included, so the header still announces the
    // full length. prefix (40) leaves 32 bytes of text and ends inside the first parameter.
    const auto prefix = [&goodBlob] (size_t size)
    { return juce::MemoryBlock (goodBlob.getData(), size); };

    // A blob is taken whole or not at all. Within an accepted one, a missing or non-finite value
    // gives the default, a finite one is limited to the range, and text counts as 0, which for the
    // high frequency is raised to 20. 1e400 overflows a double to infinity and gives the default,
    // while 1e300 is finite and ends at 100. The type of a child does not matter, and of two
    // children with the same ID the later decides: speed 30 followed by inf ends at the default of
    // 50.
    return {
        {"Accepted", goodBlob, wanted},
        {"RootInOtherCaseAccepted", makeBlob (fullState ("WYVERN_1", wanted)), wanted},
        {"OtherRootIgnored", makeBlob (fullState ("Other_1", wanted)), customised()},
        {"EmptyIgnored", juce::MemoryBlock(), customised()},
        {"EightBytesIgnored", prefix (8), customised()},
        {"BadMagicIgnored", makeBlob (good, 0x21324357), customised()},
        {"LengthZeroIgnored", makeBlob (good, 0x21324356, 0), customised()},
        {"NegativeLengthIgnored", makeBlob (good, 0x21324356, 0x80000000ll), customised()},
        {"LengthBeyondTheDataIsCut", makeBlob (good, 0x21324356, 100000), wanted},
        {"TruncatedXmlIgnored", prefix (40), customised()},
        {"NotXmlIgnored", makeBlob ("this is not XML"), customised()},
        {"ProcessingInstructionInsideIgnored",
         makeBlob ("<Wyvern_1><PARAM id=\"mixId\" value=\"12\"/>x<?pi?>=\"1\"</Wyvern_1>"),
         customised()},
        {"InvalidUtf8Ignored", withInvalidUtf8 (good, 40, "\xff\xff\xff\xff"), customised()},
        {"TruncatedUtf8SequenceIgnored",
         withInvalidUtf8 (good, good.getNumBytesAsUTF8() - 1, "\xf0"),
         customised()},
        {"OnlyMixSetsTheRestToDefaults",
         makeBlob ("<Wyvern_1>" + param ("mixId", "12") + "</Wyvern_1>"),
         with (defaults(), {{"mixId", 12.0f}})},
        {"MissingValueGivesTheDefault",
         makeBlob ("<Wyvern_1><PARAM id=\"mixId\"/></Wyvern_1>"),
         defaults()},
        {"OutOfRangeValuesEndAtTheNearestEnd",
         makeBlob ("<Wyvern_1>" + param ("mixId", "150") + param ("speedId", "-3")
                   + param ("freqLoId", "5") + param ("freqHiId", "1e9") + param ("powerId", "7")
                   + param ("depthId", "1e300") + "</Wyvern_1>"),
         with (defaults(),
               {{"mixId", 100.0f},
                {"speedId", 0.0f},
                {"freqLoId", 20.0f},
                {"freqHiId", 20000.0f},
                {"powerId", 1.0f},
                {"depthId", 100.0f}})},
        {"NonFiniteValuesGiveTheDefault",
         makeBlob ("<Wyvern_1>" + param ("mixId", "nan") + param ("driveId", "inf")
                   + param ("freqLoId", "-inf") + param ("speedId", "1e400")
                   + param ("depthId", "12") + "</Wyvern_1>"),
         with (defaults(), {{"depthId", 12.0f}})},
        {"TextValueReadsAsZero",
         makeBlob ("<Wyvern_1>" + param ("freqHiId", "abc") + param ("mixId", "abc")
                   + "</Wyvern_1>"),
         with (defaults(), {{"freqHiId", 20.0f}, {"mixId", 0.0f}})},
        {"NonFiniteValuesInChildrenOfAnyTypeGiveTheDefault",
         makeBlob ("<Wyvern_1><EXTRA id=\"mixId\" value=\"nan\"/><X id=\"driveId\" value=\"-inf\"/>"
                   "<PARAM id=\"speedId\" value=\"30\"/><Y id=\"speedId\" value=\"inf\"/>"
                   "<Z id=\"depthId\" value=\"12\"/></Wyvern_1>"),
         with (defaults(), {{"depthId", 12.0f}})},
        {"OutOfRangeValuesInChildrenOfAnyTypeEndAtTheNearestEnd",
         makeBlob ("<Wyvern_1><EXTRA id=\"mixId\" value=\"1e300\"/>"
                   "<B id=\"freqLoId\" value=\"-5\"/></Wyvern_1>"),
         with (defaults(), {{"mixId", 100.0f}, {"freqLoId", 20.0f}})},
        {"IDsAreCaseSensitive",
         makeBlob ("<Wyvern_1>" + param ("MIXID", "12") + "</Wyvern_1>"),
         defaults()},
        // The framework's tree reads a "base64:" attribute as binary data of the size the
        // value gives (SIZE_MAX, 2 GB, 100 MB here): such a state is refused whole.
        {"BinaryNameOnTheRootIgnored", withOnRoot (good, " base64:x=\"-1.\""), customised()},
        {"BinaryNameLargestIntIgnored",
         withOnRoot (good, " base64:x=\"2147483647.\""),
         customised()},
        {"BinaryNameOnAParameterIgnored",
         withOnMix (good, "<PARAM id=\"mixId\" value=\"42.0\" base64:value=\"100000000.\"/>"),
         customised()},
        {"BinaryPrefixInOtherCaseIsText", withOnRoot (good, " Base64:x=\"-1.\""), wanted},
        // A name given twice: the instance would play one value and save the other.
        {"RepeatedValueIgnored",
         withOnMix (good, "<PARAM id=\"mixId\" value=\"42.0\" value=\"90.0\"/>"),
         customised()},
        {"RepeatedValueNotANumberIgnored",
         withOnMix (good, "<PARAM id=\"mixId\" value=\"75.0\" value=\"nan\"/>"),
         customised()},
        {"RepeatedIdIgnored",
         withOnMix (good, "<PARAM id=\"mixId\" id=\"driveId\" value=\"42.0\"/>"),
         customised()},
    };
}

INSTANTIATE_TEST_SUITE_P (Blobs,
                          ProcessorRestore,
                          ::testing::ValuesIn (restoreCases()),
                          [] (const ::testing::TestParamInfo<RestoreCase>& info)
                          { return std::string (info.param.name); });

TEST (ProcessorState, ARestoredTreeKeepsItsOrderAndUnknownChildren)
{
    TemplateEffectAudioProcessor processor;
    // Mixes two known parameters, in an order other than that of registration, with an element and
    // an ID that the processor does not know.
    const auto blob = makeBlob ("<Wyvern_1>" + param ("driveId", "60") + "<EXTRA note=\"kept\"/>"
                                + param ("futureId", "3") + param ("mixId", "20") + "</Wyvern_1>");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (processor, with (defaults(), {{"driveId", 60.0f}, {"mixId", 20.0f}}));

    const auto xml = juce::parseXML (xmlOf (save (processor)));
    ASSERT_NE (xml, nullptr);

    juce::StringArray order;
    // A child without an ID gives its tag and a bare colon.
    for (auto* child : xml->getChildIterator())
        order.add (child->getTagName() + ":" + child->getStringAttribute ("id"));

    // Its own children first, in its order; the parameters it lacked are appended.
    ASSERT_GE (order.size(), 4);
    EXPECT_EQ (order[0], "PARAM:driveId");
    EXPECT_EQ (order[1], "EXTRA:");
    EXPECT_EQ (order[2], "PARAM:futureId");
    EXPECT_EQ (order[3], "PARAM:mixId");
    // Four children came with the blob. Seven of the nine parameters were missing from it, as it
    // held driveId and mixId, so the total is 11.
    EXPECT_EQ (order.size(), 4 + 7);
    // Attributes of an unknown child have to survive the restore and the next save as well.
    EXPECT_EQ (xml->getChildByName ("EXTRA")->getStringAttribute ("note"), "kept");
}

TEST (ProcessorState, RestoredValuesReachTheEffectAtTheNextBlock)
{
    TemplateEffectAudioProcessor source;
    setAll (source, customised());
    const auto blob = save (source);

    // The restore only queues the changed IDs; the next block applies them. Compare with a
    // processor that got the same values through setValue.
    TemplateEffectAudioProcessor restored, direct;
    juce::MidiBuffer midi;

    // Both are prepared before the values arrive. Otherwise prepare would apply them and the path
    // through the next block would go untested.
    for (auto* p : {&restored, &direct})
        p->prepareToPlay (48000.0, 256);

    restored.setStateInformation (blob.getData(), (int)blob.getSize());
    setAll (direct, customised());

    for (int block = 0; block < 6; ++block)
    {
        juce::AudioBuffer<float> a (2, 256), b (2, 256);

        // Sample numbers continue from block to block, so the sines have no jump at a block
        // border.
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                a.setSample (ch, i, (float)std::sin ((block * 256 + i) * 0.05 * (ch + 1)));

        // Copied before processing, which overwrites the input.
        b.makeCopyOf (a);
        restored.processBlock (a, midi);
        direct.processBlock (b, midi);

        // Exact equality also demands that the text in the blob gives back the very same floats
        // that setValue stored.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                    << block << ' ' << ch << ' ' << i;
    }
}

TEST (ProcessorState, NonFiniteValuesInAnyChildNeverReachTheOutput)
{
    TemplateEffectAudioProcessor processor;
    // Prepared first, so the restored values reach the effect through a block and not through
    // prepare.
    processor.prepareToPlay (48000.0, 256);
    // The children are not of type PARAM, so a check limited to that type would let these values
    // through.
    const auto blob = makeBlob ("<Wyvern_1><EXTRA id=\"mixId\" value=\"nan\"/>"
                                "<X id=\"driveId\" value=\"-inf\"/></Wyvern_1>");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());

    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, (float)std::sin ((block * 256 + i) * 0.05));

        processor.processBlock (buffer, midi);

        // A single non-finite mix or drive would be likely to spread to the samples, so each one
        // is checked.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << block << ' ' << i;
    }
}

//==============================================================================
struct HostileCase
{
    const char* name;
    Bytes blob;
};

void PrintTo (const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileState : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P (HostileState, IsRefusedAndLeavesTheProcessorAsItWas)
{
    TemplateEffectAudioProcessor processor;
    setAll (processor, customised());
    // Saved before the attempt, as the reference for the save after it.
    const auto before = save (processor);

    const auto& blob = GetParam().blob.text;
    processor.setStateInformation (blob.data(), (int)blob.size());

    expectValues (processor, customised());
    // Nine children are the registered parameters alone, so nothing of the refused blob was merged
    // into the tree.
    EXPECT_EQ (processor.parameters.treeState.state.getNumChildren(), 9) << "the kept tree";
    // Equal values are not enough: leftovers in the tree would not change a parameter but would
    // travel on in the next save.
    EXPECT_EQ (save (processor), before) << "the next save is the clean state";
}

std::vector<HostileCase> hostileCases()
{
    // The size passed below applies to the shapes; each is copied into its row, since the list of
    // shapes is temporary.
    std::vector<HostileCase> cases;

    // Large enough that the old reader overflowed the stack on the nesting shape.
    for (auto& shape : HostileStates::shapes (256 * 1024))
        cases.push_back ({shape.name, juce::MemoryBlock (shape.blob.data(), shape.blob.size())});

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Shapes,
                          HostileState,
                          ::testing::ValuesIn (hostileCases()),
                          [] (const ::testing::TestParamInfo<HostileCase>& info)
                          { return std::string (info.param.name); });

// Whatever allocation fails while a state is read and taken, nothing is thrown to the host,
// and the instance holds either every value it had or every value of the state.
TEST (ProcessorState, AFailedAllocationInARestoreLeavesEveryValueAsItWas)
{
#if JUCE_DEBUG || defined(__SANITIZE_ADDRESS__)
    // The framework's XML reader leaks the elements it holds when an allocation fails part way,
    // and its tree asserts on the children it drops then: both only on this path, which needs
    // a failed allocation. Release builds without the leak check run the test.
    GTEST_SKIP() << "the framework leaks and asserts on a failed allocation in this build";
#endif
    const auto wanted = with (defaults(), {{"mixId", 42.0f}, {"driveId", 5.0f}});
    const auto blob = makeBlob (fullState ("Wyvern_1", wanted));
    // Counts the runs in which the failure made the processor refuse the state.
    int refused = 0;

    // Repeats the restore on a new processor and moves the failing allocation on by one each time.
    // The loop has no end condition of its own; it stops at the first run in which nothing failed.
    for (std::size_t index = 0;; ++index)
    {
        SCOPED_TRACE (index);
        TemplateEffectAudioProcessor processor;
        setAll (processor, customised());
        // Taken before the failure is armed, because saving allocates as well.
        const auto before = save (processor);
        bool failed = false;

        {
            // Lives in its own scope, so it covers the restore and not the saves and checks that
            // follow. The result must be read before the scope ends.
            const AllocationFailure failure (index);
            EXPECT_NO_THROW (processor.setStateInformation (blob.getData(), (int)blob.getSize()));
            failed = failure.hasFailed();
        }

        // The index has passed the last allocation of the restore, which must now have succeeded
        // completely.
        if (! failed)
        {
            expectValues (processor, wanted); // every allocation of the restore was tried
            break;
        }

        // An unchanged save means the state was refused and the old values must stand. Any other
        // save must go with the complete new set, so a half-taken state fails in either branch.
        if (save (processor) == before)
        {
            ++refused;
            expectValues (processor, customised());
        }
        else
        {
            expectValues (processor, wanted);
        }

        // Stops a loop that would otherwise run forever if each restore kept meeting a failure.
        ASSERT_LT (index, 100000u) << "the restore never ends";
    }

    // At least one failure must have led to a refusal; otherwise the loop would have proved
    // nothing about that outcome.
    EXPECT_GT (refused, 0);
}

TEST (ProcessorState, ABlobAtTheLimitsIsReadAndKept)
{
    using L = StateText::Limits;
    juce::String nested;

    // Opens maxDepth - 1 elements, which together with the root reach the limit exactly. Each has
    // two references in its attribute, so escaping is tested at depth too.
    for (int i = 1; i < L::maxDepth; ++i)
        nested << "<N" << i << " a=\"&lt;&#10;\">";

    // Closes in reverse order, the innermost element first.
    for (int i = L::maxDepth - 1; i >= 1; --i)
        nested << "</N" << i << ">";

    const auto blob = makeBlob ("<Wyvern_1>" + param ("mixId", "12") + nested + "</Wyvern_1>");
    TemplateEffectAudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (processor, with (defaults(), {{"mixId", 12.0f}}));

    // Kept, and its save reads back the same.
    const auto saved = save (processor);
    // The innermost element is empty and is written self-closing. Its number is maxDepth - 1, so
    // the literal 15 belongs to a limit of 16 and has to change with it. The references must come
    // out escaped again.
    EXPECT_TRUE (xmlOf (saved).contains ("<N15 a=\"&lt;&#10;\"/>")) << xmlOf (saved);

    TemplateEffectAudioProcessor again;
    again.setStateInformation (saved.getData(), (int)saved.getSize());
    // A save at the limit must itself be within the limits, or a session could be stored and then
    // refused.
    EXPECT_EQ (save (again), saved);
}

//==============================================================================
#if ! defined(_WIN32)
// The state's numbers must not follow the process locale: with a decimal comma in the C++
// global locale the framework writes "4999,99755859375", which reads back as 4999. The locale
// is generated for the test with localedef into a temporary folder, so it need not be installed.
struct LocaleCase
{
    const char* name;
    bool cppGlobal; // std::locale::global as well as setlocale
};

void PrintTo (const LocaleCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs its tests with the German locale in force and puts the former state back afterwards. The
// locale belongs to the whole process, so without that later tests would inherit it.
class StateLocale : public ::testing::TestWithParam<LocaleCase>
{
protected:
    void SetUp() override
    {
        // Has to come before either setter, which needs the locale to exist.
        GermanLocale::makeAvailable();
        const auto set = GetParam().cppGlobal ? GermanLocale::setCppGlobalLocale (false)
                                              : GermanLocale::setCLocale();
        // A system on which the locale cannot be set skips the test and does not fail it.
        if (! set)
            GTEST_SKIP() << GermanLocale::missing;
    }

    // GoogleTest calls this after a skip or a failed check too.
    void TearDown() override { GermanLocale::restore(); }
};

TEST_P (StateLocale, NumbersAreWrittenAndReadInTheClassicForm)
{
    TemplateEffectAudioProcessor processor;
    setAll (processor, customised()); // the frequencies have fractions
    // Written while the decimal comma is in force; the second save below comes from the same
    // processor and values.
    const auto localised = save (processor);

    // The same process in the classic locale: the same bytes.
    std::locale::global (std::locale::classic());
    // Sets the C locale as well as the C++ one, since number conversions may follow either.
    std::setlocale (LC_ALL, "C");
    const auto classic = save (processor);
    EXPECT_EQ (localised, classic) << xmlOf (localised);
    // The state's text holds no commas of its own, so one found here would be a decimal comma.
    EXPECT_FALSE (xmlOf (localised).containsChar (',')) << xmlOf (localised);

    // Read back in the localised process.
    SetUp();
    // The locale was set again just before, so this blob in the classic form is read under the
    // decimal comma.
    TemplateEffectAudioProcessor restored;
    restored.setStateInformation (classic.getData(), (int)classic.getSize());

    // Compared exactly: a reader that followed the locale would stop at the point and lose the
    // fractions of the frequencies.
    for (const auto* id : allIDs)
        EXPECT_EQ (restored.parameters.getValue (id), processor.parameters.getValue (id)) << id;
}

INSTANTIATE_TEST_SUITE_P (Locales,
                          StateLocale,
                          ::testing::Values (LocaleCase{"CLocale", false},
                                             LocaleCase{"CppGlobalLocale", true}),
                          [] (const ::testing::TestParamInfo<LocaleCase>& info)
                          { return std::string (info.param.name); });
#endif
} // namespace
