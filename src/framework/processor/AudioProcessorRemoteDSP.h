#pragma once

#include "framework/processor/RemoteConnection.h"

#include <juce_core/juce_core.h>

/** What a processor offers to a remote side: a message handler and a list of remote items
    with values and texts.
*/
class AudioProcessorRemoteDSP
{
public:
    virtual ~AudioProcessorRemoteDSP() = default;

    /** Size in bytes of the buffer a remote side should reserve for a message. [any thread] */
    virtual juce::int64 getRemoteBufferSize() const = 0;

    /** Connects to a remote side; null returns to local operation. The connection is not
        owned and must outlive its use. [message thread]
    */
    virtual void setRemoteConnection (RemoteConnection* connection) = 0;

    /** Number of remote items. [any thread] */
    virtual int getNumRemoteItems() const = 0;
    /** Name of a remote item, empty for an index outside the list. [any thread] May allocate. */
    virtual juce::String getRemoteItemName (int item) const = 0;
    /** Current value of a remote item. [any thread] */
    virtual float getRemoteItemValue (int item) const = 0;
    /** Sets the value of a remote item. [any thread] */
    virtual void setRemoteItemValue (int item, float value) = 0;

    /** Answers a remote message in place: the tag and payload become the reply. Returns false
        and leaves both unchanged for a message it does not handle. [caller's thread] May allocate.
    */
    virtual bool handleRemoteMessage (int& tag, juce::var& payload) = 0;

    /** A remote item's value as text. [any thread] Allocates. */
    virtual juce::String getRemoteItemText (int item, float value) const = 0;
    /** Reads a remote item's value from text; true when it could. [any thread] */
    virtual bool getRemoteItemValueForText (int item, const juce::String& text, float& value) const = 0;
    /** Number of steps of a remote item, -1 for a continuous one. [any thread] */
    virtual int getRemoteItemNumSteps (int item) const = 0;
    /** Whether a remote item takes discrete values only. [any thread] */
    virtual bool isRemoteItemDiscrete (int item) const = 0;
};
