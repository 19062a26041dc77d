#pragma once

#include "framework/parameters/Parameter.h"

#include <memory>
#include <vector>

/** An indexed registry of parameters: a fixed number of slots, each owning one parameter.

    A lookup never fails: an index outside the list, or a slot not filled yet, gives the shared
    `invalidParameter`, so that a wrong index reads 0 and writes only that dummy.
*/
class ParamList
{
public:
    /** A list of `count` empty slots. [message thread] Allocates. */
    explicit ParamList (int count);

    /** Deletes the held parameters from the last index to the first. */
    virtual ~ParamList();

    /** Stores the parameter at the index, deleting one held there before. An index outside
        0..count-1 leaves the list unchanged (the given parameter is deleted).
        [message thread] May allocate. */
    virtual void add (int index, std::unique_ptr<Parameter> parameter);

    /** The parameter at the index, or `invalidParameter`. [any thread] Never allocates. */
    Parameter& getParameter (int index) const noexcept;

    /** The number of indices, fixed at construction. [any thread] */
    int getCount() const noexcept { return count; }

    //==============================================================================
    /** Writes the value texts into an element as children named by the parameter ids (parameters
        kept out of presets excepted): an existing child gets its text replaced, a missing one is
        appended. [message thread] Allocates. */
    void writeValuesXml (juce::XmlElement& element) const;

    /** Writes the values into the named file of the maker's folder, which other processes may
        change too: under the file's update lock the file is read again, and a value that did
        not change here since this list last read or wrote the file takes the file's value
        first, so that no process undoes what another changed. The file's other elements are
        kept; a missing, unreadable or foreign file is replaced by a new one (an unreadable one
        kept beside it, ConfigXml::keepUnreadableCopy). False when the folder cannot be created
        or the file not written. [message thread] Allocates. */
    bool writeToFile (const juce::String& fileName);

    /** Sets every parameter whose element the named file of the maker's folder holds to the
        value of that element's text, exactly as read and clamped to the range (a text the
        parameter cannot read changes nothing). A missing file is created from the current
        values; an unreadable or foreign one is ignored.
        [message thread] Allocates. */
    void readFromFile (const juce::String& fileName);

private:
    /** Records every value's text as the one its file holds now. */
    void recordFileTexts();

    std::vector<std::unique_ptr<Parameter>> parameters;
    const int count;
    /** The value text of each parameter as its file held it when this list last read or wrote
        it; empty until then, when every value counts as changed here. */
    std::vector<juce::String> fileTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamList)
};
