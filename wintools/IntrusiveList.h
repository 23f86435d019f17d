// An intrusive doubly linked list: each member carries its link, so
// joining and leaving cost no allocation and a member leaves its list by
// itself when it is destroyed. The list owns nothing; emptying it unlinks
// the members without freeing them. Not locked: a list and its members'
// links are used by one thread at a time.
#pragma once

template <class T>
class CIntrusiveList;

template <class T>
class CIntrusiveLink {
public:
    // The link of `owner`, which the list hands back for this link.
    explicit CIntrusiveLink(T* owner) : m_pOwner(owner) {}
    ~CIntrusiveLink() { Unlink(); }
    CIntrusiveLink(const CIntrusiveLink&) = delete;
    CIntrusiveLink& operator=(const CIntrusiveLink&) = delete;

    bool IsLinked() const { return m_pNext != nullptr; }
    // Leaves the list, if in one.
    void Unlink()
    {
        if (!m_pNext)
            return;
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
        m_pPrev = m_pNext = nullptr;
    }
    T* GetOwner() const { return m_pOwner; }

private:
    friend class CIntrusiveList<T>;
    CIntrusiveLink* m_pPrev = nullptr;
    CIntrusiveLink* m_pNext = nullptr;
    T* m_pOwner;
};

template <class T>
class CIntrusiveList {
public:
    CIntrusiveList() { m_head.m_pPrev = m_head.m_pNext = &m_head; }
    ~CIntrusiveList() { Clear(); }
    CIntrusiveList(const CIntrusiveList&) = delete;
    CIntrusiveList& operator=(const CIntrusiveList&) = delete;

    // Appends a link that is in no list (one in a list moves to the tail).
    void PushBack(CIntrusiveLink<T>& link)
    {
        link.Unlink();
        link.m_pPrev = m_head.m_pPrev;
        link.m_pNext = &m_head;
        m_head.m_pPrev->m_pNext = &link;
        m_head.m_pPrev = &link;
    }
    bool IsEmpty() const { return m_head.m_pNext == &m_head; }
    // The first link, null when empty.
    CIntrusiveLink<T>* GetFirst() const { return Real(m_head.m_pNext); }
    // The link after `link`, null at the end.
    CIntrusiveLink<T>* GetNext(const CIntrusiveLink<T>& link) const { return Real(link.m_pNext); }
    bool Contains(const T* owner) const
    {
        for (CIntrusiveLink<T>* link = GetFirst(); link; link = GetNext(*link)) {
            if (link->GetOwner() == owner)
                return true;
        }
        return false;
    }
    int GetCount() const
    {
        int count = 0;
        for (CIntrusiveLink<T>* link = GetFirst(); link; link = GetNext(*link))
            ++count;
        return count;
    }
    // Unlinks every member; none is freed.
    void Clear()
    {
        while (!IsEmpty())
            m_head.m_pNext->Unlink();
    }

private:
    CIntrusiveLink<T>* Real(CIntrusiveLink<T>* link) const { return link == &m_head ? nullptr : link; }

    // The sentinel: the list is circular through it.
    mutable CIntrusiveLink<T> m_head{nullptr};
};
