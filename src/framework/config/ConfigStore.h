#pragma once

#include <juce_core/juce_core.h>

/** Access to the product configuration file ("ZEM Orvane.conf") through the one configuration
    document of the process.

    The file's root "Quorvane" holds sections (child elements) whose attributes are the keys,
    each with its value text; the preset store "presets" is one more child of the same root.
    All plug-in instances of the process share one parsed document: a lookup uses it without
    looking at the file, and a write that changes a value first reloads the file under its
    inter-process update lock, sets that one value and replaces the file whole, so that what
    other processes wrote meanwhile is kept. A file that is missing, does
    not parse or has another root reads as an empty document and is replaced only when a value
    actually changes; what it held is then kept beside it under a name of its own
    (ConfigXml::keepUnreadableCopy).

    Each parameter controller owns one of these objects for its configuration file name; the
    document, the two mutexes and the generation counter are process-wide. Lock order: the
    controller's mutex, then the store mutex, then the document mutex, then the file's
    inter-process update lock (FileUpdateLock), which every read-modify-write of the file takes.
*/
class ConfigStore
{
public:
    /** The section of the step-specification overrides (keys are parameter ids). */
    static constexpr const char* snapSection = "snap";

    /** Access to the file of this name in the maker's folder. [message thread] Allocates. */
    explicit ConfigStore (const juce::String& fileName);

    /** The file name given at construction. [any thread] */
    const juce::String& getFileName() const noexcept { return fileName; }

    /** The file's full path as last computed (at construction and at every reload).
        [any thread] Allocates. */
    juce::String getFilePath() const;

    /** Looks up a key, or the alternative key when the key is absent, in the first section of
        that name; loads the document first when none is loaded. Returns false and leaves `out`
        (the caller's default) alone when nothing was found. [any thread] May allocate and read
        the file. */
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& alternativeKey,
                         juce::String& out);

    /** Sets a key of a section (appending the section when missing) and writes the whole
        document under the file's update lock; an unchanged value writes nothing. Section and
        key must be valid XML names, otherwise nothing happens. Returns false when the value is
        not in the file afterwards (an invalid name, no folder, the lock not taken, the write
        failed; the document in memory keeps the value when it was set). [any thread] May
        allocate, wait for the lock and write the file. */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    /** Loads the file again unless the document is loaded from this file and the file's
        modification time is still the one seen then. Creates the maker's folder when it is
        missing; without a folder the document stays as it is. [any thread] May allocate and
        read the file. */
    void reloadConfig();

    //==============================================================================
    /** Walks the sections from `firstSection` to the first one named `section` and copies the
        value of `key`, else of a non-empty `alternativeKey`, into `out`; false (and `out`
        untouched) when neither is there. [any thread] Allocates. */
    static bool findConfigValue (const juce::XmlElement* firstSection, const juce::String& section,
                                 const juce::String& key, const juce::String& alternativeKey, juce::String& out);

    /** The process-wide mutex that serialises every read-modify-write of the product
        configuration file, the preset store's included. Recursive. [any thread] */
    static juce::CriticalSection& getStoreMutex() noexcept;

    /** The process-wide mutex of the configuration document; taken after the store mutex.
        Recursive. [any thread] */
    static juce::CriticalSection& getDocumentMutex() noexcept;

    /** Counts reloads and value writes; readers that cache settings compare it with the value
        they saw last. [any thread] Lock-free, never allocates. */
    static int getGeneration() noexcept;

    /** To be called after the file was written other than through this class (the preset
        store does so): the next write then reloads it rather than trusting a modification time
        that a coarse file clock may have left unchanged. [any thread] */
    static void fileWrittenElsewhere();

    /** Releases the document; the next access loads it again. The last plug-in instance of
        the process calls it, and tests between cases. [any thread] */
    static void releaseDocument();

private:
    bool isLoadedAndCurrent() const;

    const juce::String fileName;
    juce::String filePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigStore)
};
