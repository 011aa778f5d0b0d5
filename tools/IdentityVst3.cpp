/*
 * Loads the VST3 module itself, without creating a plug-in instance, and compares what its factory
 * reports with fixed expected values. Control runs from PluginModule to the exported factory
 * function, then to the factory's own information and to each class in turn. The class IDs are not
 * stored as constants: one helper builds the expected ID from the VST2 ID and the name, the other
 * brings the reported ID into the same text form. A missing module, export or factory ends the
 * checks early, while other mismatches are reported and the run continues.
 */
#include "IdentityChecks.h"
#include "PluginModule.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wextra", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>

namespace CheckHost
{
namespace
{
using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();

/** A class ID as its canonical 32 hex digits. Outside Windows the 16 bytes are in text
    order; Windows keeps COM's layout (the first three fields little-endian). */
juce::String canonicalClassId (const Steinberg::TUID cid)
{
#if JUCE_WINDOWS
    // Each entry is the index of the byte to print next. An ID starting 56 53 54 4F is stored as
    // 4F 54 53 56 in COM's layout, and reading indexes 3, 2, 1, 0 restores the text order. The
    // last eight bytes are not swapped.
    const int order[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    juce::String result;

    // The cast to an unsigned byte comes before the widening to int; otherwise a byte of 0x80 or
    // more could be sign-extended and print as eight digits. Padding keeps two digits for small
    // bytes, so the result stays 32 digits long.
    for (auto index : order)
        result << juce::String::toHexString ((int)(juce::uint8)cid[index])
                      .paddedLeft ('0', 2)
                      .toUpperCase();

    return result;
}

/** The class ID of a VST3 plug-in that replaces a VST2 one: "VST" (component) or "VSE"
    (controller), the VST2 ID, then the first nine bytes of the name folded to lower case,
    zero-padded. */
juce::String expectedClassId (bool controller, const char* vst2Id, const char* name)
{
    // Three prefix bytes, four ID bytes and nine name bytes make up the 16. "Od4v" and "Orvanta
    // Dravel" give 5653544F6434766F7276616E74612064 for the component; the controller has 45 ('E')
    // in place of 54 ('T') as its third byte.
    juce::String text;
    const char prefix[] = {'V', 'S', controller ? 'E' : 'T'};

    for (auto c : prefix)
        text << juce::String::toHexString ((int)c).paddedLeft ('0', 2);

    for (int i = 0; i < 4; ++i)
        text << juce::String::toHexString ((int)(juce::uint8)vst2Id[i]).paddedLeft ('0', 2);

    const auto length = std::strlen (name);

    for (size_t i = 0; i < 9; ++i)
    {
        // The length test keeps a name shorter than nine characters from being read past its end.
        // Only ASCII capitals are folded, so 'O' (4F) becomes 'o' (6F) and the space stays 20.
        auto c = i < length ? (juce::uint8)name[i] : (juce::uint8)0;

        if (c >= 'A' && c <= 'Z')
            c = (juce::uint8) (c + ('a' - 'A'));

        text << juce::String::toHexString ((int)c).paddedLeft ('0', 2);
    }

    return text.toUpperCase();
}
} // namespace

void checkVst3Factory (Report& report,
                       const juce::File& bundle,
                       const juce::String& website,
                       const juce::String& email)
{
    // Declared before anything taken from the module, so its destructor, which unloads the
    // library, runs after the factory references have been released at the end.
    PluginModule module;
    juce::String error;

    if (! report.check (module.openVst3 (bundle, error), "open the VST3 module: " + error))
        return;

    auto getFactory =
        reinterpret_cast<GetFactoryFunction> (module.getFunction ("GetPluginFactory"));

    if (! report.check (getFactory != nullptr, "the module exports GetPluginFactory"))
        return;

    auto* factory = getFactory();

    if (! report.check (factory != nullptr, "GetPluginFactory gives a factory"))
        return;

    Steinberg::PFactoryInfo info;
    report.check (factory->getFactoryInfo (&info) == Steinberg::kResultOk, "getFactoryInfo");
    report.expectEqual (juce::String (info.vendor), juce::String ("Quintal"), "factory vendor");

    // An empty website or email means the caller has no expectation, and that field is then left
    // unchecked.
    if (website.isNotEmpty())
        report.expectEqual (juce::String (info.url), website, "factory web address");

    if (email.isNotEmpty())
        report.expectEqual (juce::String (info.email), email, "factory e-mail");

    report.expectEqual ((int)info.flags, (int)Steinberg::PFactoryInfo::kUnicode, "factory flags");

    // Stays null when the interface is refused; the version 2 checks are then skipped but the
    // basic class checks still run. A successful query adds a reference, which is why factory2
    // gets a release of its own.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2));
    report.check (factory2 != nullptr, "the factory offers IPluginFactory2");

    const auto numClasses = factory->countClasses();
    report.expectEqual ((int)numClasses, 2, "number of classes");

    struct ExpectedClass
    {
        const char* category;
        bool controller;
    };

    const ExpectedClass expected[] = {{"Audio Module Class", false},
                                      {"Component Controller Class", true}};

    // The limit of two keeps the index inside the expected array when a factory reports more
    // classes; the wrong count has already been reported above.
    for (Steinberg::int32 index = 0; index < juce::jmin (numClasses, (Steinberg::int32)2); ++index)
    {
        const auto& want = expected[index];
        const auto prefix = "class " + juce::String (index + 1) + " ";

        Steinberg::PClassInfo classInfo;
        report.check (factory->getClassInfo (index, &classInfo) == Steinberg::kResultOk,
                      prefix + "getClassInfo");
        report.expectEqual (
            juce::String (classInfo.category), juce::String (want.category), prefix + "category");
        report.expectEqual (
            juce::String (classInfo.name), juce::String ("Orvanta Dravel"), prefix + "name");
        report.expectEqual ((int)classInfo.cardinality,
                            (int)Steinberg::PClassInfo::kManyInstances,
                            prefix + "cardinality");
        report.expectEqual (canonicalClassId (classInfo.cid),
                            expectedClassId (want.controller, "Od4v", "Orvanta Dravel"),
                            prefix + "class ID");

        if (factory2 == nullptr)
            continue;

        Steinberg::PClassInfo2 classInfo2;
        report.check (factory2->getClassInfo2 (index, &classInfo2) == Steinberg::kResultOk,
                      prefix + "getClassInfo2");
        report.expectEqual (
            juce::String (classInfo2.vendor), juce::String ("Quintal"), prefix + "vendor");
        report.expectEqual (
            juce::String (classInfo2.version), juce::String ("1.0.1"), prefix + "version");
        report.expectEqual (juce::String (classInfo2.subCategories),
                            juce::String ("Fx"),
                            prefix + "sub-categories");
        report.expectEqual ((int)classInfo2.classFlags, 0, prefix + "class flags");
        // Only the start is compared, so moving to another VST 3 SDK release does not fail the
        // check; the full text goes into the note.
        report.check (juce::String (classInfo2.sdkVersion).startsWith ("VST 3."),
                      prefix + "SDK version is a VST 3 version");
        report.note (prefix + "SDK version \"" + juce::String (classInfo2.sdkVersion) + "\"");
    }

    if (factory2 != nullptr)
        factory2->release();

    factory->release();
}
} // namespace CheckHost
