#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A query's result as plain values, filled on a thread that must not allocate (the audio thread
    serving a waiting poll) and turned into the juce::var the editor reads on the poll's own
    thread: nothing (the cached result stays), a number, a bool, an int, a list of those, or a
    shared object. A hook that only has a juce::var leaves it here as it is.
*/
class QueryValue
{
public:
    /** A list holds up to `listCapacity` items, reserved here. [any thread] May allocate. */
    explicit QueryValue (int listCapacity = 2) { items.reserve ((std::size_t) juce::jmax (listCapacity, 0)); }

    /** Makes room for lists of `listCapacity` items. [a thread that may allocate] */
    void reserve (int listCapacity) { items.reserve ((std::size_t) juce::jmax (listCapacity, 0)); }

    /** Nothing. A shared object held is let go here. [any thread] */
    void clear() noexcept
    {
        // Only what is held is touched: the audio thread never builds or frees a var here.
        if (kind == Kind::var)
            result = juce::var();
        if (object != nullptr)
            object = nullptr;
        kind = Kind::nothing;
        items.clear();
    }

    /** A single value. [any thread] Never allocates. */
    void set (double value) noexcept { setScalar ({ Type::real, value, 0 }); }
    void set (bool value) noexcept { setScalar ({ Type::boolean, 0.0, value ? 1 : 0 }); }
    void set (int value) noexcept { setScalar ({ Type::integer, 0.0, value }); }
    void set (juce::int64 value) noexcept { setScalar ({ Type::int64, 0.0, value }); }

    /** An empty list, to be filled with add(). [any thread] Never allocates. */
    void startList() noexcept
    {
        clear();
        kind = Kind::list;
    }
    /** Appends to the list; an item beyond the capacity reserved is dropped. [any thread] Never
        allocates. */
    void add (double value) noexcept { addScalar ({ Type::real, value, 0 }); }
    void add (bool value) noexcept { addScalar ({ Type::boolean, 0.0, value ? 1 : 0 }); }
    void add (int value) noexcept { addScalar ({ Type::integer, 0.0, value }); }
    /** A list of two numbers. [any thread] Never allocates. */
    void setPair (double first, double second) noexcept
    {
        startList();
        add (first);
        add (second);
    }

    /** A shared object; its count is raised here and lowered where the value is cleared.
        [any thread] Never allocates. */
    void setObject (juce::ReferenceCountedObject* newObject) noexcept
    {
        clear();
        kind = Kind::object;
        object = newObject;
    }

    /** A hook's own juce::var, passed on unchanged. [a thread that may allocate] */
    void setVar (juce::var value)
    {
        clear();
        kind = Kind::var;
        result = std::move (value);
    }

    /** True when there is nothing to report (the cached result stays). [any thread] */
    bool isNothing() const noexcept
    {
        return kind == Kind::nothing || (kind == Kind::var && result.isVoid()) || (kind == Kind::object && object == nullptr);
    }

    /** The value as the editor reads it: void for nothing. [a thread that may allocate] */
    juce::var toVar() const
    {
        switch (kind)
        {
            case Kind::nothing: return {};
            case Kind::scalar:  return toVar (scalar);
            case Kind::object:  return object != nullptr ? juce::var (object.get()) : juce::var();
            case Kind::var:     return result;
            case Kind::list:
            {
                juce::Array<juce::var> list;
                list.ensureStorageAllocated ((int) items.size());
                for (const auto& item : items)
                    list.add (toVar (item));
                return list;
            }
        }
        return {};
    }

private:
    enum class Kind
    {
        nothing,
        scalar,
        list,
        object,
        var
    };
    enum class Type
    {
        real,
        boolean,
        integer,
        int64
    };
    struct Scalar
    {
        Type type = Type::real;
        double real = 0.0;
        juce::int64 whole = 0;
    };

    static juce::var toVar (const Scalar& value)
    {
        switch (value.type)
        {
            case Type::real:    return value.real;
            case Type::boolean: return value.whole != 0;
            case Type::integer: return (int) value.whole;
            case Type::int64:   return value.whole;
        }
        return {};
    }

    void setScalar (const Scalar& value) noexcept
    {
        clear();
        kind = Kind::scalar;
        scalar = value;
    }

    void addScalar (const Scalar& value) noexcept
    {
        if (items.size() < items.capacity())
            items.push_back (value);
    }

    Kind kind = Kind::nothing;
    Scalar scalar;
    std::vector<Scalar> items;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> object;
    juce::var result;
};
