// MFC's collections as the helpers hand them around: arrays of strings, of
// objects and of raw blocks, and a list of strings, over the standard
// containers (so standard algorithms apply). CObArray and CPtrArray do not
// own their elements: whoever fills them frees them (ClearObArray and
// ClearPtrArray in wintools do). Plain values; one thread at a time.
#pragma once

#include "platform/wintypes/cobject.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

class CStringArray : public std::vector<std::string> {
public:
    int GetSize() const { return static_cast<int>(size()); }
    int GetCount() const { return GetSize(); }
    const std::string& GetAt(int index) const { return at(static_cast<std::size_t>(index)); }
    void SetAt(int index, const std::string& text) { at(static_cast<std::size_t>(index)) = text; }
    // The new element's index.
    int Add(const std::string& text)
    {
        push_back(text);
        return GetSize() - 1;
    }
    void RemoveAll() { clear(); }
};

class CStringList : public std::list<std::string> {
public:
    int GetCount() const { return static_cast<int>(size()); }
    void AddTail(const std::string& text) { push_back(text); }
    void AddHead(const std::string& text) { push_front(text); }
    void RemoveAll() { clear(); }
};

class CObArray : public std::vector<CObject*> {
public:
    int GetSize() const { return static_cast<int>(size()); }
    CObject* GetAt(int index) const { return at(static_cast<std::size_t>(index)); }
    int Add(CObject* object)
    {
        push_back(object);
        return GetSize() - 1;
    }
    // Shrinking drops the pointers behind the new size without freeing them.
    void SetSize(int newSize) { resize(newSize < 0 ? 0 : static_cast<std::size_t>(newSize)); }
    void RemoveAll() { clear(); }
};

class CPtrArray : public std::vector<void*> {
public:
    int GetSize() const { return static_cast<int>(size()); }
    void* GetAt(int index) const { return at(static_cast<std::size_t>(index)); }
    int Add(void* block)
    {
        push_back(block);
        return GetSize() - 1;
    }
    void SetSize(int newSize) { resize(newSize < 0 ? 0 : static_cast<std::size_t>(newSize)); }
    void RemoveAll() { clear(); }
};
