// CQBXObjBase: the part of the per-document managers that names their
// document. The document sets it when it builds or adopts the manager and
// outlives it. The thread that owns the model uses it.
#pragma once

class CQBX;

class CQBXObjBase {
public:
    CQBX* GetQBX() const { return m_pQBX; }
    void SetQBX(CQBX* pQBX) { m_pQBX = pQBX; }

protected:
    CQBX* m_pQBX = nullptr;
};
