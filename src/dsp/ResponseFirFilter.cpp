#include "dsp/ResponseFirFilter.h"

ResponseFirFilter::ResponseFirFilter()
{
    cascade.setNumStages (1);
}

void ResponseFirFilter::setSampleRate (double rate)
{
    sampleRate = rate;
}
