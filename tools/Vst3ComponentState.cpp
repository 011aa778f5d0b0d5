/*
 * Saves and restores a VST3 component's state through a memory stream, and drives a further edit
 * controller made from the same module. Both state functions wrap a memory block in the stream and
 * hand it to the component for one call. The controller class does its setup in the constructor:
 * open the module, get the factory, create and initialise the controller, connect it to the
 * component, collect the parameter IDs. A step that fails sets the error text, and the other
 * methods take an empty text as valid. The destructor undoes whatever was reached.
 */
#include "IdentityChecks.h"
#include "PluginModule.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wextra", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <vector>

namespace CheckHost
{
namespace
{
/** A memory stream for IComponent::getState and setState; lives on the stack, so reference
    counting does nothing. */
class StateStream final : public Steinberg::IBStream
{
public:
    explicit StateStream (juce::MemoryBlock& target) : data (target) {}
    virtual ~StateStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        // IDs are compared as raw 16-byte values. No reference is added for the caller, as the
        // count has no effect here.
        if (std::memcmp (iid, Steinberg::IBStream_iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // A constant count means release never deletes the stream, so a component must not use the
    // pointer after getState or setState returns.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer,
                                        Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;

        // A seek may leave the position past the end; without this test the unsigned subtraction
        // would wrap to a huge count.
        const auto available = position < data.getSize() ? data.getSize() - position : 0;
        const auto count = juce::jmin ((size_t)numBytes, available);

        if (count > 0)
            std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32)count;

        // A short read still succeeds: with 10 bytes stored and the position at 8, asking for 4
        // returns 2 and kResultOk, and the next request returns 0 and kResultFalse.
        return count > 0 || numBytes == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer,
                                         Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;

        const auto end = position + (size_t)numBytes;

        // Grows only when the write passes the end, and zeroes any gap left by a seek: 4 bytes
        // written at position 12 of a 10-byte block make it 16 long, with bytes 10 and 11 zero.
        if (end > data.getSize())
            data.setSize (end, true);

        if (numBytes > 0)
            std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t)numBytes);

        position = end;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos,
                                        Steinberg::int32 mode,
                                        Steinberg::int64* result) override
    {
        Steinberg::int64 base = 0;

        if (mode == kIBSeekCur)
            base = (Steinberg::int64)position;
        else if (mode == kIBSeekEnd)
            base = (Steinberg::int64)data.getSize();

        // A target before the start is refused and leaves the position as it was; one past the end
        // is allowed.
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = (size_t)(base + pos);

        if (result != nullptr)
            *result = (Steinberg::int64)position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64)position;

        return Steinberg::kResultOk;
    }

private:
    juce::MemoryBlock& data;
    size_t position = 0;
};

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    return static_cast<Steinberg::Vst::IComponent*> (getRawVst3Component (instance));
}
} // namespace

bool getVst3ComponentState (juce::AudioPluginInstance& instance, juce::MemoryBlock& state)
{
    auto* component = componentOf (instance);

    if (component == nullptr)
        return false;

    // Emptied first, so a shorter state leaves no old bytes behind it; the previous contents are
    // gone even when getState fails.
    state.reset();
    StateStream stream (state);
    return component->getState (&stream) == Steinberg::kResultOk;
}

bool setVst3ComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    auto* component = componentOf (instance);

    if (component == nullptr)
        return false;

    // The stream needs a block it can write to, so the component works on a copy and the caller's
    // state stays unchanged.
    auto copy = state;
    StateStream stream (copy);
    return component->setState (&stream) == Steinberg::kResultOk;
}

//==============================================================================
struct Vst3EditController::Impl
{
    // Closed with Impl, after the destructor body has released the interfaces, whose code lies in
    // this module.
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    bool initialised = false;
    // Maps the index used by callers to the controller's parameter ID; the IDs need not be
    // consecutive.
    std::vector<Steinberg::Vst::ParamID> ids;
};

