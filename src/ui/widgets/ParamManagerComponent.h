#pragma once

class Parameter;

/** A control bound to one parameter of the plug-in. The framework editor finds the parameter
    index of any control through a dynamic cast to this interface. [message thread] */
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    /** Binds the control to `parameter`, which lives at `index` in the parameter manager (-1
        for a parameter outside it); may be called again to rebind. */
    virtual void attachToParameter (Parameter* parameter, int index) = 0;

    /** The bound parameter (not owned); null while unbound. */
    Parameter* parameter = nullptr;
    /** The parameter's index in the manager; -1 while unbound or for an outside parameter. */
    int parameterIndex = -1;
};
