// What pooled objects may be told by ObjectPoolManager: a component of a
// pooled object that derives from one of these is called when the object
// goes back into its queue or is taken out of it.
#pragma once

namespace engine {
class Template;
}

class IDespawnedPoolObject {
public:
    virtual ~IDespawnedPoolObject() = default;
    /// The object was deactivated and appended to its queue.
    virtual void ReturnedToPool() = 0;
};

class IRetrievedPoolObject {
public:
    virtual ~IRetrievedPoolObject() = default;
    /// The object was taken out of its queue for `requested`.
    virtual void RetrievedFromPool(const engine::Template& requested) = 0;
};