Vst3EditController::Vst3EditController (juce::AudioPluginInstance& instance,
                                        const juce::File& bundle)
    : impl (std::make_unique<Impl>())
{
    auto* component = componentOf (instance);

    if (component == nullptr)
    {
        error = "not a VST3 instance";
        return;
    }

    // The module is already loaded by the framework's host: opening it again gives the same
    // module and the same factory.
    const auto binary = PluginModule::getVst3Binary (bundle);

    if (! impl->library.open (binary.getFullPathName()))
    {
        error = "cannot open " + binary.getFullPathName();
        return;
    }

    using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();
    const auto getFactory =
        reinterpret_cast<GetFactoryFunction> (impl->library.getFunction ("GetPluginFactory"));
    impl->factory = getFactory != nullptr ? getFactory() : nullptr;

    Steinberg::TUID controllerId{};

    if (impl->factory == nullptr
        || component->getControllerClassId (controllerId) != Steinberg::kResultOk)
    {
        error = "no factory or no edit controller class";
        return;
    }

    if (impl->factory->createInstance (controllerId,
                                       Steinberg::Vst::IEditController::iid,
                                       reinterpret_cast<void**> (&impl->controller))
            != Steinberg::kResultOk
        || impl->controller == nullptr)
    {
        // Cleared so the destructor does not release a pointer from a failed call.
        impl->controller = nullptr;
        error = "the factory made no edit controller";
        return;
    }

    // A failure is only remembered here; the test after the two queries reports it, and the
    // destructor then skips terminate.
    impl->initialised = impl->controller->initialize (nullptr) == Steinberg::kResultOk;

    // Controller to component, as a host connects the two halves; the component keeps its
    // connection to the framework host's own controller.
    impl->controller->queryInterface (Steinberg::Vst::IConnectionPoint::iid,
                                      reinterpret_cast<void**> (&impl->controllerConnection));
    component->queryInterface (Steinberg::Vst::IConnectionPoint::iid,
                               reinterpret_cast<void**> (&impl->componentConnection));

    // The connect call comes last, so it runs only when initialize succeeded and both connection
    // points exist.
    if (! impl->initialised || impl->controllerConnection == nullptr
        || impl->componentConnection == nullptr
        || impl->controllerConnection->connect (impl->componentConnection) != Steinberg::kResultOk)
    {
        error = "the edit controller could not be initialised and connected";
        return;
    }

    // A parameter whose info cannot be read is skipped, which shifts later indices: if the second
    // of three fails, index 1 means the controller's third.
    for (Steinberg::int32 i = 0; i < impl->controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};

        if (impl->controller->getParameterInfo (i, info) == Steinberg::kResultOk)
            impl->ids.push_back (info.id);
    }

    if (impl->ids.empty())
        error = "the edit controller has no parameters";
}

Vst3EditController::~Vst3EditController()
{
    // Teardown runs backwards: disconnect while both ends are alive, release them, terminate and
    // release the controller, and release the factory last.
    if (impl->controllerConnection != nullptr && impl->componentConnection != nullptr)
        impl->controllerConnection->disconnect (impl->componentConnection);

    if (impl->controllerConnection != nullptr)
        impl->controllerConnection->release();

    if (impl->componentConnection != nullptr)
        impl->componentConnection->release();

    if (impl->controller != nullptr)
    {
        if (impl->initialised)
            impl->controller->terminate();

        impl->controller->release();
    }

    if (impl->factory != nullptr)
        impl->factory->release();
}

bool Vst3EditController::isValid() const
{
    return error.isEmpty();
}

int Vst3EditController::getNumParameters() const
{
    return (int)impl->ids.size();
}

bool Vst3EditController::setNormalized (int index, double value)
{
    if (! isValid() || index < 0 || index >= getNumParameters())
        return false;

    return impl->controller->setParamNormalized (impl->ids[(size_t)index], value)
           == Steinberg::kResultOk;
}

double Vst3EditController::getNormalized (int index) const
{
    // An invalid controller or index also gives 0.0, which cannot be told from a parameter that is
    // at 0.
    if (! isValid() || index < 0 || index >= getNumParameters())
        return 0.0;

    return impl->controller->getParamNormalized (impl->ids[(size_t)index]);
}

Steinberg::Vst::IEditController* Vst3EditController::getInterface() const
{
    // No reference is added for the caller, so the pointer must not be used after this object is
    // destroyed.
    return isValid() ? impl->controller : nullptr;
}
} // namespace CheckHost
