#pragma once

/** The ids of the data interface's commands that the product processor carries out
    (ZemOrvaneTwAudioProcessor::performCommand); the editor sends them by these names. */
namespace CommandId
{
enum : int
{
    setSideTimes = 0,     ///< [begin, end] in seconds
    reloadMarkers,        ///< the selected side takes the named text "markers" again
    setProjectName,       ///< the project name as text
    selectSide,           ///< the side index
    removeSide,           ///< the side index
    addSide,              ///< the host position in seconds where the new side begins
    storeSide,            ///< the selected side keeps the live settings
    clearSideAudio,       ///< the selected side's recorded audio
    clearCurrentMarks,    ///< the selected side's level record
    analyseFile,          ///< an analysis job
    newSeed,              ///< a new random seed
    clearExtremes,        ///< the lathe's running extremes
    clearGrooveRing,      ///< the groove history
    setGrooveRecording,   ///< bool: record the groove ring
    resetBreaker,         ///< the lathe simulation and its circuit breaker
    rearmPlacementModel   ///< the next placement-model query answers even when nothing changed
};
} // namespace CommandId
