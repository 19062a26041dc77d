#pragma once

#include <juce_core/juce_core.h>

/** A connection that carries tagged messages between an editor side and a processor side that
    run apart. The plug-in never supplies one; a host side that drives the processor from
    elsewhere does.
*/
class RemoteConnection
{
public:
    virtual ~RemoteConnection() = default;

    /** Hands a message to the other side; true when it was accepted. [caller's thread] */
    virtual bool send (int tag, juce::var& payload) = 0;

    /** Takes the next message from the other side into the arguments; false when there is
        none. [caller's thread]
    */
    virtual bool receive (int& tag, juce::var& payload) = 0;
};
