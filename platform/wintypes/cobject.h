// CObject: the root of the framework's objects, as far as the libraries
// hand objects around by it (a scope tracer's dump, say). It holds nothing.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;
};
