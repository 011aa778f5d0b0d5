// The VST3 interfaces' hostile calls: parameter information out of range, parameter text with
// null arguments, connection messages the component cannot trust, and (with a window) view
// sizes and scale factors past reason.

#include "CheckHostileCalls.h"

#include "IdentityChecks.h"
#include "PluginModule.h"

// The warnings are silenced around the SDK's headers only and stay on for the code below.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wextra", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#if JUCE_LINUX
#include <poll.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace CheckHost
{
namespace
{
using namespace Steinberg;

/** Reference counting for the host's objects on the heap: deleted at the last release. */
#define CHECK_HOST_REFCOUNT                                                                        \
    uint32 PLUGIN_API addRef() override                                                            \
    {                                                                                              \
        return (uint32)++refCount;                                                                 \
    }                                                                                              \
    uint32 PLUGIN_API release() override                                                           \
    {                                                                                              \
        const auto left = --refCount;                                                              \
        if (left == 0)                                                                             \
            delete this;                                                                           \
        return (uint32)left;                                                                       \
    }                                                                                              \
    std::atomic<int> refCount{1};

/** The integer attributes of a message (all the plug-in's connection messages carry). */
class AttributeList final : public Vst::IAttributeList
{
public:
    virtual ~AttributeList() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // On a match the macro adds a reference, stores the pointer and returns, so the lines
        // after both uses run only for an unknown interface.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IAttributeList)
        QUERY_INTERFACE (iid, obj, Vst::IAttributeList::iid, Vst::IAttributeList)
        *obj = nullptr;
        return kNoInterface;
    }

    // The count starts at 1, so whoever creates the object holds the first reference and owes one
    // release. The body is expanded in the final class, so delete this destroys the complete
    // object.
    CHECK_HOST_REFCOUNT

    tresult PLUGIN_API setInt (AttrID id, int64 value) override
    {
        if (id == nullptr)
            return kInvalidArgument;

        // The ID is copied into the key, so the caller's text need not outlive the call. Setting
        // the same ID again replaces the number.
        ints[id] = value;
        return kResultOk;
    }

    // An ID that is null or was not set gives kResultFalse and leaves value as the caller had it.
    tresult PLUGIN_API getInt (AttrID id, int64& value) override
    {
        // Null is sorted out before the lookup, because a std::string cannot be built from a null
        // pointer.
        const auto found = id != nullptr ? ints.find (id) : ints.end();

        if (found == ints.end())
            return kResultFalse;

        value = found->second;
        return kResultOk;
    }

    // The other types are refused without touching the output arguments, so a reader has to go by
    // the result code.
    tresult PLUGIN_API setFloat (AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat (AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString (AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API getString (AttrID, Vst::TChar*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API setBinary (AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary (AttrID, const void*&, uint32&) override { return kResultFalse; }

private:
    std::map<std::string, int64> ints;
};

/** A message as a host makes one; optionally one whose attribute list is null, as a careless
    host's can be. */
class Message final : public Vst::IMessage
{
public:
    explicit Message (bool withAttributes = true)
        : attributes (withAttributes ? new AttributeList() : nullptr)
    {
    }

    // Gives up the message's own reference only; a receiver that added one to the list keeps it
    // alive past the message.
    virtual ~Message()
    {
        if (attributes != nullptr)
            attributes->release();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IMessage)
        QUERY_INTERFACE (iid, obj, Vst::IMessage::iid, Vst::IMessage)
        *obj = nullptr;
        return kNoInterface;
    }

    CHECK_HOST_REFCOUNT

    FIDString PLUGIN_API getMessageID() override { return id.c_str(); }
    // A null ID is replaced, since assigning null to a std::string is undefined.
    void PLUGIN_API setMessageID (FIDString newId) override { id = newId != nullptr ? newId : ""; }
    // Lends the pointer without adding a reference, so the caller must not release it. It is null
    // for a message made with withAttributes false.
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

private:
    std::string id;
    AttributeList* attributes;
};

/** The host application context: makes the messages the plug-in sends. Lives on the stack. */
class HostApplication final : public Vst::IHostApplication
{
public:
    virtual ~HostApplication() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
        QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
        *obj = nullptr;
        return kNoInterface;
    }

    // No counting: the object belongs to a stack frame and must outlive every use the plug-in
    // makes of it. That is why runConnectionMessages declares it before the component it is passed
    // to.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "Orvanta check host";

        // sizeof counts the terminating zero, so 19 units are written for 18 characters, well
        // within the 128 that the buffer holds.
        for (size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Vst::TChar)text[i];

        return kResultOk;
    }

    // Makes messages and nothing else; both the class and the interface asked for must be
    // IMessage. The new message leaves with a count of 1, which the caller has to release. Any
    // other request gets a null pointer along with the refusal.
    tresult PLUGIN_API createInstance (TUID cid, TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        if (FUnknownPrivate::iidEqual (cid, Vst::IMessage::iid)
            && FUnknownPrivate::iidEqual (iid, Vst::IMessage::iid))
        {
            *obj = static_cast<Vst::IMessage*> (new Message());
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }
};

/** A host's proxy between the two halves: passes messages on, as hosts that keep the halves
    apart do (the halves then know each other only by the messages). Lives on the stack. */
class ConnectionProxy final : public Vst::IConnectionPoint
{
public:
    // Keeps a plain reference without counting it, so the target has to outlive the proxy.
    explicit ConnectionProxy (Vst::IConnectionPoint& targetIn) : target (targetIn) {}
    virtual ~ConnectionProxy() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IConnectionPoint)
        QUERY_INTERFACE (iid, obj, Vst::IConnectionPoint::iid, Vst::IConnectionPoint)
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Accepted but not stored: the target is fixed at construction, so there is nothing to
    // remember or undo.
    tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
    // The same message object goes on and the target's result comes back, so to the sender the
    // proxy looks like the other half. Ownership stays with the sender.
    tresult PLUGIN_API notify (Vst::IMessage* message) override { return target.notify (message); }

private:
    Vst::IConnectionPoint& target;
};

/** Releases an interface when it goes out of scope. */
template <typename Interface>
struct Owned
{
    ~Owned()
    {
        if (object != nullptr)
            object->release();
    }

    // There is no null check, so object must be known to be set before this is used; the functions
    // here test it first through report.check.
    Interface* operator->() const { return object; }
    // For calls that return an interface through a void pointer. The old pointer would be
    // overwritten without a release, so this is for an Owned that is still empty, as in every use
    // here.
    void** out() { return reinterpret_cast<void**> (&object); }

    Interface* object = nullptr;
};

/** The module's factory, opened again beside the framework's host (the same module). */
struct Factory
{
    // If the module does not open or lacks the export, factory stays null. The constructor reports
    // nothing: findClass then returns false, and the caller's check on it fails.
    explicit Factory (const juce::File& bundle)
    {
        if (! library.open (PluginModule::getVst3Binary (bundle).getFullPathName()))
            return;

        using GetFactory = IPluginFactory*(PLUGIN_API*)();
        const auto get = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        factory = get != nullptr ? get() : nullptr;
    }

    // This body runs before the members are destroyed, so the factory is released while library
    // still keeps its code loaded.
    ~Factory()
    {
        if (factory != nullptr)
            factory->release();
    }

    /** The class ID of the first class in the category. */
    bool findClass (const char* category, TUID result) const
    {
        // The null test sits in the loop condition, so without a factory the loop is skipped and
        // the result is false. In that case, as when no class matches, result is left unwritten.
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info{};

            if (factory->getClassInfo (i, &info) == kResultOk
                && std::strcmp (info.category, category) == 0)
            {
                std::memcpy (result, info.cid, sizeof (TUID));
                return true;
            }
        }

        return false;
    }

    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
};

// Probes both sides of the valid range: indices outside it must give kInvalidArgument, and the
// last valid one must still answer.
void runParameterInfo (Report& report, Vst::IEditController& controller)
{
    const auto count = controller.getParameterCount();
    report.check (count > 0, "the edit controller has parameters: " + juce::String (count));

    // With 5 parameters the valid indices are 0 to 4, so 5 is the first one past the end. The two
    // integer limits catch index arithmetic that would overflow before it is compared.
    const int32 badIndices[] = {
        -1, std::numeric_limits<int32>::min(), count, count + 1, std::numeric_limits<int32>::max()};

    for (const auto index : badIndices)
    {
        Vst::ParameterInfo info{};
        report.check (controller.getParameterInfo (index, info) == kInvalidArgument,
                      "getParameterInfo (" + juce::String (index) + ") of " + juce::String (count)
                          + " parameters is an invalid argument");
    }

    Vst::ParameterInfo info{};
    report.check (controller.getParameterInfo (count - 1, info) == kResultOk,
                  "getParameterInfo of the last parameter still answers");
}

// Gets a text from the plug-in first, then tries null for the text and for the result, and last
// repeats a proper conversion with that same text.
void runParameterText (Report& report, Vst::IEditController& controller)
{
    Vst::ParameterInfo info{};

    if (! report.check (controller.getParameterInfo (0, info) == kResultOk,
                        "the first parameter's information"))
        return;

    Vst::String128 text{};
    report.check (controller.getParamStringByValue (info.id, 0.5, text) == kResultOk,
                  "the first parameter's text at 0.5");

    // Normalised values run from 0 to 1, so -1 cannot come from a valid conversion; finding it
    // unchanged shows that the refused call wrote nothing.
    Vst::ParamValue value = -1.0;
    report.check (controller.getParamValueByString (info.id, nullptr, value) != kResultOk
                      && value == -1.0,
                  "getParamValueByString with no text is refused");

    // The result is a reference in the interface and a pointer in the calling convention: a
    // host written in another language can pass null. The call through a member pointer that
    // takes a pointer passes it without making a null reference in this program.
    using ByPointer =
        tresult (PLUGIN_API Vst::IEditController::*) (Vst::ParamID, Vst::TChar*, Vst::ParamValue*);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wcast-function-type")
    const auto byPointer =
        reinterpret_cast<ByPointer> (&Vst::IEditController::getParamValueByString);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    report.check ((controller.*byPointer) (info.id, text, nullptr) != kResultOk,
                  "getParamValueByString with no result is refused");

    // Still reads the parameter's own text: the value read gives the same text again.
    const auto toString = [] (const Vst::String128& t)
    {
        // The SDK's characters are 16-bit UTF-16 units, the same layout JUCE's pointer type reads.
        // The text must end in a zero.
        return juce::String (juce::CharPointer_UTF16 (
            reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (t)));
    };
    const auto result = controller.getParamValueByString (info.id, text, value);
    Vst::String128 again{};
    controller.getParamStringByValue (info.id, value, again);
    // Compares texts and not numbers: a displayed text may be rounded, so the value read back need
    // not be exactly 0.5, but it must display the same.
    report.check (result == kResultOk && toString (again) == toString (text),
                  "getParamValueByString still reads the parameter's own text \"" + toString (text)
                      + "\": " + juce::String (value));
}

// Works on a component of its own made by the factory, not on the framework's instance, because it
// needs one with no controller connected. First come messages that name no usable controller, then
// a genuine connection. The locals are destroyed in reverse, so the component is released before
// host and factory.
void runConnectionMessages (Report& report, const juce::File& bundle)
{
    Factory factory (bundle);
    TUID componentId{};

    if (! report.check (factory.findClass (kVstAudioEffectClass, componentId),
                        "the factory has an audio component class"))
        return;

    HostApplication host;
    Owned<Vst::IComponent> component;

    if (! report.check (
            factory.factory->createInstance (componentId, Vst::IComponent::iid, component.out())
                    == kResultOk
                && component.object != nullptr,
            "a second component from the factory"))
        return;

    // Must come before the component is used; it also hands over the host context from which the
    // plug-in can ask for messages.
    component->initialize (&host);
    Owned<Vst::IConnectionPoint> componentConnection;
    // The result code is not looked at: the pointer starts null, so the check below shows whether
    // the interface exists.
    component->queryInterface (Vst::IConnectionPoint::iid, componentConnection.out());

    if (report.check (componentConnection.object != nullptr, "the component is a connection point"))
    {
        // While the component has no controller: messages that name none, or name one by a
        // number that is not a controller of this module.
        {
            const ReturnWatchdog watchdog ("notify with a null message");
            componentConnection->notify (nullptr);
        }

        {
            Owned<Message> message;
            // The ID is one the component may act on, but there is no attribute list to read, so
            // null has to be noticed after the ID has matched.
            message.object = new Message (false);
            message->setMessageID ("JuceVST3EditController");
            const ReturnWatchdog watchdog ("notify with null attributes");
            componentConnection->notify (message.object);
        }

        // Zero is a null pointer, 0xdeadbeef an arbitrary address and -1 has all bits set. The
        // address of host is the subtle one: it points to a live, readable object of the wrong
        // kind, so testing for null or for readable memory would not turn it down.
        const juce::int64 notControllers[] = {
            0, 0xdeadbeef, (juce::int64) (juce::pointer_sized_int)&host, -1};

        for (const auto number : notControllers)
        {
            Owned<Message> message;
            message.object = new Message();
            message->setMessageID ("JuceVST3EditController");
            // The attribute key is the same text as the message ID, and the number stands where a
            // controller's address would be read.
            message->getAttributes()->setInt ("JuceVST3EditController", number);
            const ReturnWatchdog watchdog ("notify naming the controller "
                                           + juce::String::toHexString (number));
            componentConnection->notify (message.object);
        }

        // A note and not a check: reaching this line is the evidence, since a crash or a call that
        // never returns would have ended the process earlier.
        report.note ("the component survived connection messages it cannot trust");

        // A real controller connected through a host's proxies still reaches the processor.
        TUID controllerId{};
        Owned<Vst::IEditController> controller;

        // The order of the operands matters: createInstance needs the class ID that the first call
        // writes, and it is skipped when that call fails.
        if (report.check (component->getControllerClassId (controllerId) == kResultOk
                              && factory.factory->createInstance (
                                     controllerId, Vst::IEditController::iid, controller.out())
                                     == kResultOk
                              && controller.object != nullptr,
                          "an edit controller from the factory"))
        {
            controller->initialize (&host);
            Owned<Vst::IConnectionPoint> controllerConnection;
            controller->queryInterface (Vst::IConnectionPoint::iid, controllerConnection.out());

            if (report.check (controllerConnection.object != nullptr,
                              "the controller is a connection point"))
            {
                // Each half is given the proxy that leads to the other: what the component sends
                // goes through toController, what the controller sends through toComponent.
                // Neither half sees the other's real pointer.
                ConnectionProxy toController (*controllerConnection.object);
                ConnectionProxy toComponent (*componentConnection.object);
                componentConnection->connect (&toController);
                controllerConnection->connect (&toComponent);

                // Read only after both connects, when messages can pass in either direction.
                report.check (controller->getParameterCount() > 0,
                              "a controller connected through proxies gets the plug-in's "
                              "parameters: "
                                  + juce::String (controller->getParameterCount()));

                // Both halves may still hold pointers to the proxies, which vanish at the end of
                // this block, so the links are undone first.
                controllerConnection->disconnect (&toComponent);
                componentConnection->disconnect (&toController);
            }

            // Terminated after the links are cut and while host, which it was given in initialize,
            // still exists.
            controller->terminate();
        }
    }

    // Runs whether or not the connection checks passed, so an initialised component is terminated
    // before its release.
    component->terminate();
}

//==============================================================================
/** The host's frame around a view. On Linux also the host's run loop: the plug-in registers
    its file descriptors (its X connection, its message queue) and pump() serves them, as a
    host's event loop does. Lives on the stack. */
class PlugFrame final : public IPlugFrame
#if JUCE_LINUX
    ,
                        public Linux::IRunLoop
#endif
{
public:
    virtual ~PlugFrame() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
#if JUCE_LINUX
        QUERY_INTERFACE (iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
#endif
        *obj = nullptr;
        return kNoInterface;
    }

    // Not counted, because the frame lives on the stack. The view must therefore be told to forget
    // it, with setFrame (nullptr), before the frame goes out of scope.
    uint32 PLUGIN_API addRef() override
    {
        return 1;
    }
    uint32 PLUGIN_API release() override
    {
        return 1;
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        lastRequest = *newSize;

        // As hosts do: the window takes the size, then the view is told.
        if (! resizing)
        {
            // A view may answer onSize by asking for a size again. The flag stops that recursion:
            // the inner request is granted at once without another onSize.
            resizing = true;
            view->onSize (newSize);
            resizing = false;
        }

        return kResultTrue;
    }

#if JUCE_LINUX
    // One handler may register several descriptors; each gets an entry of its own. The handler is
    // not reference-counted here, so it has to be unregistered before it is destroyed.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler,
                                             Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        handlers.push_back ({handler, fd});
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // Drops every entry of this handler, whatever its descriptor. Having none is also a
        // success.
        handlers.erase (std::remove_if (handlers.begin(),
                                        handlers.end(),
                                        [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler,
                                      Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // An interval of 0 becomes 1 ms. Since last starts at 0, the timer counts as due as soon
        // as the millisecond counter has reached the interval, which is normally the next pump.
        timers.push_back ({handler, juce::jmax ((juce::uint32)1, (juce::uint32)milliseconds), 0});
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(),
                                      timers.end(),
                                      [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return kResultTrue;
    }
#endif

    /** Serves the descriptors that are ready and the timers that are due. */
    void pump()
    {
#if JUCE_LINUX
        const auto ready = handlers; // a handler may register or unregister others

        for (const auto& h : ready)
        {
            pollfd fd{h.fd, POLLIN, 0};

            // A timeout of 0 makes this a test and not a wait, so an idle descriptor cannot hold
            // up the loop. Hang-ups and errors count as ready too, so that the handler learns of a
            // closed connection.
            if (poll (&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                h.handler->onFDIsSet (h.fd);
        }

        const auto now = juce::Time::getMillisecondCounter();
        // Copied for the same reason as the descriptors: a timer callback may add or remove
        // timers, which would invalidate iterators into the vector.
        const auto due = timers;

        for (const auto& t : due)
        {
            // Unsigned subtraction stays right when the counter wraps: now 5 and last 4294967290
            // give 11. A late timer fires once and does not catch up; 35 ms after the last call, a
            // 10 ms timer gets a single call.
            if (now - t.last >= t.interval)
            {
                // t is only a copy, so the stored entry has to be found and updated. This happens
                // before the callback, so a callback that runs the loop again does not find its
                // own timer still due.
                for (auto& stored : timers)
                    if (stored.handler == t.handler)
                        stored.last = now;

                t.handler->onTimer();
            }
        }
#endif
    }

    ViewRect lastRequest{};

private:
    bool resizing = false;

#if JUCE_LINUX
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        juce::uint32 interval;
        juce::uint32 last;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
#endif
};

// Sizes are differences of edges, so a rectangle from 0 to -100 is described as "-100 x -100".
juce::String describe (const ViewRect& r)
{
    return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight());
}

// Compares width and height only; where the rectangle lies does not matter.
bool isEditorSize (const ViewRect& r)
{
    return r.getWidth() == editorWidth && r.getHeight() == editorHeight;
}

// Accepts 86 x 85 up to 2752 x 2720, a quarter of the editor's size up to eight times it. The
// range leaves it to the view whether it ignores a factor or limits it.
bool isSaneSize (const ViewRect& r)
{
    return r.getWidth() >= editorWidth / 4 && r.getHeight() >= editorHeight / 4
           && r.getWidth() <= (int)std::ceil (editorWidth * largestScaleFactor)
           && r.getHeight() <= (int)std::ceil (editorHeight * largestScaleFactor);
}
} // namespace

void runHostileCallsVst3 (Report& report,
                          juce::AudioPluginInstance& instance,
                          const juce::File& plugin,
                          std::unique_ptr<Vst3EditController>& controller,
                          const CaseWanted& wanted,
                          const AfterCase& afterCase)
{
    // Only the two parameter cases need the controller, so a run of connection-messages alone does
    // not make one.
    if (wanted ("parameter-info") || wanted ("parameter-text"))
    {
        // An existing controller is used again. A new one goes into the caller's pointer, so it
        // lives on after this function returns.
        if (controller == nullptr)
            controller = std::make_unique<Vst3EditController> (instance, plugin);

        // Without a valid controller the function ends here, and connection-messages is then not
        // run either.
        if (! report.check (controller->isValid(),
                            "VST3 edit controller: " + controller->getError()))
            return;
    }

    if (wanted ("parameter-info"))
    {
        runParameterInfo (report, *controller->getInterface());
        afterCase ("parameter information out of range");
    }

    if (wanted ("parameter-text"))
    {
        runParameterText (report, *controller->getInterface());
        afterCase ("parameter text with null arguments");
    }

    if (wanted ("connection-messages"))
    {
        // The messages go to a second component, while afterCase is the caller's follow-up to the
        // case, so damage to state that the module's instances share can show there.
        runConnectionMessages (report, plugin);
        afterCase ("connection messages it cannot trust");
    }
}

// Embeds the plug-in's view in a window of its own and keeps one rhythm for each hostile call:
// make the call under a watchdog, pump the loop, read the size, render audio. The locals are
// destroyed in reverse, so the frame goes first, then the view, then the window. For that reason
// each exit after setFrame clears the frame.
void runHostileViewVst3 (Report& report,
                         juce::AudioPluginInstance& instance,
                         Vst3EditController& controller)
{
    // The host's window, into which the view is embedded.
    juce::Component parent;
    parent.setSize (editorWidth, editorHeight);
    parent.setTopLeftPosition (30, 30);
    parent.addToDesktop (0);
    parent.setVisible (true);

    // The peer is the native window that addToDesktop created; its handle is what the view
    // attaches to.
    auto* peer = parent.getPeer();

    if (! report.check (peer != nullptr, "the host's window"))
        return;

    Owned<IPlugView> view;
    // createView passes a reference to the caller, so the pointer goes straight into Owned with no
    // extra addRef.
    view.object = controller.getInterface()->createView (Vst::ViewType::kEditor);

    if (! report.check (view.object != nullptr, "the controller makes an editor view"))
        return;

#if JUCE_WINDOWS
    const auto platformType = kPlatformTypeHWND;
#else
    const auto platformType = kPlatformTypeX11EmbedWindowID;
#endif

    PlugFrame frame;
    // Two things need serving on each turn: the host's own message queue and, on Linux, the
    // descriptors and timers the view registered with the frame. Elsewhere frame.pump() does
    // nothing.
    const auto pump = [&frame] (int ms) { pumpMessagesFor (ms, [&frame] { frame.pump(); }); };
    // Set before attached, so that the view can already reach the frame, and on Linux its run
    // loop, while it attaches.
    view->setFrame (&frame);

    if (! report.check (view->attached (peer->getNativeHandle(), platformType) == kResultTrue,
                        "the view attaches to the host's window"))
    {
        // The view is released only after the frame has been destroyed, so it must not keep the
        // pointer.
        view->setFrame (nullptr);
        return;
    }

    pump (500);
    ViewRect size{};
    view->getSize (&size);
    report.check (isEditorSize (size), "the attached view reports 344 x 340: " + describe (size));

    // Sizes past reason: the view keeps the editor's fixed size.
    constexpr int32 most = std::numeric_limits<int32>::max();
    // 40000 is past 32767, the largest signed 16-bit number, while 32000 and below fit, so the
    // sizes lie on both sides of that limit. The others bring the largest 32-bit edge, a negative
    // size and an empty one.
    const ViewRect hugeRects[] = {{0, 0, 100000, 100000},
                                  {0, 0, 40000, 40000},
                                  {0, 0, 32000, 32000},
                                  {0, 0, 24000, 24000},
                                  {0, 0, 20000, 20000},
                                  {0, 0, most, most},
                                  {0, 0, -100, -100},
                                  {0, 0, 0, 0}};

    for (const auto& rect : hugeRects)
    {
        const auto what = "onSize " + describe (rect);
        // onSize takes a writable rectangle, so it gets a copy and the table stays as it is.
        auto asked = rect;

        {
            const ReturnWatchdog watchdog (what);
            view->onSize (&asked);
        }

        // The view may act on the size only in later turns of the loop, so the reading waits for
        // those.
        pump (300);
        view->getSize (&size);
        report.check (isEditorSize (size),
                      "after " + what + " the view reports " + describe (size));
        report.check (processesFinite (instance), "finite output after " + what);
    }

    // The rectangle is both question and answer: the view overwrites the 100000 x 100000 asked for
    // with the size it allows, which must be 344 x 340.
    auto constraint = ViewRect{0, 0, 100000, 100000};
    report.check (view->checkSizeConstraint (&constraint) == kResultTrue
                      && isEditorSize (constraint),
                  "checkSizeConstraint of 100000 x 100000 gives " + describe (constraint));

    // Scale factors that are not finite or beyond what a screen means.
    Owned<IPlugViewContentScaleSupport> scaling;
    // Scaling is an optional interface; if the view lacks it the pointer stays null and the check
    // below fails.
    view->queryInterface (IPlugViewContentScaleSupport::iid, scaling.out());

    if (report.check (scaling.object != nullptr, "the view takes scale factors"))
    {
        const float factors[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 100.0f,
                                 1000.0f,
                                 1.0e9f,
                                 0.0f,
                                 -1.0f};

        for (const auto factor : factors)
        {
            const auto what = "setContentScaleFactor " + juce::String (factor);

            {
                const ReturnWatchdog watchdog (what);
                scaling->setContentScaleFactor (factor);
            }

            {
                // The repaint and the next turns of the event loop return.
                const ReturnWatchdog watchdog ("the event loop after " + what);
                // Pumped under a watchdog of its own, because a resize set off by the factor may
                // run in the loop and not inside the call.
                pump (300);
            }

            view->getSize (&size);
            // Only a range is required here: for a factor of 100, both an unchanged 344 x 340 and
            // a limited 2752 x 2720 pass.
            report.check (isSaneSize (size),
                          "after " + what + " the view has a sane size: " + describe (size));
            report.check (processesFinite (instance), "finite output after " + what);
        }

        // With an ordinary factor the exact size has to come back, which shows that the hostile
        // ones left nothing behind.
        scaling->setContentScaleFactor (1.0f);
        pump (300);
        view->getSize (&size);
        report.check (isEditorSize (size),
                      "at scale 1 again the view reports 344 x 340: " + describe (size));
    }

    // Detached while the window and the frame both still exist, so that the view can unregister
    // its handlers from the frame. Only then is the frame taken away, and the last pump lets
    // remaining messages arrive before the view is released.
    view->removed();
    view->setFrame (nullptr);
    pump (200);
}
} // namespace CheckHost
